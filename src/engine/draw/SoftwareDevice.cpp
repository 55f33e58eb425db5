/*
 * Replays a recorded frame list on the CPU, into target_. Submit walks the items in order and
 * queues meshes and quads in drawList_, which is drawn out at each clear, where the scene items
 * end and after the last item. When the scene's size differs from the frame's, the leading scene
 * items go to scene_ instead, and ScaleUp stretches that over target_ before the later items are
 * drawn. ReadFrame then exposes target_.
 */
#include "engine/draw/SoftwareDevice.h"

#include <algorithm>

namespace rt {

void SoftwareDevice::Submit(const FrameList& frame) {
    if (target_.Width() != frame.Width() || target_.Height() != frame.Height())
        target_.Resize(frame.Width(), frame.Height());
    // Without scene items nothing would be drawn into scene_, so such a frame goes straight to
    // target_ whatever its scene size.
    bool scaled =
        frame.sceneItems() > 0 && (frame.SceneWidth() != frame.Width() || frame.SceneHeight() != frame.Height());
    if (scaled && (scene_.Width() != frame.SceneWidth() || scene_.Height() != frame.SceneHeight()))
        scene_.Resize(frame.SceneWidth(), frame.SceneHeight());
    Framebuffer* into = scaled ? &scene_ : &target_;
    drawList_.SetLight(frame.light());
    const auto& meshes = frame.meshes();
    const auto& pictures = frame.pictures();
    // kNone becomes a null picture; any other slot indexes the frame's pictures unchecked.
    auto picture = [&](uint32_t slot) { return slot == FrameList::kNone ? nullptr : pictures[slot].picture; };
    const auto& items = frame.items();
    for (size_t i = 0; i < items.size(); ++i) {
        const FrameList::Item& item = items[i];
        // Runs before item i is queued: with 5 scene items, items 0 to 4 land in scene_ and item 5
        // is the first on target_. The queue has to be drawn before scaling, or the scaled picture
        // would lack what is still waiting in it.
        if (scaled && i == frame.sceneItems()) {
            drawList_.Draw(scene_);
            ScaleUp(scene_, target_);
            into = &target_;
        }
        switch (item.kind) {
            case FrameList::ItemKind::Clear:
                // What is kept is drawn first, over the last clear; the bands clear their rows
                // as they start the next.
                drawList_.Draw(*into);
                drawList_.ClearFirst(item.color);
                break;
            case FrameList::ItemKind::Mesh: {
                // Culled, lit and textured as the list decided; the rest is the rasterizer's.
                MeshOptions options;
                options.lit = item.pipeline.lit;
                options.cullBackFaces = item.pipeline.cull;
                options.depthTest = item.pipeline.depthTest;
                options.depthWrite = item.pipeline.depthWrite;
                options.fogged = item.pipeline.fogged;
                options.texture = picture(item.picture);
                options.sampling = item.sampling;
                drawList_.AddMesh(*meshes[item.mesh].mesh, item.transform, item.viewProj, item.color, options);
                break;
            }
            case FrameList::ItemKind::Quad:
                drawList_.AddQuad(picture(item.picture), item.rect, item.color, item.transform, item.uv, item.sampling);
                break;
        }
    }
    drawList_.Draw(*into);
    // With no item after the scene, the loop never reaches the switch to target_, so the scaling
    // happens here.
    if (into != &target_) ScaleUp(scene_, target_);  // a frame of nothing but the scene
}

void SoftwareDevice::ScaleUp(const Framebuffer& from, Framebuffer& to) {
    // Nearest pixel: the low-quality levels look blocky, as they should.
    int w = to.Width(), h = to.Height();
    // The column mapping is the same for every row, so it is worked out once per call.
    columnMap_.resize(size_t(w));
    // Integer division picks the source column: from 2 pixels to 5, the columns are 0, 0, 0, 1, 1.
    for (int x = 0; x < w; ++x) columnMap_[size_t(x)] = std::min(x * from.Width() / w, from.Width() - 1);
    const Picture& src = from.Pixels();
    for (int row = 0; row < h; ++row) {
        const Rgba8* in = src.Row(std::min(row * from.Height() / h, from.Height() - 1));
        Rgba8* out = to.ColorRow(row);
        for (int x = 0; x < w; ++x) out[x] = in[columnMap_[size_t(x)]];
    }
}

const Framebuffer* SoftwareDevice::ReadFrame() {
    // The caller gets the device's own buffer, which the next Submit draws over; null while either
    // dimension is zero.
    return target_.Width() > 0 && target_.Height() > 0 ? &target_ : nullptr;
}

}  // namespace rt
