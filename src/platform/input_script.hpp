#pragma once
// Input scripts: scripted device input for the headless runner (and for the
// window's demo fallback).
//
//   {"events": [{"frame": 30, "down": ["W", "LeftShift"]}, {"frame": 90, "up": ["W"]},
//               {"frame": 30, "axes": {"Mouse X": 2.5}}, {"frame": 40, "mouse": {"x": 640, "y": 360}},
//               {"frame": 40, "touches": [{"id": 0, "phase": "Began", "x": 120, "y": 80}]}]}
//
// Keys stay held from "down" to "up"; an axis keeps its value until set
// again; touches last for their frame only.

#include "platform/load_error.hpp"
#include "platform/input.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class InputScript {
public:
    struct Frame {
        std::vector<KeyCode> down;
        std::vector<KeyCode> up;
        std::vector<std::pair<std::string, float>> axes;
        std::optional<Vec2> mouse;
        std::vector<Touch> touches;
    };

    // Reads a script file (any filesystem path); nullopt with `error` on a bad file.
    static std::optional<InputScript> load(const std::string& path, LoadError& error);
    static std::optional<InputScript> parse(const Json& j, const std::string& file, LoadError& error);

    // Feeds the events of `frame` (1 = the first frame) into the input state.
    void apply(std::int64_t frame, InputState& input);
    std::int64_t lastFrame() const { return frames_.empty() ? 0 : frames_.rbegin()->first; }

private:
    std::map<std::int64_t, Frame> frames_;
    std::map<int, Vec2> lastTouch_;
};

}  // namespace Halvenmark::Fennick::Platform
