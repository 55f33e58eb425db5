/*
 * Converts colours, reads and writes PNGs through stb_image and keeps the memory of pictures and
 * framebuffers. Resize and Fill only raise a flag on the picture; Version later turns it into a
 * fresh number. A framebuffer pairs a picture with a depth array of the same size.
 */
#include "engine/draw/Pixels.h"

#include "engine/base/Files.h"

#include <algorithm>
#include <atomic>
#include <cstring>

// The picture codecs, compiled into this file only (static) so no other file can clash with them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STBIW_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace rt {

uint64_t ResourceId::Next() {
    static std::atomic<uint64_t> ids{0};
    // The first id is 1, not 0. Relaxed order is enough because only uniqueness matters.
    return ids.fetch_add(1, std::memory_order_relaxed) + 1;
}

// ---- Colours and pictures ------------------------------------------------------------------

Rgba8 ToRgba8(Color c) {
    // A channel of 0.5 becomes 127.5, which ToByte rounds to 128; 1.2 becomes 306 and is clamped
    // to 255.
    return {uint8_t(ToByte(c.r * 255.0f)), uint8_t(ToByte(c.g * 255.0f)), uint8_t(ToByte(c.b * 255.0f)),
            uint8_t(ToByte(c.a * 255.0f))};
}

Color ToColor(Rgba8 c) {
    constexpr float kScale = 1.0f / 255.0f;
    return {c.r * kScale, c.g * kScale, c.b * kScale, c.a * kScale};
}

Picture::Picture(int width, int height, Rgba8 fill) {
    Resize(width, height);
    Fill(fill);
}

Picture Picture::FromPixels(int width, int height, const uint8_t* rgba) {
    Picture picture;
    picture.Resize(width, height);
    if (!picture.Empty()) std::memcpy(picture.pixels_.data(), rgba, picture.pixels_.size() * sizeof(Rgba8));
    return picture;
}

bool Picture::LoadPng(const std::string& path) {
    int width = 0, height = 0, channels = 0;
    // The last argument makes stb_image deliver four channels whatever the file holds, as
    // FromPixels expects.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) {
        Resize(0, 0);
        return false;
    }
    *this = FromPixels(width, height, data);
    stbi_image_free(data);
    return true;
}

bool Picture::SavePng(const std::string& path) const {
    std::string png;
    return EncodePng(png) && WriteWholeFile(path, png);
}

bool Picture::EncodePng(std::string& out) const {
    out.clear();
    if (Empty()) return false;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
    };
    return stbi_write_png_to_func(append, &out, width_, height_, 4, pixels_.data(), width_ * 4) != 0 && !out.empty();
}

void Picture::Resize(int width, int height) {
    changed_ = true;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Widened before multiplying, so large sizes do not overflow int.
    pixels_.resize(size_t(width_) * size_t(height_));
}

void Picture::Fill(Rgba8 color) {
    changed_ = true;
    FillByDoubling(pixels_.data(), pixels_.size(), color);
}

uint64_t Picture::Version() const {
    static std::atomic<uint64_t> versions{0};
    // Any number of changes between two calls costs one new number. A copy made after the call
    // carries the same number until one of the two changes.
    if (changed_) {
        version_ = versions.fetch_add(1, std::memory_order_relaxed) + 1;
        changed_ = false;
    }
    return version_;
}

void Framebuffer::Resize(int width, int height) {
    color_.Resize(width, height);
    color_.Fill({});
    // Width and Height come from the picture just resized, so negative sizes are already 0 here.
    depth_.resize(size_t(Width()) * size_t(Height()));
    ClearDepth();
}

void Framebuffer::Clear(Color color) {
    color_.Fill(ToRgba8(color));
    ClearDepth();
}

void Framebuffer::ClearDepth() {
    FillByDoubling(depth_.data(), depth_.size(), kFarDepth);
    // Lets the Rasterizer skip the depth test for triangles surely nearer than the far plane.
    depthCleared_ = true;
}

}  // namespace rt
