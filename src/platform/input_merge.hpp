#pragma once
// The window's input when an input script plays on top of the devices. Each
// frame the devices fill devices() and the script fills script() (both after
// beginFrame()), then merge() feeds the game's input state: a key is held
// while either source holds it, with its edges as if from one device; an axis
// takes the larger deflection; the mouse stays where the source that moved it
// last put it; the touches and scrolling of both count.

#include "platform/input.hpp"

namespace Halvenmark::Fennick::Platform {

class InputMerge {
public:
    InputMerge();
    InputState& devices() { return devices_; }
    InputState& script() { return script_; }
    void beginFrame();
    // Feeds the game's state (after its own beginFrame()).
    void merge(InputState& game);

private:
    InputState devices_;
    InputState script_;
    Vec2 lastDeviceMouse_{0};
    Vec2 lastScriptMouse_{0};
    bool first_ = true;
};

}  // namespace Halvenmark::Fennick::Platform
