#pragma once
// One character's animation: parameters, the state machine of every layer,
// clip overrides, the blended pose, root motion, events and inverse
// kinematics. Knows nothing of scene objects; the caller maps bones onto its
// transforms.
//
// A frame:
//   const AnimationFrame& f = anim.update(dt);       // states, blend, pose, root motion, events
//   ... apply f.rootMotion, dispatch f.events ...
//   IkRequest& ik = anim.beginIk(rootPosition, rootRotation);
//   for (int layer : anim.ikLayers()) callback(layer, ik);
//   anim.applyIk();                                   // or runIk(...) for all three steps
//   ... read anim.localPose() or anim.worldPose() ...
// `update` does not allocate; names are resolved when the instance is bound.

#include "platform/animation/asset_error.hpp"
#include "platform/animation/controller.hpp"
#include "platform/animation/ik.hpp"
#include "platform/animation/skeleton.hpp"

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Frame output -----------------------------------------------------------
// Event dispatch: every layer with a weight above 0 reports the events crossed
// this frame by each state that plays in it (both states of a transition);
// within a blend tree only the heaviest clip reports, so synchronised children
// do not repeat each other. Each crossing fires once, also across loop wraps
// and over several cycles in one long step.
struct FiredEvent {
    const ClipEvent* event = nullptr;  // valid until the next update or override change
    const Clip* clip = nullptr;
    int layer = -1;
    int state = -1;
    float weight = 0;  // layer weight x state weight x clip weight
};

struct AnimationFrame {
    // Movement of the character this frame in its own local frame (taken from
    // the layers that have no mask and blend by override, weighted like the pose).
    RootDelta rootMotion;
    std::span<const FiredEvent> events;
    int droppedEvents = 0;  // crossings beyond the per-frame capacity

    Vec3 worldDeltaPosition(const Quat& characterRotation) const { return characterRotation * rootMotion.position; }
    // The character's rotation after this frame's root turn.
    Quat rootRotation(const Quat& characterRotation) const { return glm::normalize(characterRotation * rootMotion.rotation); }
};

// ---- State queries ----------------------------------------------------------
struct StateInfo {
    int index = -1;  // -1: none (no next state outside a transition)
    std::string_view name;
    std::string_view tag;
    float normalizedTime = 0;  // the integer part counts completed loops
    float length = 0;          // seconds of one cycle at speed 1 (blend trees: weighted)
    float speed = 0;           // state speed x its speed parameter
    bool loop = false;

    bool valid() const { return index >= 0; }
    bool is(std::string_view stateName) const { return index >= 0 && name == stateName; }
    bool hasTag(std::string_view stateTag) const { return index >= 0 && tag == stateTag; }
};

// ---- Clip overrides ---------------------------------------------------------
// The controller's clips by name with their replacements; read with
// AnimationInstance::overrides(), edit, then hand back to applyOverrides().
class ClipOverrides {
public:
    struct Entry {
        std::string name;  // the name the controller gives the clip
        std::shared_ptr<const Clip> original;
        std::shared_ptr<const Clip> replacement;  // empty: the original plays
    };
    int size() const { return static_cast<int>(entries_.size()); }
    const std::vector<Entry>& entries() const { return entries_; }
    // Replacement of the first entry of that name; empty when none or unknown.
    std::shared_ptr<const Clip> get(std::string_view name) const;
    // Sets the replacement (empty restores the original); false, and no change,
    // for an unknown name.
    bool set(std::string_view name, std::shared_ptr<const Clip> clip);

private:
    friend class AnimationInstance;
    std::vector<Entry> entries_;
};

// ---- Instance ---------------------------------------------------------------
class AnimationInstance {
public:
    struct Created {
        std::unique_ptr<AnimationInstance> instance;
        AssetError error;
        explicit operator bool() const { return instance != nullptr; }
    };
    // Binds a controller to a skeleton; fails when a layer mask names a bone
    // the skeleton does not have.
    static Created create(std::shared_ptr<const ControllerAsset> controller, std::shared_ptr<const Skeleton> skeleton);

    const ControllerAsset& controller() const { return *controller_; }
    const Skeleton& skeleton() const { return *skeleton_; }
    int humanBone(HumanBone bone) const { return skeleton_->humanBone(bone); }

    // Back to the entry states, default parameters and layer weights; overrides stay.
    void reset();
    // Re-resolves every bone name (against a new skeleton if given) and resets.
    bool rebind(std::shared_ptr<const Skeleton> skeleton = nullptr, AssetError* error = nullptr);

    // ---- Parameters ------------------------------------------------------
    // Setters return false for an unknown id or a parameter of another type.
    int parameterId(std::string_view name) const { return controller_->findParameter(name); }
    std::optional<ParameterType> parameterType(int id) const;
    bool setFloat(int id, float value);
    // Critically damped toward `target` with damping time `dampTime` over `dt`.
    bool setFloat(int id, float target, float dampTime, float dt);
    bool setInt(int id, int value);
    bool setBool(int id, bool value);
    bool setTrigger(int id);
    bool resetTrigger(int id);
    float getFloat(int id) const;  // 0 / false for unknown ids or other types
    int getInt(int id) const;
    bool getBool(int id) const;     // bools and triggers

    bool setFloat(std::string_view name, float value) { return setFloat(parameterId(name), value); }
    bool setFloat(std::string_view name, float target, float dampTime, float dt) {
        return setFloat(parameterId(name), target, dampTime, dt);
    }
    bool setInt(std::string_view name, int value) { return setInt(parameterId(name), value); }
    bool setBool(std::string_view name, bool value) { return setBool(parameterId(name), value); }
    bool setTrigger(std::string_view name) { return setTrigger(parameterId(name)); }
    bool resetTrigger(std::string_view name) { return resetTrigger(parameterId(name)); }
    float getFloat(std::string_view name) const { return getFloat(parameterId(name)); }
    int getInt(std::string_view name) const { return getInt(parameterId(name)); }
    bool getBool(std::string_view name) const { return getBool(parameterId(name)); }

