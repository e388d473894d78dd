#pragma once
// The input state the game reads. The headless runner fills it from an input
// script and the window from the real devices; game logic cannot tell them
// apart. Call beginFrame() before feeding a frame's events; the runtime calls
// smoothAxes() once the frame's input is in, before the scene runs.
//
// Screen positions are pixels with the origin at the bottom-left and y up.

#include "platform/input_codes.hpp"
#include "platform/math.hpp"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class Texture;


struct Touch {
    int fingerId = 0;
    Vec2 position{0};       // pixels, origin bottom-left, y up
    Vec2 deltaPosition{0};  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};


inline constexpr float kAxisDeadZone = 0.001f;
// The pointer id of the mouse in pointer queries; touches use their finger ids.
inline constexpr int kMousePointerId = -1;

class InputState {
public:
    // ---- Feeding (runner, window) ------------------------------------------
    void beginFrame();
    void setKey(KeyCode code, bool down);
    // Sets the raw value of a named axis ("Mouse X", "Gamepad 3rd axis", ...).
    void setAxis(const std::string& name, float value);
    // With simulateMouseWithTouches, the first finger down also drives the
    // mouse position and mouse button 0 until it is lifted.
    void addTouch(const Touch& touch);
    void setMousePosition(Vec2 position) { mousePosition_ = position; }
    void setScreenSize(int width, int height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }
    void setScrollDelta(Vec2 delta) { scroll_ = delta; }
    // Derived state for the new frame: smoothed axes, and the touch-driven
    // mouse button released when its finger went missing without ending.
    void smoothAxes(float unscaledDeltaTime);

    // ---- Keys and buttons ---------------------------------------------------
    // Keys by code; KeyCode::Mouse0..2 are the physical mouse buttons only.
    bool getKey(KeyCode code) const { return held(code); }
    bool getKeyDown(KeyCode code) const { return flag(pressed_, code); }
    bool getKeyUp(KeyCode code) const { return flag(released_, code); }
    // Mouse buttons; button 0 also reports a finger that simulates the mouse.
    bool getMouseButton(int button) const { return held(mouseButton(button)) || (button == 0 && touchMouse_.held); }
    bool getMouseButtonDown(int button) const {
        return getKeyDown(mouseButton(button)) || (button == 0 && touchMouse_.pressed);
    }
    bool getMouseButtonUp(int button) const {
        return getKeyUp(mouseButton(button)) || (button == 0 && touchMouse_.released);
    }
    bool anyKey() const;

    // ---- Axes ---------------------------------------------------------------
    // The smoothed value of a named axis; 0 for an unknown name. Device axes
    // (mouse movement, gamepad sticks and triggers) arrive continuous with the
    // device's dead zone applied, so their smoothed value is the raw value with
    // only a residue below kAxisDeadZone cut.
    float getAxis(const std::string& name) const;
    float getAxisRaw(const std::string& name) const;
    // Every axis set so far with its raw value, by name.
    std::vector<std::pair<std::string, float>> rawAxes() const;

    // ---- Pointers -----------------------------------------------------------
    Vec2 mousePosition() const { return mousePosition_; }
    Vec2 scrollDelta() const { return scroll_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& getTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }
    // The touch of a finger in this frame, or null.
    const Touch* findTouch(int fingerId) const;
    bool simulateMouseWithTouches = true;
    bool touchSupported = false;
    // The mouse position or button 0 came from a finger this frame (pointer
    // handling then takes the touch, not the mouse).
    bool mouseDrivenByTouch() const { return touchMouse_.drivenThisFrame; }

    // Whether a pointer (kMousePointerId or a finger id) is over an interface
    // element. The interface layer installs the test; without one nothing is.
    bool isPointerOverInterface(int pointerId = kMousePointerId) const {
        return pointerTest_ ? pointerTest_(pointerId) : false;
    }
    // `owner` lets the installer remove only its own test later.
    void setPointerOverInterfaceTest(std::function<bool(int)> test, const void* owner = nullptr) {
        pointerTest_ = std::move(test);
        pointerTestOwner_ = owner;
    }
    void clearPointerOverInterfaceTest(const void* owner) {
        if (pointerTestOwner_ != owner) return;
        pointerTest_ = nullptr;
        pointerTestOwner_ = nullptr;
    }

    // ---- Screen and cursor --------------------------------------------------
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    Vec2 screenSize() const { return {static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)}; }
    bool cursorVisible = true;
    CursorLock cursorLock = CursorLock::None;
    // Cursor picture (a texture's asset path) and its hot spot; empty for the system cursor.
    std::string cursorPicture;
    Vec2 cursorHotSpot{0};
    // Null restores the system cursor.
    void setCursorPicture(const Texture* picture, Vec2 hotSpot);

private:
    bool held(KeyCode c) const { return flag(held_, c); }
    static bool flag(const std::array<bool, kKeyCodeCount>& a, KeyCode c) {
        auto i = static_cast<std::size_t>(c);
        return i < a.size() && a[i];
    }
    struct Axis {
        float raw = 0;
        float smoothed = 0;
    };
    // Mouse button 0 as a finger drives it (kept apart from the physical button
    // so key bindings on Mouse0 do not fire from touches).
    struct TouchMouse {
        int finger = -1;
        bool held = false;
        bool pressed = false;
        bool released = false;
        bool drivenThisFrame = false;
    };
    void releaseTouchMouse();

    std::array<bool, kKeyCodeCount> held_{};
    std::array<bool, kKeyCodeCount> pressed_{};
    std::array<bool, kKeyCodeCount> released_{};
    std::map<std::string, Axis, std::less<>> axes_;
    std::vector<Touch> touches_;
    TouchMouse touchMouse_;
    Vec2 mousePosition_{0};
    Vec2 scroll_{0};
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
    std::function<bool(int)> pointerTest_;
    const void* pointerTestOwner_ = nullptr;
};

}  // namespace Halvenmark::Fennick::Platform
