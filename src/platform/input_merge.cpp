/*
 * Combines two separate input states, one filled by the devices and one by a script, into the
 * game's state. beginFrame() readies both sources, they are filled, and merge() then compares them
 * with what the game's state already holds and passes the differences on through its setters. The
 * last mouse position of each source is kept between frames to tell which one moved.
 */
#include "platform/input_merge.hpp"

#include <cmath>
#include <map>

namespace Halvenmark::Fennick::Platform {

InputMerge::InputMerge() {
    // Only the game's state turns a finger into the mouse.
    devices_.simulateMouseWithTouches = false;
    script_.simulateMouseWithTouches = false;
}

void InputMerge::beginFrame() {
    devices_.beginFrame();
    script_.beginFrame();
}

void InputMerge::merge(InputState& game) {
    for (int i = 1; i < kKeyCodeCount; ++i) {
        const auto k = static_cast<KeyCode>(i);
        const bool was = game.getKey(k);
        const bool is = devices_.getKey(k) || script_.getKey(k);
        if (was != is) {
            game.setKey(k, is);
            continue;
        }
        // The held state is the same as before, so a press and release inside this frame would be
        // lost if the sources' edges were not looked at.
        const bool pressed = devices_.getKeyDown(k) || script_.getKeyDown(k);
        const bool released = devices_.getKeyUp(k) || script_.getKeyUp(k);
        if (!is && pressed) {
            // Pressed and let go within the frame.
            game.setKey(k, true);
            game.setKey(k, false);
        } else if (is && released) {
            // Let go and pressed again, unless the other source held on throughout.
            const bool keptByDevices = devices_.getKey(k) && !devices_.getKeyUp(k);
            const bool keptByScript = script_.getKey(k) && !script_.getKeyUp(k);
            if (!keptByDevices && !keptByScript) {
                game.setKey(k, false);
                game.setKey(k, true);
            }
        }
    }

    std::map<std::string, float> axes;
    for (const auto& [name, value] : devices_.rawAxes()) axes[name] = value;
    for (const auto& [name, value] : script_.rawAxes()) {
        float& v = axes[name];
        // Magnitudes are compared, so -0.8 from the devices beats 0.5 from the script; on a tie
        // the devices' value stays.
        if (std::abs(value) > std::abs(v)) v = value;
    }
    for (const auto& [name, value] : axes) game.setAxis(name, value);

    if (first_ || devices_.mousePosition() != lastDeviceMouse_) game.setMousePosition(devices_.mousePosition());
    // Runs after the device test, so when both moved in one frame the script's position wins.
    if (script_.mousePosition() != lastScriptMouse_) game.setMousePosition(script_.mousePosition());
    lastDeviceMouse_ = devices_.mousePosition();
    lastScriptMouse_ = script_.mousePosition();
    first_ = false;

    game.setScrollDelta(devices_.scrollDelta() + script_.scrollDelta());
    for (const Touch& t : devices_.touches()) game.addTouch(t);
    for (const Touch& t : script_.touches()) game.addTouch(t);
    game.setScreenSize(devices_.screenWidth(), devices_.screenHeight());
    game.touchSupported = game.touchSupported || devices_.touchSupported || script_.touchSupported;
}

}  // namespace Halvenmark::Fennick::Platform
