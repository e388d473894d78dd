/*
 * Holds scene requests until the runtime collects them, and the quality presets with the index in
 * force. A request waits as a path, a build index or a reload flag until takeRequest turns it into
 * a level path or an error.
 */
#include "platform/application.hpp"

#include <algorithm>
#include <filesystem>

namespace Halvenmark::Fennick::Platform {

void Application::loadScene(const std::string& nameOrPath) {
    pendingPath_ = nameOrPath;
    pendingIndex_.reset();
    reloadRequested_ = false;
}

void Application::loadScene(int buildIndex) {
    pendingIndex_ = buildIndex;
    pendingPath_.reset();
    reloadRequested_ = false;
}

// The last call wins: loadScene clears the other kinds, and a reload asked for after it is tested
// first. Taking a request clears all three, so it is delivered once.
Application::Request Application::takeRequest() {
    Request r;
    if (reloadRequested_) {
        r.valid = true;
    } else if (pendingIndex_) {
        int i = *pendingIndex_;
        if (i < 0 || i >= static_cast<int>(buildScenes_.size())) r.error = "no scene with build index " + std::to_string(i);
        else {
            r.valid = true;
            r.path = buildScenes_[static_cast<std::size_t>(i)];
        }
    } else if (pendingPath_ && pendingPath_->empty()) {
        // An empty name names no scene; it is not a reload.
        r.error = "no scene is named \"\"";
    } else if (pendingPath_) {
        const std::string& n = *pendingPath_;
        // With "levels/dock.json" in the list, both that path and "dock" find it; a name that is
        // not listed is passed on as a path.
        auto it = std::find_if(buildScenes_.begin(), buildScenes_.end(), [&](const std::string& p) {
            return p == n || std::filesystem::path(p).stem().string() == n;
        });
        r.valid = true;
        r.path = it != buildScenes_.end() ? *it : n;
    }
    pendingPath_.reset();
    pendingIndex_.reset();
    reloadRequested_ = false;
    return r;
}

std::vector<std::string> Application::setQualityLevels(std::vector<QualityLevel> levels) {
    if (levels.empty()) return {};
    std::vector<std::string> problems = clampQualityLevels(levels);
    qualityLevels_ = std::move(levels);
    // With index 2 and two new presets the index becomes 1, so quality() stays within the list.
    quality_ = std::clamp(quality_, 0, static_cast<int>(qualityLevels_.size()) - 1);
    return problems;
}

void Application::setQualityLevel(int index) {
    quality_ = std::clamp(index, 0, static_cast<int>(qualityLevels_.size()) - 1);
}

}  // namespace Halvenmark::Fennick::Platform
