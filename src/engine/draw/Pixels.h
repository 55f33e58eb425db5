#pragma once
// Pixels: colours of eight bits a channel, pictures, a colour-and-depth framebuffer and how
// pictures are sampled. What every drawer shares (the rasterizer, the GPU device, the font).
//
// Pixel rows are stored top-down: row 0 is the top of the picture. That is also GUI space
// (origin top left, y down, one unit per pixel). Screen space has its origin at the bottom left
// with y up; Framebuffer::RowOfScreenY and ScreenToGui convert between the two.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/draw/Handles.h"

namespace rt {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
};

// Sets `count` elements from `items` to `value`, copying ever larger runs of what is set already
// (a copy of memory is what the machine does fastest).
template <class T> void FillByDoubling(T* items, size_t count, T value) {
    if (count == 0) return;
    items[0] = value;
    for (size_t done = 1; done < count;) {
        const size_t n = done < count - done ? done : count - done;
        std::memcpy(static_cast<void*>(items + done), items, n * sizeof(T));
        done += n;
    }
}

// Each channel clamped to [0, 1] and rounded to the nearest of 256 steps.
Rgba8 ToRgba8(Color c);
// A channel of [0, 255] as a byte: clamped, rounded half up.
inline uint32_t ToByte(float v) { return uint32_t(Clamp(v, 0.0f, 255.0f) + 0.5f); }
Color ToColor(Rgba8 c);

// An RGBA8 picture, rows top-down, colours not premultiplied by alpha.
class Picture {
public:
    Picture() = default;
    Picture(int width, int height, Rgba8 fill = {});

    // Copies width * height pixels of four bytes (r, g, b, a), rows top-down.
    static Picture FromPixels(int width, int height, const uint8_t* rgba);

    // Reads a PNG file (other formats stb_image knows work too). On failure the picture is left
    // empty and false is returned.
    bool LoadPng(const std::string& path);
    // Writes the picture as a PNG file, checked through its close (a failed file is removed).
    bool SavePng(const std::string& path) const;
    // The PNG file's bytes, in memory.
    bool EncodePng(std::string& out) const;

    // Keeps the allocation when it is big enough; the contents are left unspecified.
    void Resize(int width, int height);
    void Fill(Rgba8 color);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    // Mutable access counts as a change of the contents (see Version).
    Rgba8& At(int x, int row) {
        changed_ = true;
        return pixels_[size_t(row) * size_t(width_) + size_t(x)];
    }
    const Rgba8& At(int x, int row) const { return pixels_[size_t(row) * size_t(width_) + size_t(x)]; }
    Rgba8* Row(int row) {
        changed_ = true;
        return pixels_.data() + size_t(row) * size_t(width_);
    }
    const Rgba8* Row(int row) const { return pixels_.data() + size_t(row) * size_t(width_); }
    const Rgba8* Data() const { return pixels_.data(); }

    // A number naming the contents: it changes after any mutable access, and pictures with the
    // same number (copies) hold the same pixels. Writes through a pointer kept from before the
    // last call are not noticed.
    uint64_t Version() const;
    // The picture's own name for a device, given when it is made (see ResourceId); a device
    // sends the pixels again when the version changes.
    uint64_t Id() const { return id_.value(); }

private:
    ResourceId id_;
    int width_ = 0, height_ = 0;
    std::vector<Rgba8> pixels_;
    mutable uint64_t version_ = 0;
    mutable bool changed_ = true;
};

// Colour plus a depth value per pixel. Depth runs from 0 at the near plane to 1 at the far
// plane; Clear resets it to the far plane.
class Framebuffer {
public:
    static constexpr float kFarDepth = 1.0f;

    Framebuffer() = default;
    Framebuffer(int width, int height) { Resize(width, height); }

    // Keeps the allocations when they are big enough; clears to transparent black.
    void Resize(int width, int height);
    void Clear(Color color);
    void ClearDepth();

    int Width() const { return color_.Width(); }
    int Height() const { return color_.Height(); }
    bool Contains(int x, int row) const { return x >= 0 && row >= 0 && x < Width() && row < Height(); }

    // Pixels addressed by column and row from the top.
    Rgba8 Pixel(int x, int row) const { return color_.At(x, row); }
    void SetPixel(int x, int row, Rgba8 color) { color_.At(x, row) = color; }
    float Depth(int x, int row) const { return depth_[size_t(row) * size_t(Width()) + size_t(x)]; }
    // Mutable access counts as writing depth, until the next ClearDepth.
    float* DepthRow(int row) {
        depthCleared_ = false;
        return depth_.data() + size_t(row) * size_t(Width());
    }
    const float* DepthRow(int row) const { return depth_.data() + size_t(row) * size_t(Width()); }
    // True while every depth is still the far plane.
    bool DepthCleared() const { return depthCleared_; }
    Rgba8* ColorRow(int row) { return color_.Row(row); }

    // Screen space (origin bottom left) to rows and GUI space (origin top left).
    int RowOfScreenY(int screenY) const { return Height() - 1 - screenY; }
    Rgba8 PixelAtScreen(int x, int screenY) const { return Pixel(x, RowOfScreenY(screenY)); }
    Vec2 ScreenToGui(Vec2 screen) const { return {screen.x, float(Height()) - screen.y}; }

    const Picture& Pixels() const { return color_; }
    // For a drawer that keeps its own note of depth writes (the Rasterizer, whose threads must
    // not share one flag): the first row of each buffer, and NoteDepthWritten when it wrote depth.
    Rgba8* ColorRows() { return color_.Row(0); }
    float* DepthRows() { return depth_.data(); }
    void NoteDepthWritten() { depthCleared_ = false; }
    // For a drawer that clears the rows itself (Rasterizer::ClearRows, the rows shared out over
    // threads): every depth is the far plane again, or is about to be before anything reads it.
    void NoteDepthCleared() { depthCleared_ = true; }
    bool SavePng(const std::string& path) const { return color_.SavePng(path); }
    bool EncodePng(std::string& out) const { return color_.EncodePng(out); }

private:
    Picture color_;
    std::vector<float> depth_;
    bool depthCleared_ = true;
};

enum class Sampling { Nearest, Bilinear };

// The whole of a picture, in UVs (origin at its bottom left).
constexpr Rect kFullUv{0, 0, 1, 1};

}  // namespace rt
