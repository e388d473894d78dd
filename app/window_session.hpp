#pragma once
// The device side of `fennick play`: the SDL window with its OpenGL
// renderer, the device translation, the font of the debug overlay and the
// sound device. The engine meets the device layer only through the plain
// records below (window_session.cpp sees the devices, window_play.cpp the
// engine), so neither side's headers leak into the other.

#include "platform/input_codes.hpp"
#include "platform/math.hpp"
#include "platform/render/render_ids.hpp"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {
struct RenderFrame;
class RenderResources;
class FontAtlas;
class Mixer;
}  // namespace Halvenmark::Fennick::Platform

namespace Halvenmark::Fennick::App {

namespace P = Halvenmark::Fennick::Platform;

// One frame of devices (window pixels, origin bottom-left, y up).
struct DeviceFrame {
    std::bitset<P::kKeyCodeCount> held, pressed, released;
    P::Vec2 mousePosition{0};
    P::Vec2 mouseDelta{0};  // pixels this frame
    P::Vec2 wheel{0};       // notches
    std::vector<float> gamepadAxes;  // by index, see render/device_input.hpp
    struct Touch {
        int fingerId = 0;
        P::Vec2 position{0};
        P::Vec2 movement{0};
        int phase = 0;  // Began, Moved, Stationary, Ended, Canceled
    };
    std::vector<Touch> touches;
    P::Vec2 screenSize{0};
    bool quit = false;
};

// "Gamepad Horizontal", "Gamepad Vertical", "Gamepad 3rd axis" ... by index.
std::string_view gamepadAxisLabel(int index);

// The cursor the game asks for.
struct CursorRequest {
    bool visible = true;
    int lock = 0;  // 0 free, 1 locked (hidden, relative motion), 2 confined to the window
    // A picture: RGBA rows top first; empty for the system cursor.
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    P::Vec2 hotSpot{0};
};

class WindowSession {
public:
    // Opens the window and renderer and bakes the fonts (from `assetsRoot`).
    // Null with a message when there is no display or no GL 3.3.
    static std::unique_ptr<WindowSession> open(const std::string& title, int width, int height,
                                               const std::string& assetsRoot, bool touchFromMouse, std::string* error);
    ~WindowSession();

    // Polls this frame's events; false once the window closes.
    bool poll(DeviceFrame& out);
    void applyCursor(const CursorRequest& cursor, bool pictureChanged);

    P::RenderFrame& frame();
    P::RenderResources& resources();
    // The debug overlay's small font and the interface's larger one.
    const P::FontAtlas* overlayFont() const;
    P::TextureId overlayFontTexture() const;
    const P::FontAtlas* interfaceFont() const;
    P::TextureId interfaceFontTexture() const;
    P::Vec2 size() const;

    // Draws the frame; the milliseconds spent in the renderer's own calls.
    double render();
    // Waits until the GPU (or the software driver) has drawn everything.
    void finish();
    // The back buffer as PNG (after render(), before present()).
    bool screenshot(const std::string& path, std::string* error);
    void present();

    // Plays `mixer` through the sound device until the session closes.
    bool openAudio(P::Mixer& mixer, std::string* error);
    void closeAudio();

    struct State;

private:
    explicit WindowSession(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace Halvenmark::Fennick::App
