/*
 * Opens engines on the game's content for the benchmarks: the scene names come from a short-lived
 * engine, and a scene is loaded, run for one frame, started by confirming its objective dialog and
 * run for 30 frames more.
 */
#include "BenchScenes.h"

#include "engine/core/Registry.h"

rt::EngineConfig GameConfig() {
    rt::EngineConfig config;
    config.storePath.clear();
    config.contentDir = BENCH_CONTENT_DIR;
    return config;
}

std::vector<std::string> SceneNames() {
    rt::Engine e(GameConfig());
    std::string err;
    e.LoadSceneList(err);
    return e.sceneList();
}

std::unique_ptr<rt::Engine> OpenScene(const std::string& scene, int width, int height) {
    rt::EngineConfig config = GameConfig();
    config.width = width;
    config.height = height;
    auto e = std::make_unique<rt::Engine>(config);
    std::string err;
    e->LoadSceneList(err);
    if (!e->LoadSceneNow(scene, err)) return nullptr;
    // Creations and scene starts happen in this frame, so it must come before the search for the
    // dialog script.
    e->RunFrame(0.02f);
    // A level's run starts when its objective dialog is confirmed.
    if (const rt::ClassInfoBase* info = rt::ClassInfoBase::Find("ObjectiveDialogScript"))
        if (const rt::OpInfo* ok = info->FindOp("OkButtonClicked"))
            for (rt::Component* c : e->FindObjectsOfType<rt::Component>())
                if (&c->Class() == info) ok->call(*c, {});
    for (int i = 0; i < 30; ++i) e->RunFrame(1.0f / 60);  // reach a steady run
    return e;
}
