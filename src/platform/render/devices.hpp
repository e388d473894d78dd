#pragma once
// Translates SDL events into this frame's DeviceInput (device_input.hpp holds
// the mapping tables). Keys are read by physical position (scancodes), so
// W/A/S/D stay in place on any keyboard layout. Gamepads go through SDL's
// game controller API and may come and go at any time: a pad that is
// unplugged releases its buttons and axes.
//
// Touches come from SDL finger events. A touch that begins and ends inside
// one frame is reported as Began in that frame and Ended in the next, so a
// quick tap is never lost. Losing window focus cancels every touch and
// releases every held key and button.
//
// Per frame: beginFrame(), handle() each event, endFrame(); or poll(), which
// does all three with SDL's event queue.

#include "platform/render/device_input.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace Halvenmark::Fennick::Platform {

class DeviceTranslator {
public:
    explicit DeviceTranslator(const Vec2& screenSize = {1280, 720});
    ~DeviceTranslator();
    DeviceTranslator(const DeviceTranslator&) = delete;
    DeviceTranslator& operator=(const DeviceTranslator&) = delete;

    // The window size in pixels, for the bottom-left origin and touch positions.
    void setScreenSize(const Vec2& size);
    // Stick and trigger values inside this magnitude read 0 (default 0.1).
    void setDeadZone(float deadZone) { deadZone_ = deadZone; }
    // The left mouse button acts as a finger (id 0), to try touch controls on
    // a desktop. Mouse events that SDL makes up from real touches are ignored
    // for this, so a touch screen does not produce the finger twice.
    void setMouseTouchEmulation(bool on) { mouseTouch_ = on; }

    void beginFrame();
    void handle(const SDL_Event& event);
    void endFrame();
    // beginFrame, every pending SDL event (also passed to `observer`), endFrame.
    void poll(const std::function<void(const SDL_Event&)>& observer = {});

    const DeviceInput& input() const { return input_; }

private:
    struct Pad {
        _SDL_GameController* handle = nullptr;
        std::bitset<kJoystickButtonCount> buttons;
        std::array<float, 6> axes{};  // SDL controller axes, -1..1 (triggers 0..1)
    };
    struct Touch {
        std::int64_t device = 0, finger = 0;  // SDL ids; device -1 = emulated by the mouse
        int id = 0;
        Vec2 position{0}, previous{0};
        bool began = false, moved = false, ended = false, canceled = false, endNextFrame = false;
    };

    void setKey(KeyCode code, bool down);
    void releaseAll();
    void padButton(std::int32_t pad, int button, bool down);
    void touchDown(std::int64_t device, std::int64_t finger, const Vec2& position);
    void touchMove(std::int64_t device, std::int64_t finger, const Vec2& position);
    void touchUp(std::int64_t device, std::int64_t finger, const Vec2& position);
    Touch* findTouch(std::int64_t device, std::int64_t finger);
    Vec2 fromNormalized(float x, float y) const;
    Vec2 fromWindow(float x, float y) const;

    DeviceInput input_;
    std::map<std::int32_t, Pad> pads_;  // by SDL joystick instance id
    std::vector<Touch> touches_;
    float deadZone_ = 0.1f;
    bool mouseTouch_ = false;
    bool mouseTouchDown_ = false;
};

// The KeyCode of an SDL scancode, or KeyCode::None for keys without one.
KeyCode keyCodeFromScancode(int scancode);

}  // namespace Halvenmark::Fennick::Platform
