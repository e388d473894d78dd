/*
 * Plays a controller on a scene object: it binds controller content and a skeleton into an
 * AnimationInstance, forwards parameter, state and bone calls to it, and writes the resulting pose
 * to the bone objects. Binding happens on first use through instance(), and a failed attempt is
 * not repeated until something asks for a new one. animate runs one frame in a fixed order:
 * overrides, evaluation, root motion, events, inverse kinematics, pose. Callbacks in the middle
 * steps may rebind and so destroy the instance, which is why the code compares instance_ with the
 * pointer it started from after calling out.
 */
#include "platform/animation_scene/animation_controller.hpp"

#include "platform/animation_scene/animation_events.hpp"
#include "platform/animation_scene/animation_system.hpp"
#include "platform/asset_database.hpp"
#include "platform/component_type.hpp"
#include "platform/log.hpp"
#include "platform/registration.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/trace.hpp"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

namespace Halvenmark::Fennick::Platform {

namespace {

// One shared skeleton with zero bones stands in when there is no avatar. Binding can therefore
// treat a null skeleton as a failed avatar and nothing else.
const std::shared_ptr<const Skeleton>& noBones() {
    static const std::shared_ptr<const Skeleton> empty = std::make_shared<Skeleton>();
    return empty;
}

// Components of `object` other than `self` that override `hook` and are running.
template <class Visit>
void forEachListener(SceneObject& object, const Component* self, std::uint32_t hook, Visit&& visit) {
    // Callbacks may add components: index and size are read afresh each time.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component* c = object.components()[i].get();
        // `hooks` is a bit set, so a component is visited when it has the requested bit, whatever
        // other hooks it also overrides.
        if (c == self || !(c->type().hooks & hook) || !c->isActiveAndEnabled()) continue;
        // A visitor returns false to end the walk, either because one listener was all it looked
        // for or because a callback replaced the instance.
        if (!visit(*c)) return;
    }
}

// ---- Trace forms: "AnimationController.@param.Speed", "@state.1", "@layerWeight.Base" ----
const AnimationInstance* bound(const Component& c) { return static_cast<const AnimationController&>(c).boundInstance(); }

// A layer by name or number; -1 when there is none.
int layerOf(const AnimationInstance& inst, std::string_view layer) {
    // Names win over numbers, so a layer called "1" is found by name first. Otherwise the whole
    // text must be an index in range: with two layers "1" gives 1, while "2", "-1" and "1a" give
    // -1.
    if (int byName = inst.layerIndex(layer); byName >= 0) return byName;
    int index = -1;
    auto [end, ec] = std::from_chars(layer.data(), layer.data() + layer.size(), index);
    return ec == std::errc() && end == layer.data() + layer.size() && index >= 0 && index < inst.layerCount() ? index
                                                                                                            : -1;
}

Json parameterValue(const Component& c, std::string_view name) {
    const AnimationInstance* inst = bound(c);
    if (!inst) return nullptr;
    const int id = inst->parameterId(name);
    const auto type = inst->parameterType(id);
    // Without a type for this id there is nothing to read, and the trace shows JSON null, the same
    // as for an unbound controller.
    if (!type) return nullptr;
    switch (*type) {
        case ParameterType::Float: return inst->getFloat(id);
        case ParameterType::Int: return inst->getInt(id);
        case ParameterType::Bool:
        // A trigger is read like a bool and shows whether it is currently set.
        case ParameterType::Trigger: return inst->getBool(id);
    }
    return nullptr;
}

Json stateName(const Component& c, std::string_view layer) {
    const AnimationInstance* inst = bound(c);
    const int index = inst ? layerOf(*inst, layer) : -1;
    if (index < 0) return nullptr;
    const StateInfo state = inst->currentState(index);
    return state.valid() ? Json(std::string(state.name)) : Json();
}

Json layerWeightValue(const Component& c, std::string_view layer) {
    const AnimationInstance* inst = bound(c);
    const int index = inst ? layerOf(*inst, layer) : -1;
    return index < 0 ? Json() : Json(inst->layerWeight(index));
}

// The comma expressions register the three trace forms while static objects are initialized; the
// closing `true` only gives the constant a value.
[[maybe_unused]] const bool kFormsTraced = (Trace::addForm("AnimationController", "@param.", &parameterValue),
                                            Trace::addForm("AnimationController", "@state.", &stateName),
                                            Trace::addForm("AnimationController", "@layerWeight.", &layerWeightValue),
                                            true);

}  // namespace

