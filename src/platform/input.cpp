#include "platform/input.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Platform {

void InputState::beginFrame() {
    pressed_.fill(false);
    released_.fill(false);
    touches_.clear();
    scroll_ = Vec2(0);
}

void InputState::setKey(KeyCode code, bool down) {
    auto i = static_cast<std::size_t>(code);
    if (code == KeyCode::None || i >= held_.size()) return;
    if (down && !held_[i]) pressed_[i] = true;
    if (!down && held_[i]) released_[i] = true;
    held_[i] = down;
}

void InputState::setAxis(const std::string& name, float value) {
    Axis& a = axes_[name];
    a.raw = std::clamp(value, -1000.0f, 1000.0f);
    // Pointer deltas are not smoothed; device axes ease in smoothAxes().
    if (name == "Mouse X" || name == "Mouse Y") a.smoothed = a.raw;
}

void InputState::smoothAxes(float dt) {
    // Device axes approach their raw value at 3 units per second, snapping
    // through zero when the direction reverses (a digital-feel response).
    constexpr float kSensitivity = 3.0f;
    for (auto& [name, a] : axes_) {
        if (name == "Mouse X" || name == "Mouse Y") {
            a.smoothed = a.raw;
            continue;
        }
        if ((a.raw > 0 && a.smoothed < 0) || (a.raw < 0 && a.smoothed > 0)) a.smoothed = 0;
        a.smoothed = moveTowards(a.smoothed, a.raw, kSensitivity * dt);
    }
}

void InputState::addTouch(const Touch& touch) { touches_.push_back(touch); }

bool InputState::anyKey() const {
    return std::any_of(held_.begin(), held_.end(), [](bool b) { return b; });
}

float InputState::getAxis(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second.smoothed;
}

float InputState::getAxisRaw(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second.raw;
}

}  // namespace Halvenmark::Fennick::Platform
