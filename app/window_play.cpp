// `fennick play`: the level in a window, on the same runtime as the headless
// runner. Each frame: devices (and an input script) into the input state, one
// frame of the game with the real frame time (at most 1/20 s), the scene into
// the frame description, drawing, then the cursor the game asked for. Sound
// plays through the audio device. F3 shows or hides the debug overlay. The
// trace is the runner's; a recording replays with `run --input` to it.

#include "runner.hpp"
#include "window_session.hpp"

#include "platform/audio_scene/sound.hpp"
#include "platform/basic_assets.hpp"
#include "platform/input_merge.hpp"
#include "platform/input_script.hpp"
#include "platform/render/debug_overlay.hpp"
#include "platform/render_scene/scene_frame.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
// Mesa, X11, D-Bus and SDL keep a few allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX_mesa\nleak:libgallium\nleak:_dri.so\nleak:libX11\nleak:libLLVM\nleak:libdbus\n"
           "leak:libSDL2\n";
}
#endif

namespace Halvenmark::Fennick::App {
namespace {

// "Mouse X" / "Mouse Y" are the mouse movement in units of this many pixels.
constexpr float kMousePixelsPerUnit = 10.0f;
constexpr float kLongestFrame = 1.0f / 20.0f;

void feedKey(P::InputState& input, P::KeyCode code, bool held, bool pressed, bool released) {
    // Edges that happened inside the frame survive: a tap is a press and a release.
    if (pressed && !held) {
        input.setKey(code, true);
        input.setKey(code, false);
    } else if (released && held) {
        input.setKey(code, false);
        input.setKey(code, true);
    } else {
        input.setKey(code, held);
    }
}

void feedDevices(const DeviceFrame& d, P::InputState& input, bool mobile) {
    for (int i = 1; i < P::kKeyCodeCount; ++i) {
        const auto b = static_cast<std::size_t>(i);
        feedKey(input, static_cast<P::KeyCode>(i), d.held[b], d.pressed[b], d.released[b]);
    }
    input.setMousePosition(d.mousePosition);
    input.setAxis("Mouse X", d.mouseDelta.x / kMousePixelsPerUnit);
    input.setAxis("Mouse Y", d.mouseDelta.y / kMousePixelsPerUnit);
    input.setScrollDelta(d.wheel);
    for (std::size_t i = 0; i < d.gamepadAxes.size(); ++i)
        input.setAxis(std::string(gamepadAxisLabel(static_cast<int>(i))), d.gamepadAxes[i]);
    for (const DeviceFrame::Touch& t : d.touches) {
        P::Touch touch;
        touch.fingerId = t.fingerId;
        touch.position = t.position;
        touch.deltaPosition = t.movement;
        touch.phase = static_cast<P::TouchPhase>(std::clamp(t.phase, 0, 4));
        input.addTouch(touch);
    }
    input.touchSupported = mobile || !d.touches.empty() || input.touchSupported;
    input.setScreenSize(static_cast<int>(d.screenSize.x), static_cast<int>(d.screenSize.y));
}

// The cursor the input state asks for; a new picture is loaded from the assets.
class CursorFollower {
public:
    void apply(P::Runtime& runtime, WindowSession& window) {
        const P::InputState& input = runtime.input();
        request_.visible = input.cursorVisible;
        request_.lock = input.cursorLock == P::CursorLock::Locked ? 1 : input.cursorLock == P::CursorLock::Confined ? 2 : 0;
        const bool changed = input.cursorPicture != picture_ || input.cursorHotSpot != request_.hotSpot;
        if (changed) load(runtime, input.cursorPicture, input.cursorHotSpot);
        window.applyCursor(request_, changed);
    }

private:
    void load(P::Runtime& runtime, const std::string& path, P::Vec2 hotSpot) {
        picture_ = path;
        request_.hotSpot = hotSpot;
        request_.width = request_.height = 0;
        request_.rgba.clear();
        if (path.empty()) return;
        P::LoadError error;
        const P::Texture* t = runtime.assets().load<P::Texture>(path, error);
        if (!t || t->pixels().empty()) {
            runtime.log().warning("Cursor picture: " + (t ? path + ": the texture keeps no pixels" : error.format()));
            return;
        }
        // The texture keeps its rows bottom first; the cursor wants them top first.
        const std::size_t row = static_cast<std::size_t>(t->width()) * 4;
        request_.rgba.resize(row * static_cast<std::size_t>(t->height()));
        for (int y = 0; y < t->height(); ++y)
            std::copy_n(t->pixels().data() + static_cast<std::size_t>(t->height() - 1 - y) * row, row,
                        request_.rgba.data() + static_cast<std::size_t>(y) * row);
        request_.width = t->width();
        request_.height = t->height();
    }

