// The GL device sends a picture whose pixels changed into that picture's own texture, whatever
// texture unit the last frame left active.
#include <gtest/gtest.h>

#include "HeadlessGl.h"
#include "engine/draw/FrameList.h"
#include "engine/gpu/GlDevice.h"

namespace {

constexpr int kSize = 32;
constexpr rt::Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// Two pictures side by side, `first` on the left: each frame binds the batch's units in the
// order drawn, so swapping them leaves another unit (and texture) active at the next upload.
void DrawBoth(rt::GlDevice& device, rt::FrameList& frame, const rt::Picture& first, const rt::Picture& second,
              bool swapped) {
    frame.Begin(kSize, kSize);
    frame.Clear(rt::Color::Black());
    const rt::Rect left{0, 0, kSize / 2, kSize}, right{kSize / 2, 0, kSize / 2, kSize};
    frame.DrawPicture(swapped ? second : first, swapped ? right : left);
    frame.DrawPicture(swapped ? first : second, swapped ? left : right);
    frame.End();
    device.Submit(frame);
}

TEST(GlUpload, AChangedPictureGoesIntoItsOwnTexture) {
    std::string error;
    auto gpu = testing_support::OpenHeadlessGl(error);
    ASSERT_NE(gpu, nullptr) << "no headless GL: " << error;
    rt::GlDevice& device = gpu->device();
    rt::Picture a(4, 4, kRed), b(4, 4, kGreen);
    rt::FrameList frame;
    DrawBoth(device, frame, a, b, false);  // sends a, then b, through the upload unit
    DrawBoth(device, frame, a, b, true);   // b on the first unit, a on the second, left active
    b.Fill(kBlue);
    DrawBoth(device, frame, a, b, false);  // b again, through the same unit as before
    const rt::Framebuffer* read = device.ReadFrame();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Pixel(kSize / 4, kSize / 2), kRed) << "a keeps its own pixels";
    EXPECT_EQ(read->Pixel(3 * kSize / 4, kSize / 2), kBlue) << "b shows its new ones";
    device.ReleaseResources();
}

}  // namespace
