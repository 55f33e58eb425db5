#pragma once
// The test fixture: an engine with a fresh store in a temporary directory, scenes built in
// code or from inline JSON, and frames stepped with exact frame times.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneFile.h"

namespace testing_support {

// The whole content of a file ("" when it cannot be read).
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "game-test-XXXXXX").string();
        char* p = mkdtemp(tmpl.data());
        path_ = p ? p : tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class EngineFixture : public ::testing::Test {
protected:
    // A fresh engine with its store in a temporary directory and the game's content.
    void SetUp() override { MakeEngine(); }

    void MakeEngine(rt::EngineConfig config = {}) {
        engine_.reset();
        if (config.storePath.empty()) config.storePath = dir_.File("progress.db");
        if (config.dataDir.empty()) config.dataDir = dir_.path();
        if (config.contentDir.empty()) config.contentDir = TEST_CONTENT_DIR;
        engine_ = std::make_unique<rt::Engine>(config);
        std::string err;
        engine_->LoadSceneList(err);
    }
    // Closes the engine (committing the store) and opens a new one on the same store.
    void Reopen() { MakeEngine(); }

    rt::Engine& engine() { return *engine_; }
    rt::Store& store() { return engine_->store(); }
    rt::Log& log() { return engine_->log(); }

    // Loads a scene written inline; fails the test on a fault.
    void LoadJson(const std::string& json, const std::string& name = "Test") {
        std::string err;
        ASSERT_TRUE(engine_->LoadSceneFromJson(json, name + ".json", err)) << err;
    }
    // Loads a scene of the game's content by name.
    void LoadScene(const std::string& name) {
        std::string err;
        ASSERT_TRUE(engine_->LoadSceneNow(name, err)) << err;
    }
    void Frame(float dt = 1.0f / 60.0f) { engine_->RunFrame(dt); }
    void Frames(int n, float dt = 1.0f / 60.0f) { engine_->RunFrames(n, dt); }
    // Runs frames of `dt` until `seconds` of real time have passed.
    void RunFor(float seconds, float dt = 0.02f) {
        int n = int(seconds / dt + 0.5f);
        Frames(n, dt);
    }
    rt::SceneObject* Obj(const std::string& path) { return engine_->FindByPath(path); }
    template <class T> T* Comp(const std::string& path) {
        auto* o = Obj(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    TempDir dir_;
    std::unique_ptr<rt::Engine> engine_;
};

}  // namespace testing_support
