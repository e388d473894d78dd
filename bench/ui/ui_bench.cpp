// Interface costs per frame on the demo interface (about 130 elements, every
// panel built in): the layout pass with transitions, one pointer ray cast,
// the event system's frame with two touches, and building the draw list.

#include "platform/engine.hpp"
#include "platform/text/font.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/interface_draw.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace Halvenmark::Fennick::Platform;

namespace {

struct DemoInterface {
    Runtime runtime;
    Scene* scene = nullptr;

    DemoInterface() : runtime(options()) {
        scene = &runtime.newEmptyScene("bench");
        LoadError error;
        SceneObject* root = runtime.assets().loadTemplate("ui/interface.json", error);
        if (!root) {
            std::fprintf(stderr, "%s\n", error.format().c_str());
            std::abort();
        }
        SceneObject* copy = scene->instantiate(*root);
        // Every panel shown, so the passes see the whole tree.
        std::vector<Transform*> stack{&copy->transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->object().setActive(true);
            for (Transform* c : t->children()) stack.push_back(c);
        }
        runtime.frame(1.0f / 60);
    }
    static RuntimeOptions options() {
        RuntimeOptions o;
        o.assetsRoot = std::string(FENNICK_SOURCE_DIR) + "/assets";
        return o;
    }
};

}  // namespace

static void BM_LayoutAndTransitions(benchmark::State& state) {
    DemoInterface ui;
    for (auto _ : state) updateInterface(*ui.scene);
}
BENCHMARK(BM_LayoutAndTransitions);

static void BM_PointerRaycast(benchmark::State& state) {
    DemoInterface ui;
    // An empty spot in the lower left: every canvas element is tested.
    for (auto _ : state) benchmark::DoNotOptimize(topmostInterfaceHit(*ui.scene, {400, 300}));
}
BENCHMARK(BM_PointerRaycast);

static void BM_EventSystemFrame(benchmark::State& state) {
    DemoInterface ui;
    auto* events = ui.scene->findObjectOfType<EventSystem>();
    InputState& in = ui.runtime.input();
    for (auto _ : state) {
        in.beginFrame();
        in.addTouch({0, {200, 170}, {0, 0}, TouchPhase::Stationary});
        in.addTouch({1, {1140, 150}, {0, 0}, TouchPhase::Stationary});
        events->onFrame();
    }
}
BENCHMARK(BM_EventSystemFrame);

static void BM_DrawList(benchmark::State& state) {
    DemoInterface ui;
    std::string error;
    auto font = Font::load(defaultFontPath(std::string(FENNICK_SOURCE_DIR) + "/assets"), &error);
    auto atlas = font ? font->bake(32, &error) : std::nullopt;
    InterfaceDrawResources res;
    res.font = atlas ? &*atlas : nullptr;
    res.fontTexture = 1;
    res.texture = [](const Texture&) { return 2u; };
    UiDrawList list;
    for (auto _ : state) {
        list.clear();
        buildInterfaceDrawList(*ui.scene, res, list);
        benchmark::DoNotOptimize(list.quads().data());
    }
    state.counters["quads"] = static_cast<double>(list.quads().size());
}
BENCHMARK(BM_DrawList);