// ---- Lifecycle ------------------------------------------------------------------------

void AnimationController::onEnable() {
    // Objects in a scene that is not live are not entered in the system, so they are not animated
    // by it.
    if (Scene* s = scene(); s && s->live()) s->system<AnimationSystem>().add(*this);
}

void AnimationController::onDisable() {
    if (Scene* s = scene())
        if (auto* system = s->findSystem<AnimationSystem>()) system->remove(*this);
}

void AnimationController::onDestroy() { onDisable(); }

// ---- Binding ------------------------------------------------------------------------------

bool AnimationController::checkFields(const AnimationController& a, LoadContext& ctx, const std::string& place) {
    const AssetDatabase* assets = ctx.assets();
    // Without a database or a controller there is no pair to compare, so the fields pass.
    if (!assets || !a.controller) return true;
    // An animation file that cannot be read stopped the load of its asset already.
    AssetError ignored;
    std::shared_ptr<const ControllerAsset> content = a.controller->get(*assets, ignored);
    std::shared_ptr<const Skeleton> skeleton = a.avatar ? a.avatar->get(*assets, ignored) : noBones();
    if (!content || !skeleton) return true;
    // A trial instance is the test of whether controller and skeleton fit. It is dropped on
    // return, and only its error text is used.
    AnimationInstance::Created created = AnimationInstance::create(content, skeleton);
    if (created) return true;
    const std::string fitted = a.avatar ? "the skeleton " + AssetDatabase::normalize(a.avatar->source) + " (avatar " +
                                              a.avatar->path() + ")"
                                        : "an object without an avatar";
    return ctx.fail(appendPlace(place, "controller"), "does not fit " + fitted + ": " + created.error.text());
}

AnimationInstance* AnimationController::instance() {
    // bindTried_ keeps a failed binding from being repeated on each parameter call. In a scene
    // that is not live bind returns before setting the flag, so a later call tries again.
    if (!instance_ && !bindTried_) bind();
    return instance_.get();
}

std::shared_ptr<const ControllerAsset> AnimationController::controllerContent() {
    // Called for its side effect: binding is what fills content_. The content can be present even
    // when no instance could be made, for example when the skeleton does not fit.
    instance();
    return content_;
}

void AnimationController::reportOnce(const std::string& message) {
    // A message is logged once for this component, however many rebinds run into the same problem.
    // reported_ also holds the keys that dispatchEvents adds.
    if (std::find(reported_.begin(), reported_.end(), message) != reported_.end()) return;
    reported_.push_back(message);
    log().error(message, this);
}

bool AnimationController::bind() {
    // The old instance and its bones go first, so a failure at any later step leaves the
    // controller unbound rather than playing old content.
    instance_.reset();
    bones_.clear();
    Scene* s = scene();
    // Templates never play; their copies bind when used.
    if (!s || !s->live() || !s->runtime()) return false;
    // Set before the loads below, so that a failure in them counts as a finished attempt.
    bindTried_ = true;
    const AssetDatabase& assets = s->runtime()->assets();

    content_.reset();
    // An override controller decides the content through its base, and the `controller` field is
    // then not read.
    if (overrides_) {
        content_ = overrides_->base();
    } else if (controller) {
        AssetError error;
        content_ = controller->get(assets, error);
        if (!content_) reportOnce(error.text());
    }
    if (!content_) return false;

    skeleton_ = noBones();
    if (avatar) {
        AssetError error;
        skeleton_ = avatar->get(assets, error);
        if (!skeleton_) {
            reportOnce(error.text());
            return false;
        }
    }
    AnimationInstance::Created created = AnimationInstance::create(content_, skeleton_);
    if (!created) {
        reportOnce(created.error.text());
        return false;
    }
    instance_ = std::move(created.instance);
    // The new instance has had nothing applied by this controller yet. Resetting the revision
    // makes syncOverrides compare against 0 instead of the number left by the previous instance.
    appliedRevision_ = 0;
    syncOverrides();
    mapBones();
    return true;
}

