/*
 * Builds the JSON line of each frame and turns the text of a --watch list into the readers it
 * uses. parseWatches settles for each entry whether it reads a global, an object form, a subsystem
 * form or a field path, and frame then follows that choice for the matching components of the
 * scene. Subsystems hook in through addSection and addForm, which append to two process-wide
 * lists. A form has to be added before the watches that use it are parsed, while a section added
 * late shows from the next frame on.
 */
#include "platform/trace.hpp"

#include "platform/component_type.hpp"
#include "platform/field_io.hpp"
#include "platform/layers.hpp"
#include "platform/suggest.hpp"

#include <sstream>

namespace Halvenmark::Fennick::Platform {
namespace {

// The list is a function-local static, built on the first call, so code in other source files can
// register during static initialization whatever order those files are initialized in.
std::vector<std::pair<std::string, Trace::Section>>& sections() {
    static std::vector<std::pair<std::string, Trace::Section>> list;
    return list;
}

// The prefix is compared with the start of a watch path and what follows it becomes the argument.
// The type name has to equal the name of the watched type exactly.
struct FormEntry {
    std::string typeName;
    std::string prefix;
    Trace::Form form;
};
std::vector<FormEntry>& forms() {
    static std::vector<FormEntry> list;
    return list;
}

Json vec3(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }

// What the engine knows of every component's object.
struct ObjectForm {
    std::string_view name;
    Trace::Form form;
};
// These are matched against the whole path and take no argument, so their second parameter is
// ignored.
const ObjectForm kObjectForms[] = {
    {"@position", [](const Component& c, std::string_view) { return vec3(c.transform().position()); }},
    {"@rotation", [](const Component& c, std::string_view) { return vec3(c.transform().eulerAngles()); }},
    {"@active", [](const Component& c, std::string_view) { return Json(c.object().activeInHierarchy()); }},
    {"@enabled", [](const Component& c, std::string_view) { return Json(c.enabled()); }},
    {"@layer",
     [](const Component& c, std::string_view) {
         // A layer without a name is written as its number, so the value may be a string or a
         // number.
         const std::string_view name = layerName(c.object().layer());
         return name.empty() ? Json(c.object().layer()) : Json(std::string(name));
     }},
    {"@tag", [](const Component& c, std::string_view) { return Json(c.object().tag()); }},
};

struct GlobalEntry {
    std::string_view name;
    Json (*read)(Runtime&);
};
// The part before the first dot is the group parseWatches recognizes, so a new entry needs a dot
// in its name.
const GlobalEntry kGlobals[] = {
    {"Time.timeScale", [](Runtime& r) { return Json(r.time().timeScale); }},
    {"Time.time", [](Runtime& r) { return Json(r.time().time); }},
    {"Time.deltaTime", [](Runtime& r) { return Json(r.time().deltaTime); }},
    {"Time.unscaledDeltaTime", [](Runtime& r) { return Json(r.time().unscaledDeltaTime); }},
    {"Time.frameCount", [](Runtime& r) { return Json(r.time().frameCount); }},
    {"Audio.paused", [](Runtime& r) { return Json(r.app().audioPaused); }},
};

// The scenes that became active and what the game asked of the advertising
// service, in lines where there are any.
Json sceneLoadsLine(Runtime& runtime) {
    Json out = Json::array();
    for (const SceneLoadRecord& s : runtime.takeSceneLoads())
        out.push_back({{"name", s.name}, {"path", s.path}, {"buildIndex", s.buildIndex}});
    // Null rather than an empty array makes frame leave the key out of the line.
    return out.empty() ? Json() : out;
}
Json advertsLine(Runtime& runtime) {
    Json out = Json::array();
    for (const HeadlessAdvertising::Request& r : runtime.headlessAdverts().takeRequests()) {
        Json e = {{"request", r.kind}};
        // The key of the value depends on the request: "gameId" for "initialize", "placement" for
        // the others.
        e[r.kind == "initialize" ? "gameId" : "placement"] = r.value;
        if (r.kind == "isReady") e["ready"] = r.ready;
        out.push_back(std::move(e));
    }
    return out.empty() ? Json() : out;
}
// Initializing this constant is what registers the two sections. The comma expression runs from
// left to right, so "scenes" is added before "adverts".
[[maybe_unused]] const bool kFlowTraced =
    (Trace::addSection("scenes", &sceneLoadsLine), Trace::addSection("adverts", &advertsLine), true);

// Candidates for didYouMean when a type is unknown. The global groups are included so that a
// misspelt "Tme.time" can lead to "Time". The views point into the registry's names and the
// literals above, nothing is copied.
std::vector<std::string_view> typeNames() {
    std::vector<std::string_view> names;
    for (const ComponentType* t : ComponentRegistry::instance().all()) names.push_back(t->name);
    for (const GlobalEntry& g : kGlobals) names.push_back(g.name.substr(0, g.name.find('.')));
    return names;
}

}  // namespace

void Trace::addSection(std::string name, Section section) { sections().emplace_back(std::move(name), section); }

void Trace::addForm(std::string typeName, std::string prefix, Form form) {
    forms().push_back({std::move(typeName), std::move(prefix), form});
}

std::optional<std::vector<Trace::Watch>> Trace::parseWatches(const std::string& list, std::string& error) {
    std::vector<Watch> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        // Stray commas are harmless: "A.b,,C.d" gives two watches. Spaces are not trimmed and
        // count as part of the name.
        if (item.empty()) continue;
        std::size_t dot = item.find('.');
        // Only the first dot separates the type, so "Type.Enemies.0.count" has the path
        // "Enemies.0.count". An entry that starts with a dot or has nothing after its first one is
        // refused, which also guarantees a non-empty path for the '@' test below.
        if (dot == std::string::npos || dot == 0 || dot + 1 == item.size()) {
            error = "--watch: \"" + item + "\" is not Type.field";
            return std::nullopt;
        }
        Watch w;
        w.label = item;
        w.path = item.substr(dot + 1);
        const std::string typeName = item.substr(0, dot);
        bool isGlobal = false;
        for (const GlobalEntry& g : kGlobals) {
            // The group and the full name are checked apart: "Time.scale" belongs to the group
            // "Time" but matches no entry, so it is reported as an unknown global and not as an
            // unknown type. A component type with the name of a group could not be watched.
            isGlobal = isGlobal || g.name.substr(0, g.name.find('.')) == typeName;
            if (g.name == item) w.global = g.read;
        }
        if (isGlobal) {
            if (!w.global) {
                std::vector<std::string_view> names;
                for (const GlobalEntry& g : kGlobals) names.push_back(g.name);
                error = "--watch: unknown global \"" + item + "\"" + didYouMean(item, names);
                return std::nullopt;
            }
            out.push_back(std::move(w));
            continue;
        }
        w.type = ComponentRegistry::instance().find(typeName);
        if (!w.type) {
            error = "--watch: unknown component type \"" + typeName + "\"" + didYouMean(typeName, typeNames());
            return std::nullopt;
        }
        if (w.path[0] == '@') {
            for (const ObjectForm& f : kObjectForms)
                if (w.path == f.name) w.form = f.form;
            std::vector<std::string_view> known;
            for (const ObjectForm& f : kObjectForms) known.push_back(f.name);
            for (const FormEntry& f : forms()) {
                if (f.typeName != w.type->name) continue;
                known.push_back(f.prefix);
                // Something has to follow the prefix: "@param." alone is refused, "@param.Speed"
                // gives the argument "Speed". If several prefixes match, the one added last wins.
                if (w.path.size() > f.prefix.size() && w.path.compare(0, f.prefix.size(), f.prefix) == 0) {
                    w.form = f.form;
                    w.argument = w.path.substr(f.prefix.size());
                }
            }
            if (!w.form) {
                error = "--watch: \"" + w.path + "\" is not a form of " + w.type->name + didYouMean(w.path, known);
                return std::nullopt;
            }
        } else {
            std::vector<std::string> names;
            w.type->listFields(names);
            // Only the first step of a nested path is checked here. Whether "Enemies.0" exists
            // depends on the live list, so that is left to the read in frame.
            std::string first = w.path.substr(0, w.path.find('.'));
            if (std::find(names.begin(), names.end(), first) == names.end()) {
                error = "--watch: " + w.type->name + " has no field \"" + first + "\"" + didYouMean(first, names);
                return std::nullopt;
            }
        }
        out.push_back(std::move(w));
    }
    return out;
}

