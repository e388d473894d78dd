/*
 * Keeps the game's services and one active scene, and advances both a frame at a time.
 * Construction opens the settings and reads the list of scenes that can be loaded by name or
 * index. Scenes change through adoptScene, which loadLevel reaches with a scene built from a file
 * and newEmptyScene with a bare one. A load requested from the application object during a frame
 * waits until the scene's frame has returned, so running components do not lose their scene
 * mid-call.
 */
#include "platform/runtime.hpp"

#include "platform/field_io.hpp"
#include "platform/level_file.hpp"

#include <filesystem>

namespace Halvenmark::Fennick::Platform {

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
    // The database receives this runtime, so it is made in the body, when the other members are
    // already constructed.
    assets_ = std::make_unique<AssetDatabase>(options_.assetsRoot, this);
    if (options_.persistentSettings) settings_.open(options_.settingsDirectory, &log_);
    else settings_.openInMemory();
    app_.isMobilePlatform = options_.mobile;
    adverts_.setAlwaysReady(options_.advertsReady);
    loadBuildScenes();
}

void Runtime::loadBuildScenes() {
    // The assets' build list ({"scenes": ["levels/menu.json", ...]}) names the
    // scenes a load by name or index can reach, for every front end alike.
    static constexpr const char* kBuildList = "build.json";
    Json build;
    LoadError error;
    if (!assets_->readJson(kBuildList, build, error)) {
        // A project without a build list is accepted silently. The test compares message text, so
        // it has to match what readJson reports.
        if (error.message != "file not found") log_.error(error.format());
        return;
    }
    auto fail = [&](std::string place, std::string message) {
        log_.error(LoadError{AssetDatabase::normalize(kBuildList), std::move(place), std::move(message)}.format());
    };
    auto list = build.is_object() ? build.find("scenes") : build.end();
    if (!build.is_object() || list == build.end()) return fail("", "expected {\"scenes\": [level files]}");
    if (!list->is_array()) return fail("/scenes", "expected a list of level files");
    std::vector<std::string> scenes;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        // One bad entry rejects the whole list, since setBuildScenes is not reached.
        if (!entry.is_string() || entry.get<std::string>().empty())
            return fail("/scenes/" + std::to_string(i), "expected a level file");
        scenes.push_back(entry.get<std::string>());
    }
    app_.setBuildScenes(std::move(scenes));
}

int& Runtime::runCounter(std::string_view name) {
    auto it = runCounters_.find(name);
    // Map nodes do not move, so a returned reference stays valid while other counters are added.
    if (it == runCounters_.end()) it = runCounters_.emplace(std::string(name), 0).first;
    return it->second;
}

std::deque<SceneLoadRecord> Runtime::takeSceneLoads() {
    std::deque<SceneLoadRecord> out;
    out.swap(recentLoads_);
    return out;
}

Runtime::~Runtime() {
    // Destroy calls of the scene may still use the assets, the adverts and the counters. Left to
    // member order, the last two would be gone before the scene.
    scene_.reset();
    assets_.reset();
}

Scene& Runtime::newEmptyScene(const std::string& name) {
    auto scene = std::make_unique<Scene>(this, true, name, "");
    adoptScene(std::move(scene), {});
    return *scene_;
}

void Runtime::adoptScene(std::unique_ptr<Scene> scene, const std::vector<SceneObject*>& roots) {
    // The old scene unloads before the new one's objects are created.
    scene_.reset();
    scene_ = std::move(scene);
    // Nothing of a level outlives it: a level left paused does not freeze or mute the next.
    time_.timeScale = 1;
    app_.audioPaused = false;
    ++sceneLoads_;
    // The load count varies the seed, so reloading a level gives a new sequence that still repeats
    // between runs with equal seeds. With seed 0 the first load uses 1, the second 2.
    scene_->random().reseed(options_.seed * 0x9e3779b97f4a7c15ULL + static_cast<std::uint64_t>(sceneLoads_));
    // Kept for the trace; a run without one drops the oldest.
    constexpr std::size_t kKeptLoads = 64;
    if (recentLoads_.size() >= kKeptLoads) recentLoads_.pop_front();
    recentLoads_.push_back({scene_->name(), scene_->path(), scene_->buildIndex()});
    // The level may say that its adverts are ready ("settings": {"adverts": {"ready": true}}).
    bool ready = false;
    if (const Json& st = scene_->settings(); st.is_object())
        if (auto a = st.find("adverts"); a != st.end() && a->is_object())
            if (auto r = a->find("ready"); r != a->end() && r->is_boolean()) ready = r->get<bool>();
    adverts_.setReadyInScene(ready);
    // Runs before attach, so systems created by the listener exist when the first onCreate is
    // called.
    if (onSceneLoaded) onSceneLoaded(*scene_);
    scene_->attach(roots);
}

std::optional<LoadError> Runtime::loadLevel(const std::string& path) {
    std::string key = AssetDatabase::normalize(path);
    LoadError error;
    Json file;
    if (!assets_->readJson(key, file, error)) return error;
    std::string name = std::filesystem::path(key).stem().string();
    auto scene = std::make_unique<Scene>(this, true, name, key);
    const auto& build = app_.buildScenes();
    // Both sides are normalized before comparing; if a level is listed twice, the later index
    // wins.
    for (std::size_t i = 0; i < build.size(); ++i)
        if (AssetDatabase::normalize(build[i]) == key) scene->setBuildIndex(static_cast<int>(i));
    std::vector<SceneObject*> roots;
    if (!buildObjects(*scene, *assets_, file, key, roots, error)) return error;
    if (auto s = file.find("settings"); s != file.end()) scene->setSettings(*s);
    adoptScene(std::move(scene), roots);
    return std::nullopt;
}

void Runtime::frame(float unscaledDelta) {
    time_.unscaledDeltaTime = unscaledDelta;
    // With a time scale of 0.5, a 0.02 s frame advances time by 0.01 and unscaledTime by 0.02.
    time_.deltaTime = unscaledDelta * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += unscaledDelta;
    ++time_.frameCount;
    log_.setFrame(time_.frameCount);
    input_.smoothAxes(unscaledDelta);
    if (scene_) scene_->runFrame();
    applyPendingLoad();
}

void Runtime::applyPendingLoad() {
    Application::Request r = app_.takeRequest();
    if (!r.error.empty()) {
        log_.error("Scene could not be loaded: " + r.error);
        return;
    }
    if (!r.valid) return;
    // An empty path in a valid request means reloading the active scene.
    std::string path = r.path.empty() && scene_ ? scene_->path() : r.path;
    if (path.empty()) {
        log_.error("Scene could not be loaded: the active scene has no level file");
        return;
    }
    if (auto err = loadLevel(path)) log_.error("Scene could not be loaded: " + err->format());
}

}  // namespace Halvenmark::Fennick::Platform
