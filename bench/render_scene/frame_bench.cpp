// Frame time of the demo level in a window under Xvfb and Mesa's software
// renderer, split into its parts:
//   logic_ms: one frame of the game (Runtime::frame: physics, scripts,
//             animation, routines, sound),
//   fill_ms:  describing the scene in the frame (SceneFrameBuilder::build),
//   draw_ms:  drawing it until the driver is done (render + finish),
//   swap_ms:  presenting it.
// The shares (logic_share, fill_share, draw_share) are of the whole frame.
//
// Also the frame filling alone, headless, for scenes of many renderers.

#include "platform/render/render_frame.hpp"

#include "window_session.hpp"

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/render/virtual_display.hpp"
#include "platform/render_scene/particles.hpp"
#include "platform/render_scene/renderers.hpp"
#include "platform/render_scene/scene_frame.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace Halvenmark::Fennick::Platform {
namespace {

using App::WindowSession;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point& t) {
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - t).count();
    t = now;
    return ms;
}

void BM_DemoLevelFrame(benchmark::State& state) {
    std::string error;
    auto display = VirtualDisplay::ensure(&error);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string assets = std::string(FENNICK_SOURCE_DIR) + "/assets";
    std::unique_ptr<WindowSession> window =
        display ? WindowSession::open("frame bench", 1280, 720, assets, false, &error) : nullptr;
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    RuntimeOptions options;
    options.assetsRoot = assets;
    Runtime runtime(options);
    runtime.input().setScreenSize(1280, 720);
    if (auto err = runtime.loadLevel("levels/demo.json")) {
        state.SkipWithError(err->format().c_str());
        return;
    }
    SceneFrameBuilder builder(window->resources());
    FrameSettings settings;
    settings.screenSize = window->size();
    settings.interfaceFont = window->interfaceFont();
    settings.interfaceFontTexture = window->interfaceFontTexture();
    const auto frame = [&](double* parts) {
        Clock::time_point t = Clock::now();
        runtime.input().beginFrame();
        runtime.frame(1.0f / 60);
        runtime.log().takeFrame();
        parts[0] += msSince(t);
        builder.build(*runtime.scene(), window->frame(), settings);
        parts[1] += msSince(t);
        window->render();
        window->finish();
        parts[2] += msSince(t);
        window->present();
        parts[3] += msSince(t);
    };
    double warm[4] = {};
    for (int i = 0; i < 30; ++i) frame(warm);  // uploads, first spawns, shader warm-up

    double parts[4] = {};
    for (auto _ : state) frame(parts);
    const double n = static_cast<double>(state.iterations());
    const double total = parts[0] + parts[1] + parts[2] + parts[3];
    state.counters["logic_ms"] = parts[0] / n;
    state.counters["fill_ms"] = parts[1] / n;
    state.counters["draw_ms"] = parts[2] / n;
    state.counters["swap_ms"] = parts[3] / n;
    state.counters["logic_share"] = parts[0] / total;
    state.counters["fill_share"] = parts[1] / total;
    state.counters["draw_share"] = (parts[2] + parts[3]) / total;
    state.counters["meshes"] = static_cast<double>(runtime.scene()->findObjectsOfType<MeshRenderer>().size());
}
BENCHMARK(BM_DemoLevelFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Filling alone: a field of mesh renderers (a third of them with a material)
// and a few particle systems, headless.
void BM_FillFrame(benchmark::State& state) {
    Runtime runtime{RuntimeOptions{}};
    Scene& scene = runtime.newEmptyScene();
    scene.createObject("Camera")->addComponent<Camera>();
    scene.createObject("Sun")->addComponent<Light>();
    auto* material = runtime.assets().add("materials/crate.json", std::make_unique<Material>());
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        SceneObject* o = scene.createObject("Crate");
        o->transform().setPosition({static_cast<float>(i % 40), 0, static_cast<float>(i / 40)});
        auto* r = o->addComponent<MeshRenderer>();
        if (i % 3 == 0) r->material = material;
    }
    for (int i = 0; i < 4; ++i) scene.createObject("Smoke")->addComponent<ParticleSystem>()->emissionRate = 100;
    for (int i = 0; i < 120; ++i) runtime.frame(1.0f / 60);
    HeadlessResources resources;
    SceneFrameBuilder builder(resources);
    RenderFrame frame;
    for (auto _ : state) {
        builder.build(scene, frame);
        benchmark::DoNotOptimize(frame.meshes.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FillFrame)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