void AnimationController::mapBones() {
    boneCache_.clear();
    const Skeleton& sk = *skeleton_;
    bones_.assign(static_cast<std::size_t>(sk.boneCount()), Bone{});
    for (int b = 0; b < sk.boneCount(); ++b) {
        Bone& bone = bones_[static_cast<std::size_t>(b)];
        // Scene objects are matched to bones by name below this object. A bone without an object
        // keeps a null transform and is skipped when the pose is written.
        bone.transform = transform().findDeep(sk.boneName(b));
        int parent = sk.parent(b);
        // A root bone is expected directly under this object, any other under its parent bone's
        // object. That entry is already filled because parents have smaller indices.
        bone.expectedParent = parent < 0 ? &transform() : bones_[static_cast<std::size_t>(parent)].transform.get();
    }
    // The marks depend on the objects just mapped, so the next culled frame has to work them out
    // again.
    readBonesMarked_ = false;
}

void AnimationController::markReadBones() {
    // Finds the bones that must keep moving while the character is culled: the head, bones whose
    // object carries further components, bones with children that are not bones, and parents of
    // such bones.
    readBonesMarked_ = true;
    const Skeleton& sk = *skeleton_;
    std::vector<const Transform*> boneObjects;
    for (const Bone& b : bones_) boneObjects.push_back(b.transform.get());
    auto isBone = [&](const Transform* t) {
        return std::find(boneObjects.begin(), boneObjects.end(), t) != boneObjects.end();
    };
    for (Bone& b : bones_) b.read = false;
    const int head = sk.humanBone(HumanBone::Head);
    // Runs from the last bone to the first so that a mark reaches a parent before the parent is
    // visited. With Hips 0, Spine 1 and Hand 2, an object held by the hand marks 2, which marks 1,
    // which marks 0.
    for (int i = sk.boneCount() - 1; i >= 0; --i) {
        Bone& bone = bones_[static_cast<std::size_t>(i)];
        const Transform* t = bone.transform.get();
        if (!t) continue;
        // The transform itself is the object's first component.
        bool read = i == head || t->object().components().size() > 1;
        for (const Transform* child : t->children())
            if (!isBone(child)) read = true;
        // Only ever sets the flag. Assigning `read` directly would erase a mark that a child has
        // already passed up.
        if (read) bone.read = true;
        if (bone.read && sk.parent(i) >= 0) bones_[static_cast<std::size_t>(sk.parent(i))].read = true;
    }
    // A flat copy of the flags, one entry per bone, because animate hands the instance a pointer
    // to this array as its mask.
    readMask_.assign(bones_.size(), 0);
    for (std::size_t b = 0; b < bones_.size(); ++b) readMask_[b] = bones_[b].read ? 1 : 0;
}

bool AnimationController::rebind() {
    // bind itself does not look at this flag. Clearing it matters when bind returns early in a
    // scene that is not live, since instance() may then try again later.
    bindTried_ = false;
    return bind();
}

void AnimationController::setController(Ref<AnimationControllerAsset> asset) {
    controller = std::move(asset);
    // Dropped before binding, because bind would otherwise take the override's base and ignore the
    // new asset.
    overrides_.reset();
    bindTried_ = false;
    bind();
}

void AnimationController::setOverrideController(std::shared_ptr<AnimationOverrideController> overrides) {
    // Worked out before the move below empties `overrides`. With the same base the running
    // instance is kept and only its clips change; a null argument or another base leads to a new
    // binding.
    const bool sameBase = overrides && instance_ && overrides->base() == content_;
    overrides_ = std::move(overrides);
    if (sameBase) {
        // Two override controllers can carry the same revision number, so the stored one says
        // nothing about the new object and is cleared.
        appliedRevision_ = 0;
        syncOverrides();
        return;
    }
    bindTried_ = false;
    bind();
}

void AnimationController::syncOverrides() {
    // Cheap enough for each frame: with revision 4 on both sides nothing happens, and a change to
    // 5 causes one new application.
    if (!overrides_ || !instance_ || overrides_->revision() == appliedRevision_) return;
    // Starts from the instance's present overrides and replaces the listed slots, then applies
    // them all in a single call.
    ClipOverrides slots = instance_->overrides();
    ClipOverrideList pairs;
    overrides_->getOverrides(pairs);
    for (const auto& p : pairs.pairs()) slots.set(p.name, p.replacement);
    instance_->applyOverrides(slots);
    appliedRevision_ = overrides_->revision();
}

// ---- Parameters -----------------------------------------------------------------------------

bool AnimationController::hasParameter(std::string_view name) {
    // Like the other forwarding calls below, this binds on first use. Without an instance a setter
    // does nothing and a getter returns a neutral value: 0, false, or -1 for a layer index.
    AnimationInstance* i = instance();
    return i && i->parameterId(name) >= 0;
}

