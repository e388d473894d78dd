// Per-frame animation cost of a crowd of demo humanoids (25 bones, four
// layers): state machines, blend trees, pose, root motion, events and the
// inverse-kinematics pass with feet, hands and look-at goals.

#include "platform/animation/animation_instance.hpp"
#include "platform/animation/loader.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

using namespace Halvenmark::Fennick::Platform;

namespace {

// Instances are owned here through unique_ptr; the four ints are parameter ids looked up once
// after the build, so the timed loop sets floats by id and not by name. Ids stay -1 until
// makeCrowd has built every character.
struct Crowd {
    std::vector<std::unique_ptr<AnimationInstance>> characters;
    int horizontal = -1, vertical = -1, move = -1, sprint = -1;
};

Crowd makeCrowd(int count) {
    const std::filesystem::path dir = std::filesystem::path(FENNICK_SOURCE_DIR) / "assets" / "animation";
    auto skeleton = loadSkeleton(dir / "humanoid.skeleton.json");
    auto controller = loadController(dir / "humanoid.controller.json");
    Crowd crowd;
    // An empty crowd is the failure signal: BM_AnimationUpdate tests characters.empty() and skips
    // with an error.
    if (!skeleton || !controller) return crowd;
    for (int i = 0; i < count; ++i) {
        auto created = AnimationInstance::create(controller.value, skeleton.value);
        // One failed instance drops the characters already built, so a caller gets the full count
        // or none.
        if (!created) return {};
        AnimationInstance& a = *created.instance;
        // A mix of activities: third-person walkers and sprinters, strafers
        // with the weapon layer up, crouchers; all out of phase.
        switch (i % 4) {
            case 0: break;
            case 1: a.setBool("Sprint", true); break;
            case 2:
                a.setBool("Movement in All Directions", true);
                a.setLayerWeight(2, 1);
                break;
            case 3: a.setBool("Crouch", true); break;
        }
        // Every eighth character stands still. As 7 % 4 is 3, these are all crouchers: 3 crouches
        // and moves, 7 crouches in place.
        a.setBool("Move", i % 8 != 7);
        // Starts each character 0 to 3.7 seconds in. 11 shares no factor with 4 or 8, so each
        // activity meets all eleven offsets and the pattern repeats only after 88 characters.
        a.update(0.37f * static_cast<float>(i % 11));
        crowd.characters.push_back(std::move(created.instance));
    }
    // front() needs at least one character, so count must be 1 or more. All instances come from
    // the same controller, so the ids of the first serve for the others.
    const AnimationInstance& first = *crowd.characters.front();
    crowd.horizontal = first.parameterId("Horizontal");
    crowd.vertical = first.parameterId("Vertical");
    crowd.move = first.parameterId("Move");
    crowd.sprint = first.parameterId("Sprint");
    return crowd;
}

void BM_AnimationUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Crowd crowd = makeCrowd(count);
    if (crowd.characters.empty()) {
        state.SkipWithError("demo humanoid assets failed to load");
        return;
    }
    const float dt = 1 / 60.0f;
    float t = 0;
    for (auto _ : state) {
        t += dt;
        for (int i = 0; i < count; ++i) {
            AnimationInstance& a = *crowd.characters[static_cast<std::size_t>(i)];
            float phase = t + 0.1f * static_cast<float>(i);
            // Sine and cosine of one angle keep the move input's target at length 1 while its
            // direction turns. Neighbours are 0.1 apart in phase, so characters ask for different
            // blends in the same frame.
            a.setFloat(crowd.horizontal, std::sin(phase * 0.3f), 0.5f, dt);
            a.setFloat(crowd.vertical, std::cos(phase * 0.3f), 0.5f, dt);
            const AnimationFrame& f = a.update(dt);
            benchmark::DoNotOptimize(f.rootMotion);
            // Rows of 32, one unit apart: character 33 stands at x 1, z 1. Root motion is read but
            // not applied, so this place stays fixed.
            const Vec3 root(static_cast<float>(i % 32), 0, static_cast<float>(i / 32));
            const Quat facing = fromEuler(0, 10.0f * static_cast<float>(i % 36), 0);
            a.runIk(root, facing, [&](int layer, IkRequest& ik) {
                if (layer == 0) {
                    for (LimbGoal g : {LimbGoal::LeftFoot, LimbGoal::RightFoot}) {
                        Vec3 p = ik.goal(g).position;
                        // Only the height is raised: a foot at 0.02 goes to 0.05, one at 0.12
                        // stays. x and z keep the goal's own values.
                        ik.setGoalPosition(g, {p.x, std::max(p.y, 0.05f), p.z});
                        ik.setGoalPositionWeight(g, 1);
                        ik.setGoalRotationWeight(g, 0.5f);
                    }
                } else {
                    // Offsets are turned by the facing and added to the root, so the goals stay in
                    // front of the character whichever way it faces.
                    ik.setGoalPosition(LimbGoal::RightHand, root + facing * Vec3(0.2f, 1.3f, 0.4f));
                    ik.setGoalPositionWeight(LimbGoal::RightHand, 1);
                    ik.setGoalPosition(LimbGoal::LeftHand, root + facing * Vec3(0.0f, 1.3f, 0.6f));
                    ik.setGoalPositionWeight(LimbGoal::LeftHand, 1);
                    ik.setHintPosition(LimbHint::LeftElbow, root + facing * Vec3(-0.5f, 1.0f, 0));
                    ik.setHintWeight(LimbHint::LeftElbow, 1);
                    ik.setLookAtPosition(root + facing * Vec3(0, 1.6f, 5));
                    ik.setLookAtWeight(1, 0.3f, 1, 0.5f, 0.5f);
                }
            });
            benchmark::DoNotOptimize(a.worldPose().positions.data());
        }
    }
    state.counters["characters"] = count;
    // Gives time divided by iterations times count: 2 ms per iteration with 100 characters reads
    // as 20 microseconds.
    state.counters["per_character"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_AnimationUpdate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
