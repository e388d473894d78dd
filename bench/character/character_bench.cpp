// Per-frame animation cost of crowds of animated characters in a scene: 100
// and 1,000 demo humanoids (25 bone objects each, four layers). Each frame
// the logic sets damped move parameters through the component, then the
// animation phase advances every controller, hands root motion to the
// object's component, and writes the pose onto the bone objects; the second
// benchmark adds an inverse-kinematics listener with feet and hand goals.

#include "platform/animation/loader.hpp"
#include "platform/animation_scene/animation_controller.hpp"
#include "platform/engine.hpp"
#include "platform/registration.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

using namespace Halvenmark::Fennick::Platform;

namespace {

// Takes root motion the way the character does: moves its own object.
class RootMotionTaker : public Component {
public:
    // Needs an AnimationController on the same object. The position adds this update's delta to
    // where the object stands, while the rotation is replaced outright by the controller's root
    // rotation.
    void onRootMotion() override {
        auto* anim = getComponent<AnimationController>();
        transform().setPosition(transform().position() + anim->deltaPosition());
        transform().setRotation(anim->rootRotation());
    }
};

// Keeps the feet above the floor and reaches forward with both hands.
class FootAndHandGoals : public Component {
public:
    // Feet are handled on layer 0 and hands and look-at on layer 2; calls for other layers set no
    // goals.
    void onInverseKinematics(int layer) override {
        auto* anim = getComponent<AnimationController>();
        if (layer == 0) {
            for (LimbGoal g : {LimbGoal::LeftFoot, LimbGoal::RightFoot}) {
                Vec3 p = anim->getIKPosition(g);
                anim->setIKPosition(g, {p.x, std::max(p.y, 0.05f), p.z});
                anim->setIKPositionWeight(g, 1);
                anim->setIKRotationWeight(g, 0.5f);
            }
        } else if (layer == 2) {
            const Transform& t = transform();
            // transformPoint takes the offset from the character's own space to the world, so the
            // goals follow the object as root motion moves it.
            anim->setIKPosition(LimbGoal::RightHand, t.transformPoint({0.2f, 1.3f, 0.4f}));
            anim->setIKPositionWeight(LimbGoal::RightHand, 1);
            anim->setIKPosition(LimbGoal::LeftHand, t.transformPoint({0.0f, 1.3f, 0.6f}));
            anim->setIKPositionWeight(LimbGoal::LeftHand, 1);
            anim->setLookAtPosition(t.transformPoint({0, 1.6f, 5}));
            anim->setLookAtWeight(1, 0.3f, 1, 0.5f, 0.5f);
        }
    }
};

}  // namespace

FENNICK_COMPONENT(RootMotionTaker)
FENNICK_COMPONENT(FootAndHandGoals)

