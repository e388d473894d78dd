#pragma once
// Application services: scene loading (takes effect at the end of the frame),
// quitting, quality levels, platform identification and the global audio pause.

#include "platform/quality.hpp"

#include <optional>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class Application {
public:
    // ---- Scenes (the build list maps indices to level files) -----------------
    void setBuildScenes(std::vector<std::string> levelPaths) { buildScenes_ = std::move(levelPaths); }
    const std::vector<std::string>& buildScenes() const { return buildScenes_; }
    // A scene by its name (the level file's stem) or its path.
    void loadScene(const std::string& nameOrPath);
    void loadScene(int buildIndex);
    void reloadActiveScene() { reloadRequested_ = true; }
    // The pending request as a level path, consumed by the runtime.
    struct Request {
        std::string path;  // empty: reload the active scene
        bool valid = false;
        std::string error;
    };
    Request takeRequest();

    // ---- Quitting -------------------------------------------------------------
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // ---- Quality levels (quality.hpp) ---------------------------------------------
    // Replaces the presets (an empty list keeps them); out-of-range values are
    // brought into range and reported, one message each.
    std::vector<std::string> setQualityLevels(std::vector<QualityLevel> levels);
    const std::vector<QualityLevel>& qualityLevels() const { return qualityLevels_; }
    int qualityLevel() const { return quality_; }
    // The preset in force.
    const QualityLevel& quality() const { return qualityLevels_[static_cast<std::size_t>(quality_)]; }
    // Clamped to the known levels.
    void setQualityLevel(int index);

    // ---- Platform -------------------------------------------------------------
    bool isMobilePlatform = false;
    bool audioPaused = false;

private:
    std::vector<std::string> buildScenes_;
    std::optional<std::string> pendingPath_;
    std::optional<int> pendingIndex_;
    bool reloadRequested_ = false;
    bool quitRequested_ = false;
    std::vector<QualityLevel> qualityLevels_ = defaultQualityLevels();
    int quality_ = 2;
};

}  // namespace Halvenmark::Fennick::Platform
