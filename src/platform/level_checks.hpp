#pragma once
// Checks engine systems make of a level as it loads, before any of it runs:
// the section of the level's "settings" a system reads, and sizes and counts
// it cannot take. A problem stops the load with the file and the place, so it
// is neither reported frame after frame nor met half-way through a run.
//
// A system registers its check once, at start-up:
//     [[maybe_unused]] const bool kChecked = (addLevelCheck({"navigation", &checkNavigation}), true);

#include "platform/load_error.hpp"

#include <functional>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class Component;
class LoadContext;
class SceneObject;

struct LevelCheckInput {
    const Json& settings;                        // the level's "settings" (an empty object when it has none)
    const std::vector<SceneObject*>& roots;      // the file's objects, built but detached, in file order
    const std::vector<std::string>& rootPlaces;  // where each root stands in the file ("/objects/3")
    // The roots of the templates the level names, and those they name: what it may copy later.
    std::vector<const SceneObject*> templates;

    // The place of the root an object lies under ("/objects/3 (\"Ground\")").
    std::string placeOf(const SceneObject& object) const;
    // Every component of the level's objects, depth first, with whether its
    // object will be active in the hierarchy.
    void forEachComponent(const std::function<void(Component&, bool active)>& visit) const;
    // The same for the templates it may copy.
    void forEachTemplateComponent(const std::function<void(const Component&)>& visit) const;
};

struct LevelCheck {
    std::string section;  // the settings section the check reads ("navigation"), or "" for none
    bool (*check)(const LevelCheckInput& level, LoadContext& ctx) = nullptr;
};
void addLevelCheck(LevelCheck check);

// Runs every check (all of them when the context is thorough). A settings
// section no check reads is a warning naming the closest one.
bool checkLevel(const LevelCheckInput& level, LoadContext& ctx);

}  // namespace Halvenmark::Fennick::Platform
