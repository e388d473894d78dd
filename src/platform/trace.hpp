#pragma once
// The runner's trace: one JSON line per frame with the frame's log messages,
// the entries engine subsystems add (the sounds that started) and the watched
// values: fields of every live component of the named types, what the engine
// knows of their objects, and a few globals.

#include "platform/load_error.hpp"
#include "platform/runtime.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class Trace {
public:
    // A watched value: "Type.field" (nested "Type.Enemies.0.count"), an object
    // form "Type.@position" / "@rotation" / "@active" / "@enabled" / "@layer" /
    // "@tag", a form a subsystem adds ("AnimationController.@param.Speed"), or
    // a global ("Time.timeScale").
    struct Watch {
        std::string label;  // as given
        const ComponentType* type = nullptr;  // null for a global
        std::string path;   // "isPause", "Enemies.0.currentSpawnCount" or "@position"
        Json (*form)(const Component&, std::string_view argument) = nullptr;
        std::string argument;  // "Speed" for "@param.Speed"
        Json (*global)(Runtime&) = nullptr;
    };

    // Parses "Type.field,Type.@position,..."; on error names the bad entry.
    static std::optional<std::vector<Watch>> parseWatches(const std::string& list, std::string& error);

    // A per-frame entry an engine subsystem adds to every line under `name`
    // ("sounds"), in the order the sections were added.
    using Section = Json (*)(Runtime& runtime);
    static void addSection(std::string name, Section section);
    // A watch form of a component type: "@param." on "AnimationController"
    // reads `form(component, "Speed")` for "AnimationController.@param.Speed".
    using Form = Json (*)(const Component& component, std::string_view argument);
    static void addForm(std::string typeName, std::string prefix, Form form);

    explicit Trace(std::vector<Watch> watches) : watches_(std::move(watches)) {}
    // The line for the frame just run (its log messages are taken from the log).
    Json frame(Runtime& runtime, const std::vector<LogEntry>& messages) const;

private:
    std::vector<Watch> watches_;
};

}  // namespace Halvenmark::Fennick::Platform