namespace {

// The runtime is owned here; scene and characters are plain pointers to things made through it, so
// they must not be used once the Crowd is destroyed.
struct Crowd {
    std::unique_ptr<Runtime> runtime = std::make_unique<Runtime>(RuntimeOptions{});
    Scene* scene = nullptr;
    std::vector<AnimationController*> characters;
    int boneObjects = 0;
};

// Returns null if the skeleton or controller fails to load, which runCrowd checks before timing.
// Otherwise there is one entry in characters per index.
std::unique_ptr<Crowd> makeCrowd(int count, bool ik) {
    const std::filesystem::path dir = std::filesystem::path(FENNICK_SOURCE_DIR) / "assets" / "animation";
    auto skeleton = loadSkeleton(dir / "humanoid.skeleton.json");
    auto controller = loadController(dir / "humanoid.controller.json");
    if (!skeleton || !controller) return nullptr;
    auto crowd = std::make_unique<Crowd>();
    crowd->scene = &crowd->runtime->newEmptyScene("crowd");
    AssetDatabase& assets = crowd->runtime->assets();
    // The controller and the skeleton are each wrapped as an asset once, and all characters refer
    // to the same two.
    Ref<AnimationControllerAsset> controllerAsset =
        assets.add("bench/humanoid.animator.json", std::make_unique<AnimationControllerAsset>(controller.value));
    Ref<SkeletonAsset> avatar = assets.add("bench/humanoid.avatar.json", std::make_unique<SkeletonAsset>(skeleton.value));
    const Skeleton& sk = *skeleton.value;

    for (int i = 0; i < count; ++i) {
        Scene& scene = *crowd->scene;
        // The object is built detached, with its bones and components, and joins the scene only at
        // attach below.
        SceneObject* root = scene.newDetachedObject("Character " + std::to_string(i));
        root->transform().setPosition({static_cast<float>(i % 32) * 2, 0, static_cast<float>(i / 32) * 2});
        root->transform().setRotation(fromEuler(0, 10.0f * static_cast<float>(i % 36), 0));
        std::vector<Transform*> bones;
        for (int b = 0; b < sk.boneCount(); ++b) {
            SceneObject* bone = scene.newDetachedObject(sk.boneName(b));
            int parent = sk.parent(b);
            // Relies on the skeleton listing a parent before its children: bones[parent] must
            // already be filled when bone b is reached. A negative parent marks a top bone, which
            // hangs from the character's root object.
            bone->transform().setParent(parent < 0 ? &root->transform() : bones[static_cast<std::size_t>(parent)], false);
            bone->transform().setLocalPosition(sk.bindPose().positions[static_cast<std::size_t>(b)]);
            bones.push_back(&bone->transform());
            ++crowd->boneObjects;
        }
        // Both listeners added below fetch this component from their own object, so it has to be
        // on the root with them.
        auto* anim = root->addComponent<AnimationController>();
        anim->controller = controllerAsset;
        anim->avatar = avatar;
        root->addComponent<RootMotionTaker>();
        if (ik) root->addComponent<FootAndHandGoals>();
        // Only the root is passed; the bones hang below it through their transforms. Parameters
        // are set after this, once controller and avatar are assigned and the object is in the
        // scene.
        scene.attach({root});
        // A mix of activities, all out of phase (as in the back-end crowd).
        switch (i % 4) {
            case 0: break;
            case 1: anim->setBool("Sprint", true); break;
            case 2:
                anim->setBool("Movement in All Directions", true);
                anim->setLayerWeight(2, 1);
                break;
            case 3: anim->setBool("Crouch", true); break;
        }
        // Indices 7, 15 and so on stand still; all are crouchers, so half of the crouching
        // characters do not move.
        anim->setBool("Move", i % 8 != 7);
        // Advances each character by 0 to 3.7 seconds, so that characters with the same activity
        // do not all play the same moment of a clip.
        anim->animate(0.37f * static_cast<float>(i % 11));
        crowd->characters.push_back(anim);
    }
    return crowd;
}

void runCrowd(benchmark::State& state, bool ik) {
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<Crowd> crowd = makeCrowd(count, ik);
    if (!crowd || crowd->characters.size() != static_cast<std::size_t>(count)) {
        state.SkipWithError("demo humanoid assets failed to load");
        return;
    }
    const float dt = 1 / 60.0f;
    // Set by hand because the loop runs the animation phase alone and not a whole runtime frame.
    // It matches the dt given to the damped parameters.
    crowd->runtime->time().deltaTime = dt;
    float t = 0;
    for (auto _ : state) {
        t += dt;
        // All parameters are set before the single animationPhase call, so that call advances the
        // whole crowd with this frame's input. Setting them by name is part of the measured time.
        for (int i = 0; i < count; ++i) {
            AnimationController& a = *crowd->characters[static_cast<std::size_t>(i)];
            float phase = t + 0.1f * static_cast<float>(i);
            a.setFloat("Horizontal", std::sin(phase * 0.3f), 0.5f, dt);
            a.setFloat("Vertical", std::cos(phase * 0.3f), 0.5f, dt);
        }
        crowd->scene->animationPhase();
        benchmark::DoNotOptimize(crowd->characters.front()->transform().position());
    }
    state.counters["characters"] = count;
    // The total over the crowd divided by its size: 2500 bone objects for 100 characters gives 25.
    state.counters["bones"] = static_cast<double>(crowd->boneObjects) / count;
    // Inverted rate, so it reads as seconds per character per iteration: 5 ms for 100 characters
    // shows as 50 microseconds.
    state.counters["per_character"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Both benchmarks share runCrowd and differ only in whether FootAndHandGoals is added, so the gap
// between their times is the cost of the goals and the solving they cause.
void BM_SceneAnimation(benchmark::State& state) { runCrowd(state, false); }
void BM_SceneAnimationWithIk(benchmark::State& state) { runCrowd(state, true); }

}  // namespace

BENCHMARK(BM_SceneAnimation)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneAnimationWithIk)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
