#include "engine/draw/SoftwareDevice.h"

namespace rt {

void SoftwareDevice::Submit(const FrameList& frame) {
    if (target_.Width() != frame.Width() || target_.Height() != frame.Height())
        target_.Resize(frame.Width(), frame.Height());
    recorder_.SetTarget(target_);
    recorder_.ProjectInto(&drawList_);
    recorder_.SetLight(frame.light());
    const auto& meshes = frame.meshes();
    const auto& pictures = frame.pictures();
    auto picture = [&](uint32_t slot) { return slot == FrameList::kNone ? nullptr : pictures[slot].picture; };
    for (const FrameList::Item& item : frame.items()) {
        switch (item.kind) {
            case FrameList::ItemKind::Clear:
                // What is kept is drawn first, over the last clear.
                drawList_.Draw(target_);
                target_.Clear(item.color);
                break;
            case FrameList::ItemKind::Mesh: {
                // Culled, lit and textured as the list decided; the rest is the rasterizer's.
                MeshOptions options;
                options.lit = item.pipeline.lit;
                options.cullBackFaces = item.pipeline.cull;
                options.depthTest = item.pipeline.depthTest;
                options.depthWrite = item.pipeline.depthWrite;
                options.texture = picture(item.picture);
                options.sampling = item.sampling;
                recorder_.DrawMesh(*meshes[item.mesh].mesh, item.transform, item.viewProj, item.color, options);
                break;
            }
            case FrameList::ItemKind::Quad:
                drawList_.AddQuad(picture(item.picture), item.rect, item.color, item.transform, item.uv, item.sampling);
                break;
        }
    }
    drawList_.Draw(target_);
    recorder_.ProjectInto(nullptr);
}

const Framebuffer* SoftwareDevice::ReadFrame() {
    return target_.Width() > 0 && target_.Height() > 0 ? &target_ : nullptr;
}

}  // namespace rt
