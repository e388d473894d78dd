// Feet and hands on the world, per character, for 10, 100 and 1,000 armed
// demo soldiers standing on stairs:
//   - the foot probes of one physics step (two rays per character);
//   - the animation phase with the character's own inverse kinematics (foot
//     goals on the body layer, hand goals, elbow hints and finger poses on the
//     arms layer), to compare with the animation benchmark's fixed goals;
//   - the weapon's wall check and first-person sway of one frame;
// each with the heap allocations of a frame in steady state.

#include "camera/camera_controller.hpp"
#include "weapons/weapon_controller.hpp"

#include <benchmark/benchmark.h>

#include "support/armed_soldiers.hpp"
#include "support/counting_allocator.hpp"

#include <functional>
#include <vector>

namespace {

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;
using Halvenmark::Fennick::Testing::allocations;
using Halvenmark::Fennick::Testing::ArmedSoldiers;

constexpr float kDt = ArmedSoldiers::kDt;
constexpr int kPerRow = 25;
constexpr float kSpacing = 2;
constexpr float kStep = 0.15f;

// `count` soldiers with rifles, each standing on the edge of a step with its
// left foot out over the floor below, in third or first person.
struct Stairs : ArmedSoldiers {
    Stairs(int count, bool firstPerson) : ArmedSoldiers({{"rifle"}}, firstPerson) {
        block("Floor", {0, -0.5f, 0}, {400, 1, 400});
        std::vector<P::Vec3> places;
        for (int i = 0; i < count; ++i) {
            places.push_back({kSpacing * static_cast<float>(i % kPerRow) - kSpacing * kPerRow / 2, kStep,
                              -kSpacing * static_cast<float>(i / kPerRow)});
            block("Step", places.back() + P::Vec3(0.45f, -kStep / 2, 0), {1, kStep, 1});
        }
        spawn(places);  // everyone takes the rifle and stands still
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