void AnimationController::setFloat(std::string_view name, float value) {
    if (AnimationInstance* i = instance()) i->setFloat(name, value);
}

void AnimationController::setFloat(std::string_view name, float target, float dampTime, float deltaTime) {
    if (AnimationInstance* i = instance()) i->setFloat(name, target, dampTime, deltaTime);
}

float AnimationController::getFloat(std::string_view name) {
    AnimationInstance* i = instance();
    return i ? i->getFloat(name) : 0.0f;
}

void AnimationController::setInt(std::string_view name, int value) {
    if (AnimationInstance* i = instance()) i->setInt(name, value);
}

int AnimationController::getInt(std::string_view name) {
    AnimationInstance* i = instance();
    return i ? i->getInt(name) : 0;
}

void AnimationController::setBool(std::string_view name, bool value) {
    if (AnimationInstance* i = instance()) i->setBool(name, value);
}

bool AnimationController::getBool(std::string_view name) {
    AnimationInstance* i = instance();
    return i && i->getBool(name);
}

void AnimationController::setTrigger(std::string_view name) {
    if (AnimationInstance* i = instance()) i->setTrigger(name);
}

void AnimationController::resetTrigger(std::string_view name) {
    if (AnimationInstance* i = instance()) i->resetTrigger(name);
}

// ---- Layers and states ---------------------------------------------------------------------

int AnimationController::layerCount() {
    AnimationInstance* i = instance();
    return i ? i->layerCount() : 0;
}

int AnimationController::layerIndex(std::string_view name) {
    AnimationInstance* i = instance();
    return i ? i->layerIndex(name) : -1;
}

float AnimationController::layerWeight(int layer) {
    AnimationInstance* i = instance();
    return i ? i->layerWeight(layer) : 0.0f;
}

void AnimationController::setLayerWeight(int layer, float weight) {
    if (AnimationInstance* i = instance()) i->setLayerWeight(layer, weight);
}

StateInfo AnimationController::currentState(int layer) {
    AnimationInstance* i = instance();
    // Without an instance the caller gets a default StateInfo, not one describing a state.
    return i ? i->currentState(layer) : StateInfo{};
}

StateInfo AnimationController::nextState(int layer) {
    AnimationInstance* i = instance();
    return i ? i->nextState(layer) : StateInfo{};
}

bool AnimationController::isInTransition(int layer) {
    AnimationInstance* i = instance();
    return i && i->isInTransition(layer);
}

// Names and tags are compared without building the full state info (a blend
// tree's length is not needed for them).
bool AnimationController::isPlaying(int layer, std::string_view state) {
    AnimationInstance* i = instance();
    if (!i) return false;
    const auto named = [&](int s) {
        // The index is tested before it is used, since a negative one stands for no state, as when
        // no next state exists.
        return s >= 0 && i->controller().layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(s)].name == state;
    };
    // During a transition both ends count as playing: fading from "Idle" to "Run", the answer is
    // true for either name.
    return named(i->currentStateIndex(layer)) || named(i->nextStateIndex(layer));
}

bool AnimationController::isPlayingTag(int layer, std::string_view tag) {
    AnimationInstance* i = instance();
    if (!i) return false;
    const auto tagged = [&](int s) {
        return s >= 0 && i->controller().layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(s)].tag == tag;
    };
    return tagged(i->currentStateIndex(layer)) || tagged(i->nextStateIndex(layer));
}

bool AnimationController::play(std::string_view state, int layer, std::optional<float> normalizedTime) {
    AnimationInstance* i = instance();
    return i && i->play(state, layer, normalizedTime);
}

bool AnimationController::crossFade(std::string_view state, float duration, int layer,
                                    std::optional<float> normalizedTime) {
    AnimationInstance* i = instance();
    return i && i->crossFade(state, duration, layer, normalizedTime);
}

float AnimationController::clipLength(std::string_view slot) {
    AnimationInstance* i = instance();
    if (!i) return 0.0f;
    // Changes to the override controller otherwise reach the instance in animate. Applying them
    // here gives the length of a clip replaced since the last frame.
    syncOverrides();
    return i->clipLength(slot);
}

// ---- Bones -----------------------------------------------------------------------------------

