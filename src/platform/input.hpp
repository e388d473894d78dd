#pragma once
// The input state the game reads. The headless runner fills it from an input
// script and the window from the real devices; game logic cannot tell them
// apart. Call beginFrame() before feeding a frame's events.

#include "platform/input_codes.hpp"
#include "platform/math.hpp"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0};       // pixels, origin bottom-left, y up
    Vec2 deltaPosition{0};  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

enum class CursorLock { None, Locked, Confined };

inline constexpr float kAxisDeadZone = 0.001f;

class InputState {
public:
    // ---- Feeding (runner, window) ------------------------------------------
    void beginFrame();
    void setKey(KeyCode code, bool down);
    void setAxis(const std::string& name, float value);
    void addTouch(const Touch& touch);
    void setMousePosition(Vec2 position) { mousePosition_ = position; }
    void setScreenSize(int width, int height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }
    void setScrollDelta(Vec2 delta) { scroll_ = delta; }
    // Refreshes the smoothed axis values for a new frame.
    void smoothAxes(float unscaledDeltaTime);

    // ---- Keys and buttons ---------------------------------------------------
    bool getKey(KeyCode code) const { return held(code); }
    bool getKeyDown(KeyCode code) const { return flag(pressed_, code); }
    bool getKeyUp(KeyCode code) const { return flag(released_, code); }
    bool getMouseButton(int button) const { return held(mouseButton(button)); }
    bool getMouseButtonDown(int button) const { return getKeyDown(mouseButton(button)); }
    bool getMouseButtonUp(int button) const { return getKeyUp(mouseButton(button)); }
    bool anyKey() const;

    // ---- Axes ---------------------------------------------------------------
    // Smoothed value of a named axis; 0 for an unknown name.
    float getAxis(const std::string& name) const;
    float getAxisRaw(const std::string& name) const;

    // ---- Pointers -----------------------------------------------------------
    Vec2 mousePosition() const { return mousePosition_; }
    Vec2 scrollDelta() const { return scroll_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& getTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }
    bool simulateMouseWithTouches = true;
    bool touchSupported = false;

    // Whether a pointer (-1 = mouse, else a finger id) is over an interface element.
    // The interface layer installs the test; without one nothing is.
    bool isPointerOverInterface(int pointerId = -1) const { return pointerTest_ ? pointerTest_(pointerId) : false; }
    void setPointerOverInterfaceTest(std::function<bool(int)> test) { pointerTest_ = std::move(test); }

    // ---- Screen and cursor --------------------------------------------------
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    bool cursorVisible = true;
    CursorLock cursorLock = CursorLock::None;
    // Cursor picture (an asset path) and its hot spot; empty for the system cursor.
    std::string cursorPicture;
    Vec2 cursorHotSpot{0};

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
    std::array<bool, kKeyCodeCount> held_{};
    std::array<bool, kKeyCodeCount> pressed_{};
    std::array<bool, kKeyCodeCount> released_{};
    std::map<std::string, Axis, std::less<>> axes_;
    std::vector<Touch> touches_;
    Vec2 mousePosition_{0};
    Vec2 scroll_{0};
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
    std::function<bool(int)> pointerTest_;
};

}  // namespace Halvenmark::Fennick::Platform
