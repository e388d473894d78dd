// Frame time of a scene of a few hundred mesh draws plus an interface draw
// list, under Xvfb and Mesa's software renderer. Each frame is split into
//   submit_ms: building and submitting the frame (Renderer::render); with a
//              software driver this includes its vertex processing,
//   build_ms:  the part of submit_ms spent in the renderer's own code before
//              any GL call (gathering, culling, sorting, streaming geometry),
//   gpu_ms:    waiting for the driver to finish drawing it (glFinish),
//   swap_ms:   presenting it (buffer swap to the X server).

#include "platform/render/renderer.hpp"
#include "platform/render/virtual_display.hpp"
#include "platform/render/window.hpp"
#include "platform/text/text_layout.hpp"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <chrono>
#include <cstdio>

namespace Halvenmark::Fennick::Platform {
namespace {

struct Context {
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::optional<FontAtlas> atlas;
    TextureId font = 0;
    std::string error;

    static Context& get() {
        static Context c;
        return c;
    }

private:
    Context() {
        display = VirtualDisplay::ensure(&error);
        if (!display) return;
        window = Window::create({"render bench", 1280, 720, false, true, false}, &error);
        if (!window) return;
        renderer = Renderer::create(&error);
        if (!renderer) return;
        auto f = Font::load(defaultFontPath(std::string(FENNICK_SOURCE_DIR) + "/assets"), &error);
        if (f) atlas = f->bake(18, &error);
        if (atlas) font = renderer->createFontTexture(*atlas);
    }
};

// A field of built-in meshes in front of the camera, a ground plane and a
// heads-up display: panels, a round minimap, icons and a few text labels.
RenderFrame buildScene(int meshCount, bool shadows, const FontAtlas& atlas, TextureId font, const Vec2& screen) {
    RenderFrame f;
    RenderCamera cam;
    cam.position = {0, 6, -14};
    cam.rotation = fromEuler(20, 0, 0);
    f.cameras.push_back(cam);
    f.light.shadows = shadows;
    MeshDraw ground;
    ground.mesh = meshId(BuiltinMesh::Plane);
    ground.world = glm::scale(Mat4(1), Vec3(6));
    ground.material.color = {0.3f, 0.55f, 0.3f, 1};
    f.meshes.push_back(ground);
    const BuiltinMesh kinds[] = {BuiltinMesh::Box, BuiltinMesh::Sphere, BuiltinMesh::Capsule, BuiltinMesh::Cylinder};
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(meshCount))));
    for (int i = 0; i < meshCount; ++i) {
        MeshDraw d;
        d.mesh = meshId(kinds[i % 4]);
        const float x = static_cast<float>(i % side) - side * 0.5f, z = static_cast<float>(i / side);
        d.world = glm::translate(Mat4(1), Vec3(x * 1.5f, 0.5f, z * 1.5f)) * glm::scale(Mat4(1), Vec3(0.6f));
        d.material.color = {0.4f + 0.1f * static_cast<float>(i % 5), 0.3f, 0.5f, 1};
        f.meshes.push_back(d);
    }
    UiDrawList& ui = f.ui;
    for (int i = 0; i < 15; ++i) ui.addRect({20.0f + 70.0f * static_cast<float>(i), 20, 60, 60}, Color(0, 0, 0, 0.5f));
    ui.addRect({20, screen.y - 60, 300, 40}, Color(0.1f, 0.1f, 0.1f, 0.7f));
    ui.addRect({24, screen.y - 56, 220, 32}, Color(0.8f, 0.1f, 0.1f, 1));
    ui.pushCircleMask({screen.x - 120, screen.y - 120}, 100);
    ui.addRotatedRect({screen.x - 120, screen.y - 120}, {260, 260}, 30, Color(0.3f, 0.4f, 0.3f, 1));
    for (int i = 0; i < 20; ++i)
        ui.addRect({screen.x - 200 + 8.0f * static_cast<float>(i), screen.y - 150, 6, 6}, Color::red());
    ui.popClip();
    TextStyle style;
    for (int i = 0; i < 6; ++i)
        ui.addText(layoutText(atlas, "Ammo <color=yellow>30</color> / 90  Health 100", style,
                              {400, 200.0f + 30.0f * static_cast<float>(i), 400, 30}),
                   font);
    return f;
}

void BM_Frame(benchmark::State& state) {
    Context& c = Context::get();
    if (!c.renderer || !c.atlas) {
        state.SkipWithError(("no window: " + c.error).c_str());
        return;
    }
    const Vec2 screen = c.window->size();
    const RenderFrame frame = buildScene(static_cast<int>(state.range(0)), state.range(1) != 0, *c.atlas, c.font, screen);
    // Warm up: the driver compiles shader variants on first use.
    c.renderer->render(frame, screen);
    c.renderer->finish();
    c.window->swap();
    using Clock = std::chrono::steady_clock;
    double submit = 0, gpu = 0, swap = 0, build = 0;
    RenderStats stats;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        stats = c.renderer->render(frame, screen);
        const auto t1 = Clock::now();
        c.renderer->finish();
        const auto t2 = Clock::now();
        c.window->swap();
        const auto t3 = Clock::now();
        submit += std::chrono::duration<double, std::milli>(t1 - t0).count();
        build += stats.buildMilliseconds;
        gpu += std::chrono::duration<double, std::milli>(t2 - t1).count();
        swap += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["submit_ms"] = benchmark::Counter(submit, avg);
    state.counters["build_ms"] = benchmark::Counter(build, avg);
    state.counters["gpu_ms"] = benchmark::Counter(gpu, avg);
    state.counters["swap_ms"] = benchmark::Counter(swap, avg);
    state.counters["draws"] = stats.drawCalls;
    state.counters["meshes"] = stats.meshesDrawn;
    state.counters["culled"] = stats.meshesCulled;
}
BENCHMARK(BM_Frame)
    ->ArgNames({"meshes", "shadows"})
    ->Args({200, 0})
    ->Args({400, 0})
    ->Args({400, 1})
    ->Args({800, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
