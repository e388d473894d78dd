#pragma once
// The animation controller component: plays a controller asset on the
// skeleton of its object. Bones are ordinary child objects, found by name;
// every frame the animation system (phase 3) advances the controller, hands
// root motion to the components of the same object, calls the operations its
// clip events name, runs their inverse-kinematics calls per IK layer (the
// bone objects then hold this frame's animated pose) and writes the solved
// pose onto the bone objects.
//
// The controller binds on first use: parameters, states and layers answer
// from then on. Without a controller asset everything is inert (setters do
// nothing, getters give 0 / false / invalid states).

#include "platform/animation/animation_instance.hpp"
#include "platform/animation_scene/animation_assets.hpp"
#include "platform/animation_scene/override_controller.hpp"
#include "platform/component.hpp"
#include "platform/reflection.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class LoadContext;

// What a controller skips while its object is outside every camera's view.
// CullBoneTransforms: states, parameters, events and root motion run as
// always, but only the bones that logic reads are written: bones carrying
// components (hit volumes, bodies), bones with objects of their own below
// them (the eyes, a weapon), the head, and every bone above those.
FENNICK_ENUM(AnimationCulling, AlwaysAnimate, CullBoneTransforms)

class AnimationController : public Component {
public:
    Ref<AnimationControllerAsset> controller;
    Ref<SkeletonAsset> avatar;  // bones and humanoid bone map; none: a skeleton without bones
    // Without a component that takes root motion itself, the object is moved by it.
    bool applyRootMotion = true;
    AnimationCulling cullingMode = AnimationCulling::AlwaysAnimate;
    FENNICK_FIELDS(controller, avatar, applyRootMotion, cullingMode)
    // The controller must fit the avatar's skeleton (its masks name bones of it):
    // checked as the file loads rather than when the controller first plays.
    static bool checkFields(const AnimationController& a, LoadContext& ctx, const std::string& place);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // ---- Controller and binding ----------------------------------------------------
    // Plays another controller asset (empty: none), starting from its entry states.
    void setController(Ref<AnimationControllerAsset> asset);
    // Plays an override controller: its base becomes the controller and its
    // clips fill their slots; later changes to it are picked up before the next
    // update. Null goes back to the plain controller asset.
    void setOverrideController(std::shared_ptr<AnimationOverrideController> overrides);
    const std::shared_ptr<AnimationOverrideController>& overrideController() const { return overrides_; }
    // The controller content in use (the override controller's base while one plays).
    std::shared_ptr<const ControllerAsset> controllerContent();
    // Maps bones to child objects again and starts over: entry states, default
    // parameters and layer weights. False when nothing can be bound.
    bool rebind();
    bool isBound() { return instance() != nullptr; }
    // The playing instance (binding first if needed); null when unbound.
    AnimationInstance* instance();
    // The instance if bound already, never binding (for readers such as the trace).
    const AnimationInstance* boundInstance() const { return instance_.get(); }

