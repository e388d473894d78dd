#pragma once
// The engine runtime: owns the services (time, input, log, stored settings,
// application, assets) and the active scene, and runs frames. Both front ends
// (the headless runner and the window) drive the game through it.

#include "platform/adverts.hpp"
#include "platform/application.hpp"
#include "platform/asset_database.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/settings_store.hpp"
#include "platform/time.hpp"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Halvenmark::Fennick::Platform {

struct RuntimeOptions {
    std::filesystem::path assetsRoot;
    // Stored settings directory; empty keeps settings in memory only.
    std::filesystem::path settingsDirectory;
    bool persistentSettings = false;
    std::uint64_t seed = 0;
    bool mobile = false;
    // The advertising service reports its placements ready in every scene.
    bool advertsReady = false;
};

// A scene that became the active one.
struct SceneLoadRecord {
    std::string name;
    std::string path;
    int buildIndex = -1;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    // ---- Services -------------------------------------------------------------
    Time& time() { return time_; }
    InputState& input() { return input_; }
    Log& log() { return log_; }
    SettingsStore& settings() { return settings_; }
    Application& app() { return app_; }
    AssetDatabase& assets() { return *assets_; }
    const RuntimeOptions& options() const { return options_; }
    AdvertisingClient& adverts() { return adverts_; }
    HeadlessAdvertising& headlessAdverts() { return adverts_; }

    // ---- Values that live for the run -------------------------------------------
    // A named counter that outlives scene loads (a game's count of scene
    // starts); it starts at 0 with the runtime and is never stored.
    int& runCounter(std::string_view name);

    // ---- Scenes ---------------------------------------------------------------
    Scene* scene() { return scene_.get(); }
    // Loads a level file now, replacing the active scene. On error the active
    // scene stays as it was and nothing of the new one remains.
    std::optional<LoadError> loadLevel(const std::string& path);
    // Replaces the active scene with an empty one (tests build scenes in code).
    Scene& newEmptyScene(const std::string& name = "Untitled");
    int sceneLoads() const { return sceneLoads_; }
    // The scenes loaded since the last call (the trace takes them once per frame).
    std::deque<SceneLoadRecord> takeSceneLoads();
    // Called after each scene load, before the first frame of the new scene.
    std::function<void(Scene&)> onSceneLoaded;

    // ---- Frames ---------------------------------------------------------------
    // Advances time by `unscaledDelta` and runs one frame of the active scene,
    // then carries out a scene load requested during it.
    void frame(float unscaledDelta);

private:
    void loadBuildScenes();
    void adoptScene(std::unique_ptr<Scene> scene, const std::vector<SceneObject*>& roots);
    void applyPendingLoad();

    RuntimeOptions options_;
    Time time_;
    InputState input_;
    Log log_;
    SettingsStore settings_;
    Application app_;
    std::unique_ptr<AssetDatabase> assets_;
    std::unique_ptr<Scene> scene_;
    int sceneLoads_ = 0;
    HeadlessAdvertising adverts_;
    std::map<std::string, int, std::less<>> runCounters_;
    std::deque<SceneLoadRecord> recentLoads_;
};

}  // namespace Halvenmark::Fennick::Platform
