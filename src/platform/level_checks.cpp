/*
 * Keeps one process-wide list of checks, runs it over a freshly built level, and gives the checks
 * ways to walk the objects and name their place in the file. Checks have to be added before
 * checkLevel() runs, since it reads the list as it stands at that moment. The combined result
 * tells the caller whether the level may be kept.
 */
#include "platform/level_checks.hpp"

#include "platform/field_io.hpp"
#include "platform/scene_object.hpp"
#include "platform/suggest.hpp"

namespace Halvenmark::Fennick::Platform {

namespace {

std::vector<LevelCheck>& checks() {
    // Built on first use, so a check registered by a static initialiser in another source file
    // finds the list ready whatever the initialisation order.
    static std::vector<LevelCheck> list;
    return list;
}

}  // namespace

void addLevelCheck(LevelCheck check) { checks().push_back(std::move(check)); }

std::string LevelCheckInput::placeOf(const SceneObject& object) const {
    const Transform* t = &object.transform();
    while (t->parent()) t = t->parent();
    // The two lists run in parallel, so index i names the same root in both.
    for (std::size_t i = 0; i < roots.size() && i < rootPlaces.size(); ++i)
        if (&roots[i]->transform() == t) return rootPlaces[i] + " (\"" + roots[i]->name() + "\")";
    return "/objects";
}

void LevelCheckInput::forEachComponent(const std::function<void(Component&, bool active)>& visit) const {
    // Explicit stack: hierarchies from copied templates may be deep.
    std::vector<std::pair<const Transform*, bool>> stack;
    // Pushed in reverse because the stack pops from its end; the first root in the file is visited
    // first, and the same goes for children below.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({&(*it)->transform(), true});
    while (!stack.empty()) {
        auto [t, parentActive] = stack.back();
        stack.pop_back();
        SceneObject& object = t->object();
        const bool active = parentActive && object.activeSelf();
        for (const auto& c : object.components()) visit(*c, active);
        for (auto child = t->children().rbegin(); child != t->children().rend(); ++child)
            stack.push_back({*child, active});
    }
}

void LevelCheckInput::forEachTemplateComponent(const std::function<void(const Component&)>& visit) const {
    std::vector<const Transform*> stack;
    for (const SceneObject* root : templates) stack.push_back(&root->transform());
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        for (const auto& c : t->object().components()) visit(*c);
        stack.insert(stack.end(), t->children().begin(), t->children().end());
    }
}

bool checkLevel(const LevelCheckInput& level, LoadContext& ctx) {
    std::vector<std::string_view> sections;
    for (const LevelCheck& c : checks())
        if (!c.section.empty()) sections.push_back(c.section);
    for (auto it = level.settings.begin(); it != level.settings.end(); ++it)
        if (std::find(sections.begin(), sections.end(), it.key()) == sections.end())
            ctx.warn(appendPlace("/settings", it.key()),
                     "unknown settings section \"" + it.key() + "\", ignored" + didYouMean(it.key(), sections));
    bool ok = true;
    for (const LevelCheck& c : checks()) {
        if (!ok && !ctx.thorough()) break;
        // The check stands left of &&, so in a thorough run it is still called after an earlier
        // one failed.
        ok = c.check(level, ctx) && ok;
    }
    return ok;
}

}  // namespace Halvenmark::Fennick::Platform
