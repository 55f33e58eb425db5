// The caption that follows a gallery's resting picture.
#include <gtest/gtest.h>

#include "GalleryFixture.h"
#include "gallery/GalleryCaption.h"
#include "gallery/second/SwipeControl.h"

namespace {

class GalleryCaptionTest : public gallery_test::GalleryFixture {};

// The arguments are a zero-based value and the highest value, so both numbers shown are one
// larger: 0 and 5 give 1 of 6. Values outside the row are clamped, 7 of at most 2 to 3 and -1 to
// 1, and a placeholder used twice is filled in twice.
TEST_F(GalleryCaptionTest, CaptionTextClampsToTheRow) {
    using gallery::GalleryCaption;
    EXPECT_EQ(GalleryCaption::Caption("Picture {n} of {count}", 0, 5), "Picture 1 of 6");
    EXPECT_EQ(GalleryCaption::Caption("Picture {n} of {count}", 5, 5), "Picture 6 of 6");
    EXPECT_EQ(GalleryCaption::Caption("{n}/{count} ({n})", 7, 2), "3/3 (3)");
    EXPECT_EQ(GalleryCaption::Caption("{n}", -1, 3), "1");
}

// skipAutoSetup keeps the control's delayed set-up from replacing the currentValue written by the
// test. The caption is read again on the next frame: 2 of at most 3 becomes 3 of 4.
TEST_F(GalleryCaptionTest, FollowsTheControlOfAnotherObject) {
    LoadJson(R"({"version":1,"objects":[
        {"name":"Ctrl","components":[{"type":"gallery2.SwipeControl","skipAutoSetup":true,"maxValue":3}]},
        {"name":"Caption","components":[{"type":"Text","text":""},
          {"type":"gallery.GalleryCaption","swipeCtrl":"Ctrl"}]}]})");
    Frame();
    auto* text = Comp<rt::Text>("Caption");
    EXPECT_EQ(text->text, "Picture 1 of 4");
    Comp<gallery2::SwipeControl>("Ctrl")->currentValue = 2;
    Frame();
    EXPECT_EQ(text->text, "Picture 3 of 4");
}

// With no swipeCtrl named, the caption uses the control on its own object.
TEST_F(GalleryCaptionTest, WritesANamedLabelWithItsOwnFormat) {
    LoadJson(R"({"version":1,"objects":[
        {"name":"Label","components":[{"type":"Text","text":"unchanged"}]},
        {"name":"G","components":[{"type":"gallery.SwipeControl","skipAutoSetup":true,"maxValue":1,"currentValue":1},
          {"type":"gallery.GalleryCaption","label":"Label","format":"{n} / {count}"}]}]})");
    Frame();
    EXPECT_EQ(Comp<rt::Text>("Label")->text, "2 / 2");
}

}  // namespace
