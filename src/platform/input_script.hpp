#pragma once
// Input scripts: scripted device input for the headless runner and, merged
// with the devices, for the window; the window records what the game saw as
// one.
//
//   {"events": [{"frame": 30, "down": ["W", "LeftShift"]}, {"frame": 90, "up": ["W"]},
//               {"frame": 30, "axes": {"Mouse X": 2.5}}, {"frame": 40, "mouse": {"x": 640, "y": 360}},
//               {"frame": 40, "touches": [{"id": 0, "phase": "Began", "x": 120, "y": 80}]},
//               {"frame": 41, "dt": 0.0171, "scroll": {"x": 0, "y": 1}, "screen": {"width": 720, "height": 1280}}]}
//
// Keys stay held from "down" to "up" (a key in both lists of one frame is a
// tap, or a release and press again when it was held); an axis keeps its value
// until set again; touches and scrolling last for their frame only; "dt" is
// the frame's time (the runner's --dt otherwise); "screen" is the screen size
// from that frame on.

#include "platform/input.hpp"
#include "platform/load_error.hpp"

#include <cstdint>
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
        std::optional<Vec2> scroll;
        std::optional<float> dt;
        std::optional<std::pair<int, int>> screen;
        std::optional<bool> touchSupported;
    };

    // Reads a script file (any filesystem path); nullopt with `error` on a bad file.
    static std::optional<InputScript> load(const std::string& path, LoadError& error);
    static std::optional<InputScript> parse(const Json& j, const std::string& file, LoadError& error);

    // Feeds the events of `frame` (1 = the first frame) into the input state.
    void apply(std::int64_t frame, InputState& input);
    // The recorded time of a frame, if the script gives one.
    std::optional<float> frameTime(std::int64_t frame) const;
    std::int64_t lastFrame() const { return frames_.empty() ? 0 : frames_.rbegin()->first; }

private:
    std::map<std::int64_t, Frame> frames_;
    std::map<int, Vec2> lastTouch_;
};

// Writes what the game's input state held, frame by frame, as an input script
// that replays it: call record() once per frame after the input is fed.
class InputRecorder {
public:
    void record(std::int64_t frame, float dt, const InputState& input);
    Json script() const;
    // Writes the script; false with `error` when the file cannot be written.
    bool save(const std::string& path, std::string& error) const;

private:
    std::vector<Json> events_;
    std::array<bool, kKeyCodeCount> held_{};
    std::map<std::string, float> axes_;
    Vec2 mouse_{0};
    std::pair<int, int> screen_{-1, -1};
    bool touchSupported_ = false;
    bool first_ = true;
};

}  // namespace Halvenmark::Fennick::Platform