    CursorRequest request_;
    std::string picture_;
};

}  // namespace

int runWindow(const Options& o) {
    std::string error;
    std::unique_ptr<WindowSession> window =
        WindowSession::open("Fennick - " + o.level, o.width, o.height, o.assets.string(), o.mobile, &error);
    if (!window) {
        std::cerr << "fennick: no window (" << error << "); running the level headless\n";
        if (!o.screenshot.empty()) std::cerr << "fennick: no screenshot without a window\n";
        if (!o.record.empty()) std::cerr << "fennick: no recording without a window\n";
        Options headless = o;
        headless.command = "run";
        return runHeadless(headless);
    }

    Session session(o);
    if (!session.ready()) return session.status();
    P::Runtime& runtime = session.runtime();
    // The sound device pulls from the runtime's mixer; it stops before the runtime goes.
    struct AudioStop {
        WindowSession& window;
        ~AudioStop() { window.closeAudio(); }
    } audioStop{*window};
    P::AudioEngine& audio = P::AudioEngine::of(runtime);
    if (window->openAudio(audio.mixer(), &error)) audio.setDeviceDriven(true);
    else std::cerr << "fennick: no sound device (" << error << "); playing without sound\n";

    runtime.input().setScreenSize(static_cast<int>(window->size().x), static_cast<int>(window->size().y));
    if (!session.loadLevel()) return session.status();

    P::SceneFrameBuilder builder(window->resources());
    P::DebugOverlay overlay;
    CursorFollower cursor;
    P::InputMerge merge;
    P::InputScript* script = session.script();
    std::optional<P::InputRecorder> recorder;
    if (!o.record.empty()) {
        // Found out now, not after the game.
        if (!std::ofstream(o.record, std::ios::app)) {
            std::cerr << "fennick: --record: cannot write \"" << o.record << "\"\n";
            return 2;
        }
        recorder.emplace();
    }
    // With a screenshot to take, the run ends after --frames (default 600).
    const bool limited = o.framesGiven || !o.screenshot.empty();
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    long frames = 0;
    bool shot = false;
    for (; !limited || frames < o.frames; ++frames) {
        DeviceFrame devices;
        if (!window->poll(devices) || devices.quit) break;
        const std::int64_t frame = runtime.time().frameCount + 1;
        merge.beginFrame();
        feedDevices(devices, merge.devices(), o.mobile);
        if (script) script->apply(frame, merge.script());
        runtime.input().beginFrame();
        merge.merge(runtime.input());
        if (runtime.input().getKeyDown(P::KeyCode::F3)) overlay.toggle();

        const Clock::time_point now = Clock::now();
        const float elapsed = frames == 0 ? o.dt : std::chrono::duration<float>(now - last).count();
        last = now;
        overlay.recordFrameTime(elapsed);
        // With --dt the frames keep the runner's times (and a script's own), so
        // frame N of a script shows what `run` reaches at frame N.
        const float dt = o.dtGiven ? (script ? script->frameTime(frame).value_or(o.dt) : o.dt)
                                   : std::clamp(elapsed, 0.0f, kLongestFrame);
        if (recorder) recorder->record(frame, dt, runtime.input());
        runtime.frame(dt);
        session.traceFrame();
        if (!runtime.scene()) break;

        P::FrameSettings settings;
        settings.screenSize = window->size();
        settings.overlay = &overlay;
        settings.font = window->overlayFont();
        settings.fontTexture = window->overlayFontTexture();
        settings.interfaceFont = window->interfaceFont();
        settings.interfaceFontTexture = window->interfaceFontTexture();
        builder.build(*runtime.scene(), window->frame(), settings);
        window->render();
        if (!o.screenshot.empty() && frames + 1 == o.frames) {
            if (!window->screenshot(o.screenshot, &error)) {
                std::cerr << "fennick: --screenshot: " << error << '\n';
                return 2;
            }
            shot = true;
        }
        window->present();
        cursor.apply(runtime, *window);
        if (runtime.app().quitRequested()) {
            ++frames;
            break;
        }
    }
    int status = session.finish(frames);
    if (shot) std::cout << "screenshot: " << o.screenshot << '\n';
    if (recorder) {
        if (!recorder->save(o.record, error)) {
            std::cerr << "fennick: --record: " << error << '\n';
            return 2;
        }
        std::cout << "recording: " << o.record << '\n';
    }
    return status;
}

}  // namespace Halvenmark::Fennick::App