    // ---- Layers ----------------------------------------------------------
    int layerCount() const;
    int layerIndex(std::string_view name) const { return controller_->findLayer(name); }
    float layerWeight(int layer) const;
    bool setLayerWeight(int layer, float weight);  // clamped to [0, 1]
    const std::vector<int>& ikLayers() const { return ikLayers_; }

    // ---- States ----------------------------------------------------------
    int stateIndex(int layer, std::string_view name) const;
    StateInfo currentState(int layer) const;
    StateInfo nextState(int layer) const;  // invalid outside a transition
    // Only the index of those states (-1: none), for callers that test names or tags.
    int currentStateIndex(int layer) const;
    int nextStateIndex(int layer) const;
    bool isInTransition(int layer) const;
    float transitionProgress(int layer) const;  // 0..1, 0 outside a transition
    // Switch at once (play) or blend over `duration` seconds (crossFade). A
    // layer of -1 picks the first layer that has the state. Without a start
    // time the state starts at 0, unless it is already the current state,
    // which then keeps playing. False for an unknown state or layer.
    bool play(std::string_view state, int layer = -1, std::optional<float> normalizedTime = std::nullopt);
    bool crossFade(std::string_view state, float duration, int layer = -1,
                   std::optional<float> normalizedTime = std::nullopt);

    // ---- Clip overrides --------------------------------------------------
    ClipOverrides overrides() const;
    void applyOverrides(const ClipOverrides& overrides);
    // The clip that plays under `name` (the replacement when set), or null.
    const Clip* clip(std::string_view name) const;
    float clipLength(std::string_view name) const;  // 0 for an unknown name

    // ---- Frame -----------------------------------------------------------
    const AnimationFrame& update(float dt);
    // Bones (1 per bone that is wanted) that update() poses; the others keep
    // their last local pose. Null (the default) poses every bone. The array
    // must outlive its use.
    void setEvaluatedBones(const unsigned char* bones) { evaluated_ = bones; }
    const AnimationFrame& frame() const { return frame_; }
    // The blended local pose (after applyIk: with inverse kinematics applied).
    const Pose& localPose() const { return pose_; }

    // ---- Inverse kinematics ----------------------------------------------
    // Computes the world pose of the animated pose for the given root
    // transform and starts a fresh request whose goals sit on that pose.
    IkRequest& beginIk(const Vec3& rootPosition, const Quat& rootRotation);
    IkRequest& ik() { return ik_; }
    void applyIk();
    template <class Callback>  // callback(int layer, IkRequest&)
    void runIk(const Vec3& rootPosition, const Quat& rootRotation, Callback&& callback) {
        IkRequest& request = beginIk(rootPosition, rootRotation);
        for (int layer : ikLayers_) callback(layer, request);
        applyIk();
    }
    // World pose for a root transform from the current local pose.
    const WorldPose& computeWorldPose(const Vec3& rootPosition, const Quat& rootRotation);
    const WorldPose& worldPose() const { return world_; }

    static constexpr int kMaxEventsPerFrame = 64;

    AnimationInstance(const AnimationInstance&) = delete;
    AnimationInstance& operator=(const AnimationInstance&) = delete;
    ~AnimationInstance();

private:
    AnimationInstance() = default;
    const unsigned char* evaluated_ = nullptr;
    struct Layer;
    struct BoundClip;
    struct Leaf {
        int slot = -1;
        float weight = 0;
    };

    bool bind(AssetError* error);
    void bindClip(int slot);
    void noteAnimatedBones();
    void resetLayer(int layer);
    int collectLeaves(const LayerDef& def, int state, Leaf* out) const;
    void collectNode(const LayerDef& def, int node, float weight, Leaf* out, int& count) const;
    float stateLength(const Leaf* leaves, int count) const;
    float stateSpeed(const StateDef& state) const;
    bool conditionsHold(const TransitionDef& t) const;
    bool exitTimeReached(const TransitionDef& t, const StateDef& from, float prev, float now) const;
    enum class Keep { Heavier, Source, Destination };
    void startTransition(int layer, const TransitionDef* t, int to, float duration, float offset, Keep keep);
    void updateLayerStates(int layer, float dt);
    void evaluateLayer(int layer, float dt);
    void fireEvents(int layer, int state, const Leaf& leaf, float prev, float now, bool inclusive, float weight);

    std::shared_ptr<const ControllerAsset> controller_;
    std::shared_ptr<const Skeleton> skeleton_;

    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    std::vector<Value> values_;
    std::vector<float> velocities_;  // damping state per parameter
    std::vector<int> curveParams_;   // float parameters driven by clip curves
    std::vector<float> curveAccum_;
    std::vector<float> curveLayer_;

    std::vector<Layer> layers_;
    std::vector<int> ikLayers_;
    std::vector<BoundClip> clips_;
    std::vector<Leaf> leafScratch_;

    // Bones some clip has moved since binding (ascending); every other bone
    // keeps its bind pose, so blending skips it (fingers no clip animates).
    std::vector<int> animatedBones_;
    std::vector<unsigned char> animated_;

    Pose pose_;
    WorldPose world_;
    IkRequest ik_;
    std::vector<FiredEvent> events_;
    AnimationFrame frame_;
};

}  // namespace Halvenmark::Fennick::Platform
