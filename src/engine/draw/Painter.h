#pragma once
// What the renderer draws a frame with. The Renderer walks the scene, the UI and the GUI and
// hands each thing to a Painter as a mesh, a filled quad or a picture; the software rasterizer
// is one painter, the GPU renderer (engine/gpu) another, so the frame does not care which draws.
//
// Painting space is the one of the Rasterizer: 2D drawing in pixels of the frame being drawn,
// origin at the top left, y down; 3D drawing through the model and view-projection matrices.
#include "engine/base/Math.h"
#include "engine/draw/Raster.h"

namespace rt {

class Painter {
public:
    virtual ~Painter() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Sets every pixel to `color` and the depth to the far plane.
    virtual void Clear(Color color) = 0;
    virtual void DrawMesh(const Mesh& mesh, const Mat4& model, const Mat4& viewProj, Color tint,
                          const MeshOptions& options) = 0;
    virtual void FillRect(Rect rect, Color color, const Mat4& transform = Mat4{}) = 0;
    virtual void DrawPicture(const Picture& picture, Rect dst, Color tint = Color::White(),
                             const Mat4& transform = Mat4{}, Rect uv = Rasterizer::kFullUv,
                             Sampling sampling = Sampling::Bilinear) = 0;
};

// The software rasterizer as a painter.
class RasterPainter final : public Painter {
public:
    explicit RasterPainter(Rasterizer& r) : r_(r) {}
    int Width() const override { return r_.Target().Width(); }
    int Height() const override { return r_.Target().Height(); }
    void Clear(Color color) override { r_.Clear(color); }
    void DrawMesh(const Mesh& mesh, const Mat4& model, const Mat4& viewProj, Color tint,
                  const MeshOptions& options) override {
        r_.DrawMesh(mesh, model, viewProj, tint, options);
    }
    void FillRect(Rect rect, Color color, const Mat4& transform) override { r_.FillRect(rect, color, transform); }
    void DrawPicture(const Picture& picture, Rect dst, Color tint, const Mat4& transform, Rect uv,
                     Sampling sampling) override {
        r_.DrawPicture(picture, dst, tint, transform, uv, sampling);
    }

private:
    Rasterizer& r_;
};

// Draws frames somewhere else than the software framebuffer: the GPU. The renderer draws
// through the device's painter between BeginFrame and EndFrame, and reads the pixels back only
// when a capture needs them.
class FrameDevice {
public:
    virtual ~FrameDevice() = default;
    // A painter for a frame of width x height pixels; everything drawn before EndFrame.
    virtual Painter& BeginFrame(int width, int height) = 0;
    virtual void EndFrame() = 0;
    // The last frame's pixels into `into` (resized to the frame, rows top-down, depth unset).
    virtual bool ReadFrame(Framebuffer& into) = 0;
    // Drops what the device keeps of the meshes and pictures drawn so far: the renderer that
    // owns them lets go of the device, and they may go with it.
    virtual void ReleaseResources() = 0;
};

}  // namespace rt