Transform* AnimationController::boneTransform(HumanBone bone) {
    AnimationInstance* i = instance();
    if (!i) return nullptr;
    int b = i->humanBone(bone);
    // Skeleton indices also index bones_, as mapBones makes one entry per bone. The result is null
    // both for an unmapped bone and for one without a scene object.
    return b < 0 ? nullptr : bones_[static_cast<std::size_t>(b)].transform.get();
}

Transform* AnimationController::boneTransform(std::string_view boneName) {
    AnimationInstance* i = instance();
    if (!i) return nullptr;
    // resolve tries the humanoid map before plain bone names, so "Head" gives the mapped bone even
    // if another bone bears that name.
    int b = i->skeleton().resolve(boneName);
    return b < 0 ? nullptr : bones_[static_cast<std::size_t>(b)].transform.get();
}

// ---- Inverse kinematics ----------------------------------------------------------------------

void AnimationController::setIKPosition(LimbGoal goal, const Vec3& position) {
    // In this group a setter drops its value when ikRequest returns null, and a getter falls back
    // to the origin or the identity rotation.
    if (IkRequest* r = ikRequest()) r->setGoalPosition(goal, position);
}
void AnimationController::setIKRotation(LimbGoal goal, const Quat& rotation) {
    if (IkRequest* r = ikRequest()) r->setGoalRotation(goal, rotation);
}
void AnimationController::setIKPositionWeight(LimbGoal goal, float weight) {
    if (IkRequest* r = ikRequest()) r->setGoalPositionWeight(goal, weight);
}
void AnimationController::setIKRotationWeight(LimbGoal goal, float weight) {
    if (IkRequest* r = ikRequest()) r->setGoalRotationWeight(goal, weight);
}
Vec3 AnimationController::getIKPosition(LimbGoal goal) {
    IkRequest* r = ikRequest();
    return r ? r->goal(goal).position : Vec3(0);
}
Quat AnimationController::getIKRotation(LimbGoal goal) {
    IkRequest* r = ikRequest();
    return r ? r->goal(goal).rotation : identityQuat();
}
void AnimationController::setIKHintPosition(LimbHint hint, const Vec3& position) {
    if (IkRequest* r = ikRequest()) r->setHintPosition(hint, position);
}
void AnimationController::setIKHintPositionWeight(LimbHint hint, float weight) {
    if (IkRequest* r = ikRequest()) r->setHintWeight(hint, weight);
}
void AnimationController::setLookAtPosition(const Vec3& position) {
    if (IkRequest* r = ikRequest()) r->setLookAtPosition(position);
}
void AnimationController::setLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                                          float clampWeight) {
    if (IkRequest* r = ikRequest()) r->setLookAtWeight(weight, bodyWeight, headWeight, eyesWeight, clampWeight);
}
Vec3 AnimationController::bodyPosition() {
    IkRequest* r = ikRequest();
    return r ? r->bodyPosition() : Vec3(0);
}
void AnimationController::setBodyPosition(const Vec3& position) {
    if (IkRequest* r = ikRequest()) r->setBodyPosition(position);
}
void AnimationController::setBoneLocalRotation(HumanBone bone, const Quat& rotation) {
    if (IkRequest* r = ikRequest()) r->setBoneLocalRotation(instance_->humanBone(bone), rotation);
}

Quat AnimationController::getBoneLocalRotation(HumanBone bone) {
    AnimationInstance* i = instance();
    const int b = i ? i->humanBone(bone) : -1;
    // The pose is checked as well as the index, because its arrays may hold fewer rotations than
    // the skeleton has bones.
    if (b < 0 || b >= static_cast<int>(i->localPose().rotations.size())) return identityQuat();
    // A rotation already set in the current request wins over the animated one, so a callback
    // reads back what an earlier callback wrote.
    if (const IkRequest* r = ikRequest())
        if (const Quat* set = r->boneLocalRotation(b)) return *set;
    return i->localPose().rotations[static_cast<std::size_t>(b)];
}

bool AnimationController::isHuman() { return instance() && skeleton_ && skeleton_->isHuman(); }

// ---- One frame ---------------------------------------------------------------------------------