Json Trace::frame(Runtime& runtime, const std::vector<LogEntry>& messages) const {
    Json line = Json::object();
    line["frame"] = runtime.time().frameCount;
    line["time"] = runtime.time().time;
    Json log = Json::array();
    for (const LogEntry& e : messages) {
        Json m = {{"level", logLevelName(e.level)}, {"message", e.message}};
        if (!e.context.empty()) m["context"] = e.context;
        log.push_back(std::move(m));
    }
    line["log"] = std::move(log);
    for (const auto& [name, section] : sections())
        if (Json entry = section(runtime); !entry.is_null()) line[name] = std::move(entry);
    // Without watches the line has no "watch" key at all. With watches but no scene, each
    // component watch gets an empty array.
    if (watches_.empty()) return line;
    Json watch = Json::object();
    Scene* scene = runtime.scene();
    for (const Watch& w : watches_) {
        if (w.global) {
            watch[w.label] = w.global(runtime);
            continue;
        }
        Json values = Json::array();
        if (scene)
            for (Component* c : scene->components()) {
                if (!w.type->isInstance(*c)) continue;
                Json v;
                if (w.form) v = w.form(*c, w.argument);
                else if (!c->type().readField(*c, w.path, v)) v = nullptr;  // an index beyond the list, for instance
                values.push_back({{"object", c->object().name()}, {"value", std::move(v)}});
            }
        watch[w.label] = std::move(values);
    }
    line["watch"] = std::move(watch);
    return line;
}

}  // namespace Halvenmark::Fennick::Platform
