/*
 * Opens an SDL window with a current OpenGL context and handles its events, size, swap interval
 * and cursor. create() goes up in a fixed order: subsystems, context attributes, window, context,
 * GL functions. The destructor takes down whatever was reached, so once the window exists a
 * failing step can simply return. A live window_ stands for one reference on the SDL subsystems,
 * released together with it.
 */
#include "platform/render/window.hpp"

#include "platform/render/gl_api.hpp"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace Halvenmark::Fennick::Platform {
namespace {
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;
}

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string* error) {
    const auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
        if (error) *error = "window: " + what + ": " + SDL_GetError();
        return nullptr;
    };
    if (options.width <= 0 || options.height <= 0) {
        if (error) *error = "window: size " + std::to_string(options.width) + " x " + std::to_string(options.height) + " is not positive";
        return nullptr;
    }
    // Without a display SDL would fall back to its off-screen driver: a window
    // nobody sees. That counts as no display unless SDL_VIDEODRIVER names a driver.
    const char* driverWanted = std::getenv("SDL_VIDEODRIVER");
    const bool chosen = driverWanted && *driverWanted;
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!chosen && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        if (error) *error = "no display: $DISPLAY and $WAYLAND_DISPLAY are not set";
        return nullptr;
    }
    if (SDL_InitSubSystem(kSubsystems) != 0) return fail("cannot start SDL video");
    // The variables checked above may name a display that cannot be reached, so the driver that
    // really started is checked as well.
    if (const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        !chosen && (driver == "offscreen" || driver == "dummy")) {
        SDL_QuitSubSystem(kSubsystems);
        if (error) *error = "no display: only SDL's " + driver + " video driver started";
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());

    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags);
    if (!w->window_) {
        // window_ is null here, so the destructor will not release the subsystems; it has to
        // happen by hand.
        SDL_QuitSubSystem(kSubsystems);
        return fail("cannot create the window");
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) return fail("cannot create an OpenGL 3.3 core context");
    if (SDL_GL_MakeCurrent(w->window_, w->context_) != 0) return fail("cannot make the GL context current");
    std::string glError;
    // Comes after the context is current, since on some platforms GL function lookup depends on
    // the current context.
    if (!gl::loadGl(&glError)) {
        if (error) *error = "window: " + glError;
        return nullptr;
    }
    // The result is ignored on purpose of the flow here: a driver that refuses vsync does not make
    // create() fail.
    w->setVsync(options.vsync);
    return w;
}

// The context is deleted while its window still exists. SDL counts subsystem references, so
// quitting here leaves them running for other users that started them.
Window::~Window() {
    if (cursor_) SDL_FreeCursor(cursor_);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(kSubsystems);
    }
}

// The screen size is refreshed first, so events are translated against the current drawable size.
// A close request sticks: nothing in this class clears it, so later calls keep returning false.
bool Window::pollEvents(DeviceTranslator& devices) {
    devices.setScreenSize(size());
    devices.poll([&](const SDL_Event& e) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
            closeRequested_ = true;
    });
    return !closeRequested_;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

Vec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Sizes below 1 are raised to 1: (0, -5) asks for 1 x 1.
void Window::setSize(int width, int height) { SDL_SetWindowSize(window_, std::max(width, 1), std::max(height, 1)); }

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

bool Window::setVsync(bool on) {
    if (!on) return SDL_GL_SetSwapInterval(0) == 0;
    // Adaptive vsync where the driver has it, else plain.
    return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
}

// Locked switches to relative motion, which hides the cursor and reports movement only. Any other
// value except None just confines the cursor to the window, and None frees it.
void Window::setCursorLock(CursorLock lock) {
    lock_ = lock;
    SDL_SetRelativeMouseMode(lock == CursorLock::Locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(window_, lock == CursorLock::None ? SDL_FALSE : SDL_TRUE);
}

void Window::setCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

bool Window::setCursorImage(int width, int height, std::span<const std::uint8_t> rgba, int hotX, int hotY,
                            std::string* error) {
    // Widening before the multiplication keeps large sizes from overflowing int. A 32 x 32 picture
    // needs exactly 4096 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        if (error) *error = "cursor: " + std::to_string(rgba.size()) + " bytes do not make a " + std::to_string(width) +
                            " x " + std::to_string(height) + " RGBA picture";
        return false;
    }
    // The surface borrows the pixels instead of copying them, so rgba must stay alive until
    // SDL_FreeSurface(). RGBA32 means the bytes run R, G, B, A on either endianness, with rows
    // packed at width * 4.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        if (error) *error = std::string("cursor: ") + SDL_GetError();
        return false;
    }
    // The hot spot is held inside the picture, as SDL refuses one outside: hotX 40 on a 32 wide
    // picture becomes 31. The cursor keeps its own copy of the pixels, so the surface can go right
    // after.
    SDL_Cursor* cursor =
        SDL_CreateColorCursor(surface, std::clamp(hotX, 0, width - 1), std::clamp(hotY, 0, height - 1));
    SDL_FreeSurface(surface);
    if (!cursor) {
        if (error) *error = std::string("cursor: ") + SDL_GetError();
        return false;
    }
    // The new cursor is put in place before the old one is freed, so the active cursor is not a
    // freed one. Failures above return earlier and leave the old cursor as it was.
    SDL_SetCursor(cursor);
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = cursor;
    return true;
}

// The default cursor belongs to SDL, so it is not stored in cursor_, where it would be freed
// later. With no picture set this only selects the default again.
void Window::resetCursorImage() {
    SDL_SetCursor(SDL_GetDefaultCursor());
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = nullptr;
}

}  // namespace Halvenmark::Fennick::Platform
