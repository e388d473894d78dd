/*
 * Puts a window, its renderer, two baked fonts and a sound output behind one session object, so
 * that callers handle plain records and ids. Everything lives in a single State that open() fills
 * step by step and hands to the session only once the window and renderer exist. Per frame, poll()
 * copies translated input out, the caller fills frame() using resources(), render() draws it and
 * present() swaps the buffers. applyCursor() remembers what it last sent and forwards only
 * changes. Sound is optional and is opened and closed separately from the rest.
 */
#include "window_session.hpp"

#include "platform/audio/audio_output.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/render_scene/scene_frame.hpp"
#include "platform/text/font.hpp"

#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string_view>
#include <vector>
#endif

namespace Halvenmark::Fennick::App {
namespace {

// Uploads for the scene's assets.
class GlResources : public P::RenderResources {
public:
    // Keeps only a reference, so the renderer must outlive this object; State declares it after
    // the renderer for that reason.
    explicit GlResources(P::Renderer& renderer) : renderer_(renderer) {}
    P::MeshId createMesh(const P::MeshData& mesh) override { return renderer_.createMesh(mesh); }
    P::TextureId createTexture(const P::Image& image) override { return renderer_.createTexture(image); }
    P::TextureId createRenderTexture(int width, int height, int depthBits) override {
        // A render texture that cannot be created comes back as id 0, with no message.
        return renderer_.createRenderTexture(width, height, depthBits, nullptr).value_or(0);
    }
    P::TextureId particleTexture() override { return renderer_.softParticleTexture(); }

private:
    P::Renderer& renderer_;
};

#if defined(__SANITIZE_ADDRESS__)
// The GL driver and its helpers keep a few allocations for the life of the
// process. Kept loaded until exit, they can be named by the leak checker (and
// left out of its report, see window_play.cpp).
void keepDriversLoaded() {
    std::vector<std::string> names;
    // The callback only copies names; the libraries are reopened after the walk over the loaded
    // objects has ended.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            for (std::string_view part : {"_dri", "GLX", "gallium", "LLVM", "libdrm"})
                if (name.find(part) != std::string_view::npos) {
                    static_cast<std::vector<std::string>*>(out)->emplace_back(name);
                    // One matching part is enough, so a name holding both "GLX" and "gallium" is
                    // listed once.
                    break;
                }
            // Zero continues the walk; any other value would end it at this library.
            return 0;
        },
        &names);
    // RTLD_NOLOAD loads nothing new: it finds the copy already in the process, and RTLD_NODELETE
    // pins that copy until exit.
    for (const std::string& n : names) dlopen(n.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

// 1 gives Locked and 2 Confined; 0 and any other number leave the cursor free.
P::CursorLock lockOf(int lock) {
    return lock == 1 ? P::CursorLock::Locked : lock == 2 ? P::CursorLock::Confined : P::CursorLock::None;
}

}  // namespace

std::string_view gamepadAxisLabel(int index) { return P::gamepadAxisName(index); }

// Members go in reverse: the sound device first, the window last.
struct WindowSession::State {
    std::unique_ptr<P::Window> window;
    std::unique_ptr<P::Renderer> renderer;
    P::DeviceTranslator devices;
    std::optional<P::FontAtlas> overlayAtlas, interfaceAtlas;
    P::TextureId overlayTexture = 0, interfaceTexture = 0;
    P::RenderFrame frame;
    std::unique_ptr<GlResources> resources;
    std::unique_ptr<P::AudioOutput> audio;
    // -1 equals no lock or visibility a request carries, so the first applyCursor() sends both to
    // the window.
    int lock = -1;
    int visible = -1;
};

WindowSession::WindowSession(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because destroying the unique_ptr needs the complete State, which the header only
// declares.
WindowSession::~WindowSession() = default;

std::unique_ptr<WindowSession> WindowSession::open(const std::string& title, int width, int height,
                                                   const std::string& assetsRoot, bool touchFromMouse,
                                                   std::string* error) {
    auto s = std::make_unique<State>();
    P::WindowOptions options;
    options.title = title;
    options.width = width;
    options.height = height;
    s->window = P::Window::create(options, error);
    if (!s->window) return nullptr;
    s->renderer = P::Renderer::create(error);
    // Returning early destroys the State, and the window already opened goes with it.
    if (!s->renderer) return nullptr;
#if defined(__SANITIZE_ADDRESS__)
    // Has to follow the renderer's creation, since only libraries loaded by then are found.
    keepDriversLoaded();
#endif
    s->resources = std::make_unique<GlResources>(*s->renderer);
    s->devices.setScreenSize(s->window->size());
    s->devices.setMouseTouchEmulation(touchFromMouse);
    // Without a font only text is missing; the game still plays.
    std::string fontError;
    if (auto font = P::Font::load(P::defaultFontPath(assetsRoot), &fontError)) {
        s->overlayAtlas = font->bake(15, &fontError);
        s->interfaceAtlas = font->bake(32, &fontError);
    }
    // Without an atlas the texture id stays 0 and the matching font getter returns null.
    if (s->overlayAtlas) s->overlayTexture = s->renderer->createFontTexture(*s->overlayAtlas);
    if (s->interfaceAtlas) s->interfaceTexture = s->renderer->createFontTexture(*s->interfaceAtlas);
    return std::unique_ptr<WindowSession>(new WindowSession(std::move(s)));
}

bool WindowSession::poll(DeviceFrame& out) {
    const bool open = state_->window->pollEvents(state_->devices);
    const P::DeviceInput& in = state_->devices.input();
    // Copies every code including 0, which feedDevices() skips.
    for (int i = 0; i < P::kKeyCodeCount; ++i) {
        out.held[static_cast<std::size_t>(i)] = in.held[static_cast<std::size_t>(i)];
        out.pressed[static_cast<std::size_t>(i)] = in.pressed[static_cast<std::size_t>(i)];
        out.released[static_cast<std::size_t>(i)] = in.released[static_cast<std::size_t>(i)];
    }
    out.mousePosition = in.mousePosition;
    out.mouseDelta = in.mouseDelta;
    out.wheel = in.wheel;
    out.gamepadAxes.assign(in.gamepadAxes.begin(), in.gamepadAxes.end());
    // The caller may pass the same record again, so last frame's touches are dropped first.
    out.touches.clear();
    for (const P::TouchPoint& t : in.touches)
        out.touches.push_back({t.fingerId, t.position, t.movement, static_cast<int>(t.phase)});
    out.screenSize = state_->window->size();
    // A quit request and a closed window both set this, while the return value reports only the
    // window.
    out.quit = in.quitRequested || !open;
    return open;
}

void WindowSession::applyCursor(const CursorRequest& cursor, bool pictureChanged) {
    if (cursor.lock != state_->lock) {
        state_->window->setCursorLock(lockOf(cursor.lock));
        state_->lock = cursor.lock;
    }
    if (static_cast<int>(cursor.visible) != state_->visible) {
        state_->window->setCursorVisible(cursor.visible);
        state_->visible = cursor.visible;
    }
    if (!pictureChanged) return;
    // A zero width skips straight to the system cursor, and a picture the window refuses ends
    // there too. The hot spot loses its fraction: 7.9 becomes 7.
    if (cursor.width > 0 &&
        state_->window->setCursorImage(cursor.width, cursor.height, cursor.rgba, static_cast<int>(cursor.hotSpot.x),
                                       static_cast<int>(cursor.hotSpot.y), nullptr))
        return;
    state_->window->resetCursorImage();
}

P::RenderFrame& WindowSession::frame() { return state_->frame; }
P::RenderResources& WindowSession::resources() { return *state_->resources; }
const P::FontAtlas* WindowSession::overlayFont() const {
    // The pointer leads into State, so it is valid only while the session lives.
    return state_->overlayAtlas ? &*state_->overlayAtlas : nullptr;
}
P::TextureId WindowSession::overlayFontTexture() const { return state_->overlayTexture; }
const P::FontAtlas* WindowSession::interfaceFont() const {
    return state_->interfaceAtlas ? &*state_->interfaceAtlas : nullptr;
}
P::TextureId WindowSession::interfaceFontTexture() const { return state_->interfaceTexture; }
P::Vec2 WindowSession::size() const { return state_->window->size(); }

double WindowSession::render() {
    return state_->renderer->render(state_->frame, state_->window->size()).cpuMilliseconds;
}

void WindowSession::finish() { state_->renderer->finish(); }

bool WindowSession::screenshot(const std::string& path, std::string* error) {
    return state_->renderer->screenshot(path, error);
}

void WindowSession::present() { state_->window->swap(); }

bool WindowSession::openAudio(P::Mixer& mixer, std::string* error) {
    // The output keeps pulling from the mixer, so closeAudio() must run before the mixer's owner
    // goes. runWindow() needs this call because its window outlives the runtime. On failure the
    // pointer is null and an earlier output is closed as well.
    state_->audio = P::AudioOutput::open(mixer, error);
    return state_->audio != nullptr;
}

void WindowSession::closeAudio() { state_->audio.reset(); }

}  // namespace Halvenmark::Fennick::App