void AnimationController::animate(float deltaTime, bool culled) {
    AnimationInstance* inst = instance();
    if (!inst) return;
    // Being culled has an effect only in the CullBoneTransforms mode; otherwise the frame runs in
    // full.
    culled = culled && cullingMode == AnimationCulling::CullBoneTransforms;
    // Kept for runInverseKinematics, which writes the pose in the middle of the frame and needs
    // the same setting.
    culledLastFrame_ = culled;
    // The mask must exist before its address is passed on in the next statement. A null pointer is
    // passed when the frame is not culled.
    if (culled && !readBonesMarked_) markReadBones();
    inst->setEvaluatedBones(culled ? readMask_.data() : nullptr);
    // Comes before update so that this frame is already evaluated with the replaced clips.
    syncOverrides();
    prefetchBones();
    const AnimationFrame& frame = inst->update(deltaTime);
    // Callbacks may rebind, which replaces the instance the frame belongs to.
    handRootMotion(frame);
    // `inst` is only compared here, never followed: after a rebind both it and `frame` belong to a
    // destroyed instance.
    if (instance_.get() != inst) return;
    dispatchEvents(frame);
    if (instance_.get() != inst) return;
    runInverseKinematics();
    if (instance_.get() != inst) return;
    writePose(culled);
}

void AnimationController::handRootMotion(const AnimationFrame& frame) {
    Transform& t = transform();
    // Taken before any callback runs, so the deltas refer to the rotation at the start of the
    // frame.
    const Quat rotation = t.rotation();
    deltaPosition_ = frame.worldDeltaPosition(rotation);
    rootRotation_ = frame.rootRotation(rotation);
    // The delta is applied on the left: delta * old = new. A turn about one axis from 30 to 40
    // degrees gives 10 degrees.
    deltaRotation_ = glm::normalize(rootRotation_ * glm::inverse(rotation));
    AnimationInstance* inst = instance_.get();
    bool handled = false;
    forEachListener(object(), this, HookRootMotion, [&](Component& c) {
        // A listener takes over the motion by being called, whether or not it moves the object.
        // The values it may want are already stored in the members above.
        handled = true;
        c.onRootMotion();
        return instance_.get() == inst;
    });
    // Moves the object itself only when no listener took the motion and applyRootMotion allows it.
    if (!handled && applyRootMotion) t.setPositionAndRotation(t.position() + deltaPosition_, rootRotation_);
}

void AnimationController::dispatchEvents(const AnimationFrame& frame) {
    if (frame.events.empty()) return;
    const AnimationEventHandlers& handlers = AnimationEventHandlers::instance();
    AnimationInstance* inst = instance_.get();
    for (const FiredEvent& fired : frame.events) {
        const ClipEvent& ev = *fired.event;
        AnimationEvent e;
        e.function = ev.function;
        e.argument = ev.argument;
        e.floatParameter = ev.floatValue;
        e.intParameter = ev.intValue;
        e.stringParameter = ev.stringValue;
        // An event can come without a clip and then carries an empty clip name.
        e.clip = fired.clip ? std::string_view(fired.clip->name) : std::string_view();
        e.layer = fired.layer;
        e.weight = fired.weight;
        bool handled = false;
        // Indexed afresh on each pass because a handler may add components. Unlike
        // forEachListener, this loop also offers the event to the controller itself.
        for (std::size_t i = 0; i < object().components().size(); ++i) {
            Component* c = object().components()[i].get();
            if (!c->isActiveAndEnabled()) continue;
            if (handlers.dispatch(*c, e)) handled = true;
            // Checked after each dispatch, since `fired` and `ev` belong to the frame of `inst`.
            // Disabling the controller in a handler also drops the remaining events.
            if (instance_.get() != inst || !isActiveAndEnabled()) return;
        }
        if (!handled) {
            // The key holds the function name alone, so one missing operation is warned about once
            // even if several clips fire it. The prefix keeps it apart from the messages of
            // reportOnce.
            const std::string key = "event:" + ev.function;
            if (std::find(reported_.begin(), reported_.end(), key) == reported_.end()) {
                reported_.push_back(key);
                log().warning("Animation event \"" + ev.function + "\" of clip \"" + std::string(e.clip) +
                                  "\" has no operation on \"" + object().name() + "\".",
                              this);
            }
        }
    }
}

