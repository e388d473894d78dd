// Engine core costs: per-frame dispatch, routine resumes, template copies,
// loading the demo level.

#include "platform/engine.hpp"
#include "platform/registration.hpp"

#include <benchmark/benchmark.h>

using namespace Halvenmark::Fennick::Platform;

namespace {

class Ticker : public Component {
public:
    int ticks = 0;
    float value = 0;
    Ref<SceneObject> link;
    FENNICK_FIELDS(ticks, value, link)
    void onFrame() override { ++ticks; }
};

class Idle : public Component {
public:
    Routine loop() {
        while (true) co_await NextFrame{};
    }
};

}  // namespace

FENNICK_COMPONENT(Ticker)
FENNICK_COMPONENT(Idle)

// Phase 2 alone over N components (per item = per component).
static void BM_FrameDispatch(benchmark::State& state) {
    Runtime runtime{RuntimeOptions{}};
    Scene& scene = runtime.newEmptyScene();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) scene.createObject("t")->addComponent<Ticker>();
    runtime.frame(1.0f / 60);  // starts
    for (auto _ : state) scene.framePhase();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameDispatch)->Arg(10000);

// Routines that wait one frame, resumed each frame (per item = per resume).
static void BM_RoutineResume(benchmark::State& state) {
    Runtime runtime{RuntimeOptions{}};
    Scene& scene = runtime.newEmptyScene();
    const int n = static_cast<int>(state.range(0));
    auto* idle = scene.createObject("r")->addComponent<Idle>();
    for (int i = 0; i < n; ++i) idle->startRoutine("loop", idle->loop());
    for (auto _ : state) {
        ++runtime.time().frameCount;
        scene.routinePhase();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RoutineResume)->Arg(1000);

// Copying a 50-object template (two components each, a reference per component) into a live scene.
static void BM_TemplateCopy(benchmark::State& state) {
    Runtime runtime{RuntimeOptions{}};
    Scene& store = runtime.assets().templateStore();
    SceneObject* root = store.newDetachedObject("root");
    std::vector<SceneObject*> all{root};
    for (int i = 1; i < 50; ++i) {
        SceneObject* o = store.newDetachedObject("part");
        o->transform().setParent(&all[static_cast<std::size_t>(i / 3)]->transform(), false);
        all.push_back(o);
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i]->addComponent<Ticker>()->link = all[(i + 7) % all.size()];
        all[i]->addComponent<Idle>();
    }
    store.attach({root});
    Scene& scene = runtime.newEmptyScene();
    for (auto _ : state) {
        SceneObject* copy = scene.instantiate(*root);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        scene.destroyImmediate(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TemplateCopy)->Unit(benchmark::kMicrosecond);

// Loading the demo level, templates cached after the first load.
static void BM_LoadDemoLevel(benchmark::State& state) {
    RuntimeOptions o;
    o.assetsRoot = std::string(FENNICK_SOURCE_DIR) + "/assets";
    Runtime runtime(o);
    for (auto _ : state) {
        auto err = runtime.loadLevel("levels/demo.json");
        if (err) state.SkipWithError(err->format().c_str());
    }
}
BENCHMARK(BM_LoadDemoLevel)->Unit(benchmark::kMicrosecond);
