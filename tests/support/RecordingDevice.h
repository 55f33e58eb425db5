#pragma once
// A device that draws nothing: it notes what it is asked to make (meshes by id and counts,
// pictures by id and version, as a real device decides to upload) and what each frame holds,
// so the frame list can be tested without pixels.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/draw/Device.h"

namespace testing_support {

class RecordingDevice final : public rt::Device {
public:
    void Submit(const rt::FrameList& frame) override {
        ++submits;
        made.clear();
        for (const auto& m : frame.meshes()) {
            auto& known = meshes[m.id];
            if (!known.seen || known.vertices != m.mesh->VertexCount() || known.indices != m.mesh->indices.size())
                made.push_back("mesh " + std::to_string(m.id));
            known = {true, m.mesh->VertexCount(), m.mesh->indices.size()};
        }
        for (const auto& p : frame.pictures()) {
            auto it = pictures.find(p.id);
            if (it == pictures.end() || it->second != p.version) made.push_back("picture " + std::to_string(p.id));
            pictures[p.id] = p.version;
        }
        last = frame;
        stats_.uploads = int(made.size());
    }
    const rt::Framebuffer* ReadFrame() override { return nullptr; }
    bool Present(int, int) override { return false; }
    void ReleaseResources() override {
        meshes.clear();
        pictures.clear();
    }

    struct KnownMesh {
        bool seen = false;
        size_t vertices = 0, indices = 0;
    };
    int submits = 0;
    std::vector<std::string> made;  // what the last Submit made or sent again
    std::map<uint64_t, KnownMesh> meshes;
    std::map<uint64_t, uint64_t> pictures;  // id to version
    rt::FrameList last;                     // a copy of the last frame given
};

}  // namespace testing_support
