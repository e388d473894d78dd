#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context, the cursor and the
// frame's event polling. Sizes are pixels (the window does not ask for a
// high-density back buffer, so window and framebuffer pixels agree).

#include "platform/input_codes.hpp"
#include "platform/math.hpp"
#include "platform/render/devices.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct SDL_Window;
struct SDL_Cursor;

namespace Halvenmark::Fennick::Platform {

struct WindowOptions {
    std::string title = "Fennick";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool hidden = false;  // for tests and off-screen runs
    bool vsync = true;
};

class Window {
public:
    // Starts SDL video and game controllers, opens the window and makes its
    // GL context current with the GL functions loaded. Null with a message on failure.
    static std::unique_ptr<Window> create(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // ---- Frame ----------------------------------------------------------------------
    // Polls every pending event into `devices` (and notes close requests
    // here). Returns false once the window was asked to close. After a resize
    // the back buffer takes its new size at the next swap().
    bool pollEvents(DeviceTranslator& devices);
    void swap();
    bool closeRequested() const { return closeRequested_; }
    void requestClose() { closeRequested_ = true; }

    // ---- Size -----------------------------------------------------------------------
    Vec2 size() const;  // the drawable size in pixels
    int width() const { return static_cast<int>(size().x); }
    int height() const { return static_cast<int>(size().y); }
    void setSize(int width, int height);
    void setTitle(const std::string& title);
    bool setVsync(bool on);

    // ---- Cursor ---------------------------------------------------------------------
    void setCursorLock(CursorLock lock);
    CursorLock cursorLock() const { return lock_; }
    void setCursorVisible(bool visible);
    // A cursor picture from RGBA pixels (top row first) with its hot spot;
    // false with a message when the pixels do not match the size.
    bool setCursorImage(int width, int height, std::span<const std::uint8_t> rgba, int hotX, int hotY,
                        std::string* error);
    void resetCursorImage();

    SDL_Window* handle() const { return window_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
    CursorLock lock_ = CursorLock::None;
    bool closeRequested_ = false;
};

}  // namespace Halvenmark::Fennick::Platform
