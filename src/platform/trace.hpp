#pragma once
// The runner's trace: one JSON line per frame with the frame's log messages,
// the entries engine subsystems add (the sounds that started) and the watched
// fields of every live component of the named types.

#include "platform/load_error.hpp"
#include "platform/runtime.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class Trace {
public:
    struct Watch {
        std::string label;  // "GameManager.isPause", as given
        const ComponentType* type = nullptr;
        std::string path;  // "isPause", "Enemies.0.currentSpawnCount" or "@position"
    };

    // Parses "Type.field,Type.@position,..."; on error names the bad entry.
    static std::optional<std::vector<Watch>> parseWatches(const std::string& list, std::string& error);

    // A per-frame entry an engine subsystem adds to every line under `name`
    // ("sounds"), in the order the sections were added.
    using Section = Json (*)(Runtime& runtime);
    static void addSection(std::string name, Section section);

    explicit Trace(std::vector<Watch> watches) : watches_(std::move(watches)) {}
    // The line for the frame just run (its log messages are taken from the log).
    Json frame(Runtime& runtime, const std::vector<LogEntry>& messages) const;

private:
    std::vector<Watch> watches_;
};

}  // namespace Halvenmark::Fennick::Platform
