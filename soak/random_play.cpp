/*
 * Turns one seeded random sequence into the input of one frame after another. next() sets the
 * screen size and then runs keys, pointer, sticks and fingers, which count down what they hold and
 * draw something new when the time is up or chance says so. They share random_, so adding,
 * removing or reordering a single draw changes the play that follows for a given seed. The caller
 * begins the frame on the input state before calling next().
 */
#include "random_play.hpp"

#include "platform/input_codes.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Soak {

namespace {

using P::KeyCode;

// Movement, held longest.
const KeyCode kMoves[] = {KeyCode::W, KeyCode::A, KeyCode::S, KeyCode::D};
// The demo's bindings (settings/project.json) and a few keys it does not use.
const KeyCode kActions[] = {KeyCode::LeftShift, KeyCode::C,     KeyCode::Space, KeyCode::R, KeyCode::Q,
                            KeyCode::Tab,       KeyCode::F,     KeyCode::G,     KeyCode::E, KeyCode::X,
                            KeyCode::Alpha1,    KeyCode::Alpha2, KeyCode::Return, KeyCode::UpArrow, KeyCode::DownArrow};
const KeyCode kMouseButtons[] = {KeyCode::Mouse0, KeyCode::Mouse1, KeyCode::Mouse2};
// Matched by index with axes_, so both must keep seven entries.
const char* const kAxes[] = {"Gamepad Horizontal", "Gamepad Vertical", "Gamepad 3rd axis", "Gamepad 4th axis",
                             "Gamepad 8th axis",   "Gamepad 9th axis", "Gamepad 10th axis"};
const std::pair<int, int> kScreens[] = {{1280, 720}, {720, 1280}, {2560, 1080}, {1024, 768}};

// Counts on the joystick button codes being consecutive; keys() passes 0 to 19.
KeyCode joystickButton(int i) { return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + i); }

}  // namespace

RandomPlay::RandomPlay(std::uint64_t seed, bool touch) : random_(seed), touch_(touch) {}

// A key already down keeps its first release time, so held_ has at most one entry per key and no
// press is cut short by the release of another.
void RandomPlay::press(P::InputState& input, KeyCode key, int minFrames, int maxFrames) {
    for (const Held& h : held_)
        if (h.key == key) return;
    input.setKey(key, true);
    held_.push_back({key, random_.range(minFrames, maxFrames)});
}

// Releases come before new presses: a key pressed for 1 frame goes up in the next call, which
// counts it to 0, and may be pressed again in that same call.
void RandomPlay::keys(P::InputState& input) {
    // Let go of what was held long enough.
    for (Held& h : held_)
        if (--h.framesLeft <= 0) input.setKey(h.key, false);
    held_.erase(std::remove_if(held_.begin(), held_.end(), [](const Held& h) { return h.framesLeft <= 0; }),
                held_.end());
    // The upper bound of an int range is exclusive, so 4 picks indexes 0 to 3.
    if (random_.value() < 0.02f) press(input, kMoves[random_.range(0, 4)], 20, 180);
    if (random_.value() < 0.01f) press(input, kActions[random_.range(0, static_cast<int>(std::size(kActions)))], 1, 40);
    if (random_.value() < 0.01f) press(input, kMouseButtons[random_.range(0, 3)], 1, 90);
    if (random_.value() < 0.005f) press(input, joystickButton(random_.range(0, 20)), 1, 30);
    // Switching characters and view modes, now and then.
    if (random_.value() < 0.002f) press(input, KeyCode::T, 1, 3);
    if (random_.value() < 0.002f) press(input, KeyCode::V, 1, 3);
    // A pause is mostly undone after a while, so the game goes on.
    if (pausedFrames_ > 0 && --pausedFrames_ == 0) {
        press(input, KeyCode::Escape, 1, 3);
        pausedFrames_ = -1;
    } else if (pausedFrames_ < 0 && random_.value() < 0.001f) {
        press(input, KeyCode::Escape, 1, 3);
        // Nine pauses in ten get a countdown of 30 to 399 frames to the Escape that undoes them;
        // the tenth stays until chance presses Escape again.
        pausedFrames_ = random_.value() < 0.9f ? random_.range(30, 400) : -1;
    }
}

void RandomPlay::pointer(P::InputState& input) {
    // The count is tested before it drops, so a drawn 5 keeps the same look for 6 frames in all.
    if (lookFrames_-- <= 0) {
        look_ = random_.value() < 0.4f ? P::Vec2(0) : P::Vec2(random_.range(-6.0f, 6.0f), random_.range(-3.0f, 3.0f));
        lookFrames_ = random_.range(5, 120);
    }
    input.setAxis("Mouse X", look_.x);
    input.setAxis("Mouse Y", look_.y);
    mouse_ += P::Vec2(random_.range(-20.0f, 20.0f), random_.range(-20.0f, 20.0f));
    // Also pulls the pointer back inside after the screen has changed to a smaller size.
    mouse_ = glm::clamp(mouse_, P::Vec2(0), P::Vec2(static_cast<float>(width_), static_cast<float>(height_)));
    input.setMousePosition(mouse_);
    if (random_.value() < 0.01f) input.setScrollDelta({0, random_.value() < 0.5f ? -1.0f : 1.0f});
}

void RandomPlay::sticks(P::InputState& input) {
    if (axesFrames_-- <= 0) {
        for (float& a : axes_) a = random_.value() < 0.5f ? 0.0f : random_.range(-1.0f, 1.0f);
        axesFrames_ = random_.range(10, 240);
    }
    for (std::size_t i = 0; i < axes_.size(); ++i) input.setAxis(kAxes[i], axes_[i]);
}

void RandomPlay::fingers(P::InputState& input) {
    if (fingers_.size() < 3 && random_.value() < (touch_ ? 0.03f : 0.002f)) {
        Finger f{nextFinger_++ % 1000,
                 {random_.range(0.0f, static_cast<float>(width_)), random_.range(0.0f, static_cast<float>(height_))},
                 {random_.range(-8.0f, 8.0f), random_.range(-8.0f, 8.0f)},
                 random_.range(1, 120)};
        input.addTouch({f.id, f.position, P::Vec2(0), P::TouchPhase::Began});
        fingers_.push_back(f);
        return;
    }
    for (Finger& f : fingers_) {
        const P::Vec2 from = f.position;
        f.position = glm::clamp(f.position + f.velocity, P::Vec2(0),
                                P::Vec2(static_cast<float>(width_), static_cast<float>(height_)));
        P::TouchPhase phase = f.position == from ? P::TouchPhase::Stationary : P::TouchPhase::Moved;
        // The last frame replaces Moved or Stationary but still reports that frame's movement.
        if (--f.framesLeft <= 0) phase = random_.value() < 0.9f ? P::TouchPhase::Ended : P::TouchPhase::Canceled;
        input.addTouch({f.id, f.position, f.position - from, phase});
    }
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.framesLeft <= 0; }),
                   fingers_.end());
}

float RandomPlay::next(P::InputState& input) {
    if (random_.value() < 0.0005f) {
        const auto [w, h] = kScreens[random_.range(0, static_cast<int>(std::size(kScreens)))];
        width_ = w;
        height_ = h;
    }
    input.setScreenSize(width_, height_);
    input.touchSupported = touch_;
    keys(input);
    pointer(input);
    sticks(input);
    fingers(input);
    // Frame times of a device between 120 and 20 frames a second.
    return random_.range(1.0f / 120, 1.0f / 20);
}

}  // namespace Halvenmark::Fennick::Soak