void AnimationController::runInverseKinematics() {
    AnimationInstance* inst = instance_.get();
    if (inst->ikLayers().empty()) return;
    bool anyListener = false;
    forEachListener(object(), this, HookInverseKinematics, [&](Component&) {
        anyListener = true;
        // One listener is enough to know the answer, so the walk ends at the first. Without any,
        // the extra pose write and the solving are skipped.
        return false;
    });
    if (!anyListener) return;
    // Starts the requests from the object's present place, which root motion or an event may have
    // changed earlier in this frame.
    inst->beginIk(transform().position(), transform().rotation());
    // The callbacks see this frame's animated pose on the bone objects (not
    // last frame's solved one), so whatever hangs on a bone moves with the
    // animation and a target kept on a bone never feeds its own solution back.
    writePose(culledLastFrame_);
    // Marks the time in which the callbacks run; each way out of the loop below clears it again.
    ikActive_ = true;
    for (std::size_t l = 0; l < inst->ikLayers().size(); ++l) {
        ikLayer_ = inst->ikLayers()[l];
        bool same = true;
        forEachListener(object(), this, HookInverseKinematics, [&](Component& c) {
            c.onInverseKinematics(ikLayer_);
            // Noted after each callback, as it decides both whether the next listener runs and
            // whether the layer loop may go on using `inst`.
            same = instance_.get() == inst;
            return same;
        });
        if (!same) {
            ikActive_ = false;
            return;
        }
    }
    ikActive_ = false;
    ikLayer_ = -1;
    // Runs after the callbacks of all layers, so it solves with everything they asked for. The
    // solved pose reaches the bone objects in the writePose call that ends animate.
    inst->applyIk();
    ikApplied_ = true;  // applyIk keeps the world pose in step
}

void AnimationController::prefetchBones() const {
    // The bone objects lie wherever the scene put them, far apart in a crowd:
    // asked for all at once while the pose is evaluated, they are at hand
    // when it is written (and when the first written bone notifies the
    // skeleton below it) instead of being fetched one after another.
    const std::uint64_t revision = scene() ? scene()->componentsRevision() : 0;
    // The cached raw pointers may be followed only while the component revision is the one they
    // were gathered at. Revision 0, also used when there is no scene, never counts as a match.
    if (boneCache_.size() != bones_.size() || boneCacheRevision_ != revision || revision == 0) return;
    for (const Transform* t : boneCache_) {
        if (!t) continue;
        __builtin_prefetch(&t->localPosition());
        __builtin_prefetch(&t->children());
    }
}

void AnimationController::writePose(bool culled) {
    AnimationInstance& inst = *instance_;
    const Pose& pose = inst.localPose();
    // Takes over the flag and clears it, so a world pose left by applyIk is trusted for this one
    // write and not in the next frame.
    bool worldReady = ikApplied_;
    ikApplied_ = false;
    // A rebind clears the marks, so they may have to be made here even though animate made them
    // earlier.
    if (culled && !readBonesMarked_) markReadBones();
    const std::uint64_t revision = scene() ? scene()->componentsRevision() : 0;
    if (boneCache_.size() != bones_.size() || boneCacheRevision_ != revision || revision == 0) {
        boneCache_.resize(bones_.size());
        // Looks the handles up once and keeps plain pointers, which spares a lookup per bone until
        // the scene's components change.
        for (std::size_t b = 0; b < bones_.size(); ++b) boneCache_[b] = bones_[b].transform.get();
        boneCacheRevision_ = revision;
    }
    for (std::size_t b = 0; b < bones_.size(); ++b) {
        Transform* t = boneCache_[b];
        // Culled frames write only the marked bones; the others keep the transform they had.
        if (!t || (culled && !bones_[b].read)) continue;
        // Local values are relative to the skeleton's parent bone, so they are right only while
        // the object still hangs under the expected one.
        if (t->parent() == bones_[b].expectedParent) {
            // Most bones only turn: an unchanged channel is not written (no change stamp, no subtree walk).
            if (t->localPosition() != pose.positions[b]) t->setLocalPosition(pose.positions[b]);
            if (t->localRotation() != pose.rotations[b]) t->setLocalRotation(pose.rotations[b]);
            continue;
        }
        // A bone object placed elsewhere in the hierarchy takes its world pose.
        if (!worldReady) {
            // Computed at most once per call, and only when a moved bone needs it. After inverse
            // kinematics it is ready already.
            inst.computeWorldPose(transform().position(), transform().rotation());
            worldReady = true;
        }
        const WorldPose& world = inst.worldPose();
        // Bones are written parent-first, so objects of bones higher in the skeleton are already
        // in place when this world transform is set.
        t->setPositionAndRotation(world.positions[b], world.rotations[b]);
    }
}

}  // namespace Halvenmark::Fennick::Platform

FENNICK_COMPONENT(Halvenmark::Fennick::Platform::AnimationController)

