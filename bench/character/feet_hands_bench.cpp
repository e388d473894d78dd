// Feet and hands on the world, per character, for 10, 100 and 1,000 armed
// demo soldiers standing on stairs:
//   - the foot probes of one physics step (two rays per character);
//   - the animation phase with the character's own inverse kinematics (foot
//     goals on the body layer, hand goals, elbow hints and finger poses on the
//     arms layer), to compare with the animation benchmark's fixed goals;
//   - the weapon's wall check and first-person sway of one frame;
// each with the heap allocations of a frame in steady state.

#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "session/game_manager.hpp"
#include "session/spawn_zone.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <benchmark/benchmark.h>

#include "support/counting_allocator.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;
using Halvenmark::Fennick::Testing::allocations;

constexpr float kDt = 1.0f / 60;
constexpr int kPerRow = 25;
constexpr float kSpacing = 2;
constexpr float kStep = 0.15f;

// `count` soldiers with rifles, each standing on the edge of a step with its
// left foot out over the floor below, in third or first person.
struct Stairs {
    std::unique_ptr<P::Runtime> runtime;
    P::Scene* scene = nullptr;
    std::vector<Controller*> soldiers;

    Stairs(int count, bool firstPerson) {
        P::RuntimeOptions options;
        options.assetsRoot = std::string(FENNICK_SOURCE_DIR) + "/assets";
        runtime = std::make_unique<P::Runtime>(options);
        P::AssetDatabase& assets = runtime->assets();
        P::LoadError error;
        auto* settings = assets.load<ProjectSettings>("settings/project.json", error);
        P::SceneObject* original = assets.loadTemplate("templates/soldier.json", error);
        P::SceneObject* rifle = assets.loadTemplate("templates/weapons/rifle.json", error);
        if (!settings || !original || !rifle) return;
        P::Scene& store = assets.templateStore();
        P::SceneObject* soldier = store.copyDetached(*original);
        store.attach({soldier});
        auto* inventory = soldier->getComponent<InventoryManager>();
        inventory->slots = {};
        WeaponsHelper::WeaponSlotInInventory entry;
        entry.weapon = rifle;
        inventory->slots[0].weaponSlotInInspector = {entry};
        if (firstPerson) {
            auto* c = soldier->getComponent<Controller>();
            c->CameraParameters.activeTP = c->CameraParameters.activeTD = false;
        }
        P::SceneObject* ui = store.newDetachedObject("Interface");
        ui->addComponent<UIManager>();
        store.attach({ui});

        scene = &runtime->newEmptyScene("stairs");
        auto block = [&](P::Vec3 at, P::Vec3 size) {
            P::SceneObject* o = scene->createObject("Step");
            o->transform().setPosition(at);
            o->addComponent<P::BoxCollider>()->setSize(size);
        };
        block({0, -0.5f, 0}, {400, 1, 400});
        // Each soldier stands on the edge of a block 0.15 high, its left foot out over the floor.
        auto at = [](int i) {
            return P::Vec3(kSpacing * static_cast<float>(i % kPerRow) - kSpacing * kPerRow / 2, kStep,
                           -kSpacing * static_cast<float>(i / kPerRow));
        };
        for (int i = 0; i < count; ++i) block(at(i) + P::Vec3(0.45f, -kStep / 2, 0), {1, kStep, 1});

        P::SceneObject* gmObject = scene->newDetachedObject("Game Manager");
        auto* gm = gmObject->addComponent<GameManager>();
        gm->projectSettings = settings;
        gm->UIManager = ui->getComponent<UIManager>();
        for (int i = 0; i < count; ++i) {
            P::SceneObject* zone = scene->createObject("Spawn");
            zone->transform().setPosition(at(i));
            zone->transform().setLocalScale({0, 1, 0});
            gm->Characters.push_back({soldier, zone->addComponent<SpawnZone>()});
        }
        scene->attach({gmObject});
        for (int f = 0; f < 240; ++f) frame();  // everyone has taken the rifle and stands still
        for (const auto& c : gm->controllers)
            if (c) soldiers.push_back(c.get());
    }
    bool ready(int count) const {
        return static_cast<int>(soldiers.size()) == count && soldiers[0]->WeaponManager &&
               soldiers[0]->WeaponManager->weaponInHand();
    }
    void frame() {
        runtime->frame(kDt);
        runtime->input().beginFrame();
    }
};

// Runs `work` once per iteration and reports the time per character and the
// heap allocations of one iteration.
void measure(benchmark::State& state, int count, const std::function<void()>& work) {
    for (int warm = 0; warm < 3; ++warm) work();
    long allocated = 0, frames = 0;
    for (auto _ : state) {
        const long before = allocations.load();
        work();
        allocated += allocations.load() - before;
        ++frames;
    }
    state.counters["per_character"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
}

void BM_FootProbes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Stairs stairs(count, false);
    if (!stairs.ready(count)) {
        state.SkipWithError("demo assets failed to load");
        return;
    }
    measure(state, count, [&] {
        for (Controller* c : stairs.soldiers) c->onPhysicsStep();
    });
    state.counters["feet_below"] = [&] {
        int raised = 0;
        for (Controller* c : stairs.soldiers) raised += c->IKVariables.LeftFootIKPosition.y < kStep / 2;
        return static_cast<double>(raised) / count;
    }();
}
BENCHMARK(BM_FootProbes)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The whole animation phase: clips, root motion, the feet and hands passes, the pose.
void BM_AnimationWithFeetAndHands(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Stairs stairs(count, false);
    if (!stairs.ready(count)) {
        state.SkipWithError("demo assets failed to load");
        return;
    }
    stairs.runtime->time().deltaTime = kDt;
    measure(state, count, [&] { stairs.scene->animationPhase(); });
}
BENCHMARK(BM_AnimationWithFeetAndHands)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The wall check and the first-person sway of every soldier's rifle while the look moves.
void BM_WallCheckAndSway(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Stairs stairs(count, true);
    if (!stairs.ready(count)) {
        state.SkipWithError("demo assets failed to load");
        return;
    }
    std::vector<WeaponController*> weapons;
    for (Controller* c : stairs.soldiers) weapons.push_back(c->WeaponManager->weaponInHand());
    stairs.runtime->time().deltaTime = kDt;
    float look = 0.5f;
    measure(state, count, [&] {
        look = -look;
        for (std::size_t i = 0; i < weapons.size(); ++i) {
            stairs.soldiers[i]->CameraController->mouseDelta = P::Vec2(look, look / 2);
            weapons[i]->canUseSmoothWeaponRotation = true;
            weapons[i]->CheckWall();
            WeaponsHelper::SmoothWeaponMovement(*weapons[i]);
        }
    });
    int swaying = 0;
    for (WeaponController* w : weapons) swaying += w->firstTake;
    state.counters["swaying"] = static_cast<double>(swaying) / count;
}
BENCHMARK(BM_WallCheckAndSway)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
