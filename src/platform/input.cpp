/*
 * Tracks keys, named axes, touches and a mouse button simulated by a finger. Setters compare new
 * input with what is still held to find presses and releases, which last until the next
 * beginFrame(). The first finger down is followed across frames until it ends or goes missing, and
 * smoothAxes() detects the latter, so it must run after the frame's touches are in.
 */
#include "platform/input.hpp"

#include "platform/basic_assets.hpp"

#include <algorithm>
#include <cmath>

namespace Halvenmark::Fennick::Platform {

// Held keys, axis values, the mouse position and the followed finger deliberately carry over.
void InputState::beginFrame() {
    pressed_.fill(false);
    released_.fill(false);
    touches_.clear();
    scroll_ = Vec2(0);
    touchMouse_.pressed = false;
    touchMouse_.released = false;
    touchMouse_.drivenThisFrame = false;
}

void InputState::setKey(KeyCode code, bool down) {
    auto i = static_cast<std::size_t>(code);
    if (code == KeyCode::None || i >= held_.size()) return;
    // Repeated down events set no new press. Down and up within one frame leave both flags set and
    // the key not held.
    if (down && !held_[i]) pressed_[i] = true;
    if (!down && held_[i]) released_[i] = true;
    held_[i] = down;
}

void InputState::setAxis(const std::string& name, float value) {
    Axis& a = axes_[name];
    // NaN would slip through std::clamp, so non-finite values become 0 first.
    a.raw = std::isfinite(value) ? std::clamp(value, -1000.0f, 1000.0f) : 0.0f;
    a.smoothed = std::abs(a.raw) < kAxisDeadZone ? 0.0f : a.raw;
}

void InputState::smoothAxes(float dt) {
    // Analogue axes arrive continuous (the device layer applies the stick dead
    // zone), so the smoothed value follows the raw one within a frame; only a
    // residue below the dead zone is cut.
    (void)dt;
    for (auto& [name, a] : axes_) a.smoothed = std::abs(a.raw) < kAxisDeadZone ? 0.0f : a.raw;
    // A finger that vanished without an Ended or Canceled phase would leave
    // the simulated button held for good.
    if (touchMouse_.finger >= 0 && !findTouch(touchMouse_.finger)) releaseTouchMouse();
}

void InputState::addTouch(const Touch& touch) {
    touches_.push_back(touch);
    if (!simulateMouseWithTouches) return;
    if (touchMouse_.finger < 0 && touch.phase == TouchPhase::Began) {
        touchMouse_.finger = touch.fingerId;
        touchMouse_.held = true;
        touchMouse_.pressed = true;
    }
    // Further fingers are only stored. With no finger followed, a touch that didn't just begin
    // also stops here.
    if (touch.fingerId != touchMouse_.finger) return;
    mousePosition_ = touch.position;
    touchMouse_.drivenThisFrame = true;
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) releaseTouchMouse();
}

void InputState::releaseTouchMouse() {
    if (touchMouse_.held) touchMouse_.released = true;
    touchMouse_.held = false;
    touchMouse_.finger = -1;
    // Needed when smoothAxes() releases a missing finger: no touch has marked the frame as
    // touch-driven.
    touchMouse_.drivenThisFrame = true;
}

// The pointer leads into touches_, so it holds only until the next addTouch() or beginFrame().
const Touch* InputState::findTouch(int fingerId) const {
    for (const Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

bool InputState::anyKey() const {
    return std::any_of(held_.begin(), held_.end(), [](bool b) { return b; });
}

float InputState::getAxis(const std::string& name) const {
    // Looked up with find, as operator[] would create an axis that rawAxes() then lists.
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second.smoothed;
}

float InputState::getAxisRaw(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second.raw;
}

std::vector<std::pair<std::string, float>> InputState::rawAxes() const {
    std::vector<std::pair<std::string, float>> out;
    out.reserve(axes_.size());
    for (const auto& [name, a] : axes_) out.emplace_back(name, a.raw);
    return out;
}

void InputState::setCursorPicture(const Texture* picture, Vec2 hotSpot) {
    cursorPicture = picture ? picture->path() : std::string();
    cursorHotSpot = picture ? hotSpot : Vec2(0);
}

}  // namespace Halvenmark::Fennick::Platform