    // ---- Parameters --------------------------------------------------------------------
    bool hasParameter(std::string_view name);
    void setFloat(std::string_view name, float value);
    // Critically damped toward `target` with damping time `dampTime` over `deltaTime`.
    void setFloat(std::string_view name, float target, float dampTime, float deltaTime);
    float getFloat(std::string_view name);
    void setInt(std::string_view name, int value);
    int getInt(std::string_view name);
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);

    // ---- Layers ---------------------------------------------------------------------------
    int layerCount();
    int layerIndex(std::string_view name);
    float layerWeight(int layer);
    void setLayerWeight(int layer, float weight);

    // ---- States -----------------------------------------------------------------------------
    StateInfo currentState(int layer);
    StateInfo nextState(int layer);  // invalid outside a transition
    bool isInTransition(int layer);
    // The current state (or, in a transition, the next one) has this name / tag.
    bool isPlaying(int layer, std::string_view state);
    bool isPlayingTag(int layer, std::string_view tag);
    // A layer of -1 picks the first layer that has the state; false for an unknown state.
    bool play(std::string_view state, int layer = -1, std::optional<float> normalizedTime = std::nullopt);
    bool crossFade(std::string_view state, float duration, int layer = -1,
                   std::optional<float> normalizedTime = std::nullopt);

    // ---- Clips -----------------------------------------------------------------------------
    // Length of the clip that plays in a slot (the override when set); 0 when unknown.
    float clipLength(std::string_view slot);

    // ---- Bones -------------------------------------------------------------------------------
    // The avatar's skeleton is a humanoid rig (false while unbound).
    bool isHuman();
    // The child object a humanoid bone (or a skeleton bone by name) is mapped to.
    Transform* boneTransform(HumanBone bone);
    Transform* boneTransform(std::string_view boneName);

    // ---- Root motion of the current frame (world space) ----------------------------------
    Vec3 deltaPosition() const { return deltaPosition_; }
    Quat deltaRotation() const { return deltaRotation_; }
    // The object's rotation after this frame's root turn.
    Quat rootRotation() const { return rootRotation_; }

    // ---- Inverse kinematics (inside onInverseKinematics; ignored elsewhere) ------------
    // The request of the running pass, or null outside it.
    IkRequest* ikRequest() { return ikActive_ && instance_ ? &instance_->ik() : nullptr; }
    int ikLayer() const { return ikActive_ ? ikLayer_ : -1; }
    void setIKPosition(LimbGoal goal, const Vec3& position);
    void setIKRotation(LimbGoal goal, const Quat& rotation);
    void setIKPositionWeight(LimbGoal goal, float weight);
    void setIKRotationWeight(LimbGoal goal, float weight);
    Vec3 getIKPosition(LimbGoal goal);
    Quat getIKRotation(LimbGoal goal);
    void setIKHintPosition(LimbHint hint, const Vec3& position);
    void setIKHintPositionWeight(LimbHint hint, float weight);
    void setLookAtPosition(const Vec3& position);
    void setLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                         float clampWeight = 0.5f);
    Vec3 bodyPosition();
    void setBodyPosition(const Vec3& position);
    void setBoneLocalRotation(HumanBone bone, const Quat& rotation);
    // A bone's local rotation for this frame: inside the pass the one set
    // earlier in it, else the animated one (never last frame's solution, so
    // turning a bone each frame does not accumulate); outside it the pose
    // last written. Identity for a bone the skeleton lacks.
    Quat getBoneLocalRotation(HumanBone bone);

    // ---- Engine --------------------------------------------------------------------------------
    // One frame: advance, root motion, events, inverse kinematics, pose (the
    // animation system). `culled`: the object is outside every camera's view.
    void animate(float deltaTime, bool culled = false);
    // Whether the last frame wrote only the bones logic reads.
    bool culledLastFrame() const { return culledLastFrame_; }

private:
    bool bind();
    void mapBones();
    void syncOverrides();
    void handRootMotion(const AnimationFrame& frame);
    void dispatchEvents(const AnimationFrame& frame);
    void runInverseKinematics();
    void prefetchBones() const;
    void writePose(bool culled);
    void markReadBones();
    void reportOnce(const std::string& message);

    std::shared_ptr<const ControllerAsset> content_;
    std::shared_ptr<const Skeleton> skeleton_;
    std::unique_ptr<AnimationInstance> instance_;
    std::shared_ptr<AnimationOverrideController> overrides_;
    std::uint64_t appliedRevision_ = 0;
    bool bindTried_ = false;

    struct Bone {
        Ref<Transform> transform;
        Transform* expectedParent = nullptr;  // local pose applies directly when this is the parent
        bool read = true;                     // logic reads it: written even when culled
    };
    std::vector<unsigned char> readMask_;  // `read` per bone, for the instance
    std::vector<Bone> bones_;
    // The bones' transforms as of the scene's component revision: nothing was
    // destroyed since, so they need no handle lookups (one per bone per frame).
    std::vector<Transform*> boneCache_;
    std::uint64_t boneCacheRevision_ = 0;
    bool ikApplied_ = false;  // this frame's world pose is up to date
    bool readBonesMarked_ = false;
    bool culledLastFrame_ = false;

    Vec3 deltaPosition_{0};
    Quat deltaRotation_ = identityQuat();
    Quat rootRotation_ = identityQuat();
    bool ikActive_ = false;
    int ikLayer_ = -1;
    std::vector<std::string> reported_;
};

}  // namespace Halvenmark::Fennick::Platform
