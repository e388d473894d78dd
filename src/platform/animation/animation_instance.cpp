/*
 * Plays a controller's layered state machines on a skeleton and yields a local pose, root motion,
 * curve values and fired events per frame. update steps the states of all layers first, then
 * blends the layers in order over the bind pose, so a later layer works on the result of the
 * earlier ones. Parameters steer conditions, blend weights and speeds; curve values are written
 * back to them only after the blend. bind sizes the arrays all of this indexes, so it must succeed
 * before the first update. World poses and IK read the blended pose and therefore come after
 * update.
 */
#include "platform/animation/animation_instance.hpp"

#include "platform/animation/blend_tree.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Platform {

// ---- Internal state ---------------------------------------------------------
namespace {
// Playback position of one state, counted in cycles: 2.25 is a quarter into the third pass of a
// looping state. The span from prev to time is what events and root motion are read from, so both
// must move together.
struct PlayState {
    int state = -1;
    float time = 0;  // normalised, unwrapped
    float prev = 0;  // time before this frame's advance
    bool fresh = true;      // has not reported events yet: its start time counts
    bool advanced = false;  // moved this frame
};

// A quaternion and its negative are the same rotation, so q is flipped to the reference's side
// before it is summed; otherwise two nearly equal rotations could cancel out. Contributions to one
// sum must share one reference. The result is not of unit length until finishBlend has run.
Quat addWeighted(const Quat& acc, Quat q, const Quat& reference, float w) {
    if (glm::dot(q, reference) < 0) q = -q;
    return Quat(acc.w + q.w * w, acc.x + q.x * w, acc.y + q.y * w, acc.z + q.z * w);
}

// Gives the weight missing below 1 to the fill rotation and normalises: a sum of weight 0.7 gets
// 0.3 of fill. Weight above 1 adds no fill and is evened out by the division. A sum that nearly
// cancels to zero has no direction to normalise, so the fill is returned instead.
Quat finishBlend(const Quat& acc, float weight, const Quat& fill) {
    Quat q = weight < 1 ? addWeighted(acc, fill, fill, 1 - weight) : acc;
    float len = glm::length(q);
    return len < 1e-8f ? fill : q / len;
}

// Mixes the components linearly and renormalises. Negating b when the dot product is negative
// makes the blend take the shorter way round.
Quat nlerpShortest(const Quat& a, Quat b, float f) {
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(Quat(a.w + (b.w - a.w) * f, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f,
                               a.z + (b.z - a.z) * f));
}

// One bone's blend accumulator while a layer is evaluated.
struct BoneBlend {
    // Zero rather than identity, because this is a running sum: an identity here would count as a
    // contribution without a weight.
    Quat rotation{0, 0, 0, 0};
    Vec3 position{0};
    float rotationWeight = 0;
    float positionWeight = 0;
};

// Scratch of one layer evaluation at a time, shared by every instance of the
// thread: a crowd then blends in memory that stays in cache rather than in
// accumulators of its own, cold by the time each character's turn comes.
BoneBlend* blendScratch(std::size_t bones) {
    // The contents are left over from the previous evaluation, so the caller clears the entries it
    // uses. Growing may move the buffer, so a pointer must not be kept across another call on the
    // same thread.
    thread_local std::vector<BoneBlend> scratch;
    if (scratch.size() < bones) scratch.resize(bones);  // grows once per larger skeleton
    return scratch.data();
}
}  // namespace

// One clip slot of the controller, bound to the skeleton. trackBones runs parallel to the clip's
// tracks and curves runs parallel to curveParams_, with null where the clip has no such curve.
// clip is a plain pointer into original or replacement, so it has to be chosen again whenever the
// replacement changes.
struct AnimationInstance::BoundClip {
    std::shared_ptr<const Clip> original;
    std::shared_ptr<const Clip> replacement;
    const Clip* clip = nullptr;  // the one that plays
    std::vector<int> trackBones;
    std::vector<const FloatCurve*> curves;  // per driven parameter
};

// Run-time state of one layer. Outside a transition only current plays; during one, next fades in
// as elapsed runs towards duration. While frozen is set, current is merely what gets reported: it
// neither advances nor adds to the pose, as frozenPose takes its place.
struct AnimationInstance::Layer {
    float weight = 1;
    PlayState current;
    PlayState next;
    bool inTransition = false;
    bool frozen = false;  // the transition fades out of a frozen pose, not a state
    const TransitionDef* transition = nullptr;  // null for cross-fades
    float elapsed = 0;
    float duration = 0;
    std::vector<unsigned char> mask;
    bool masked = false;
    bool rootChannels = false;  // unmasked override layer: drives root motion and curves
    Pose output;                // this layer's last blended pose (deltas when additive)
    Pose frozenPose;
    // Root motion of the last evaluation; lastDt is the step it covered. They are kept as a pair
    // so that a frozen fade can scale the motion to a step of another size.
    RootDelta lastRoot;
    float lastDt = 0;
    RootDelta frozenRoot;
    float frozenDt = 0;
};

AnimationInstance::~AnimationInstance() = default;

// ---- Overrides list ---------------------------------------------------------
std::shared_ptr<const Clip> ClipOverrides::get(std::string_view name) const {
    // Null stands both for an unknown name and for a known clip that has no replacement.
    for (const Entry& e : entries_)
        if (e.name == name) return e.replacement;
    return nullptr;
}

// Changes this list only; an instance follows once the list is passed to applyOverrides. Unknown
// names are refused rather than added. A null clip takes the replacement away, so the original
// plays again.
bool ClipOverrides::set(std::string_view name, std::shared_ptr<const Clip> clip) {
    for (Entry& e : entries_)
        if (e.name == name) {
            e.replacement = std::move(clip);
            return true;
        }
    return false;
}

// ---- Creation and binding ---------------------------------------------------
AnimationInstance::Created AnimationInstance::create(std::shared_ptr<const ControllerAsset> controller,
                                                     std::shared_ptr<const Skeleton> skeleton) {
    Created result;
    if (!controller || !skeleton) {
        result.error = {controller ? controller->source : "", "", "no controller or skeleton to bind"};
        return result;
    }
    std::unique_ptr<AnimationInstance> inst(new AnimationInstance());
    inst->controller_ = std::move(controller);
    inst->skeleton_ = std::move(skeleton);
    const ControllerAsset& c = *inst->controller_;
    inst->clips_.resize(c.clips.size());
    // The originals must be in place before bind, which searches them for curves and resolves
    // their tracks.
    for (std::size_t i = 0; i < c.clips.size(); ++i) inst->clips_[i].original = c.clips[i].clip;
    // On failure bind has filled in the error, and the instance is destroyed here while the
    // result's pointer stays unset.
    if (!inst->bind(&result.error)) return result;
    result.instance = std::move(inst);
    return result;
}

// A null skeleton binds again to the present one. If the new skeleton is refused, the old one is
// put back and bound once more; its masks have resolved against this controller before. A bind
// that succeeds ends in reset, so parameters, layer weights and states return to their defaults.
bool AnimationInstance::rebind(std::shared_ptr<const Skeleton> skeleton, AssetError* error) {
    if (skeleton) {
        std::shared_ptr<const Skeleton> old = skeleton_;
        skeleton_ = std::move(skeleton);
        AssetError local;
        if (!bind(error ? error : &local)) {
            skeleton_ = std::move(old);
            bind(nullptr);
            return false;
        }
        return true;
    }
    return bind(error);
}

// The steps build on each other: masks are resolved before any member changes, clips are chosen
// before the search for driven parameters, and tracks and curves are bound once that list is
// settled. reset comes last because it fills arrays sized here.
bool AnimationInstance::bind(AssetError* error) {
    const ControllerAsset& c = *controller_;
    const Skeleton& sk = *skeleton_;
    const std::size_t bones = static_cast<std::size_t>(sk.boneCount());

    // Masks first: a failure leaves the instance as it was.
    std::vector<std::vector<unsigned char>> masks(c.layers.size());
    for (std::size_t l = 0; l < c.layers.size(); ++l) {
        const LayerDef& def = c.layers[l];
        // A layer without a mask keeps an empty vector and is treated as acting on all bones.
        if (def.mask.empty()) continue;
        masks[l].assign(bones, 0);
        for (std::size_t m = 0; m < def.mask.size(); ++m) {
            int root = sk.resolve(def.mask[m]);
            if (root < 0) {
                if (error)
                    *error = {c.source, "/layers/" + std::to_string(l) + "/mask/" + std::to_string(m),
                              "no bone or humanoid bone '" + def.mask[m] + "' in the skeleton"};
                return false;
            }
            // A mask entry names the root of a subtree and switches on the bones in it. Entries
            // only add, so overlapping ones do no harm.
            for (int b = 0; b < sk.boneCount(); ++b)
                if (sk.isInSubtree(b, root)) masks[l][static_cast<std::size_t>(b)] = 1;
        }
    }

    values_.resize(c.parameters.size());
    velocities_.assign(c.parameters.size(), 0.0f);
    layers_.resize(c.layers.size());
    ikLayers_.clear();
    int maxLeaves = 1;
    for (std::size_t l = 0; l < c.layers.size(); ++l) {
        const LayerDef& def = c.layers[l];
        Layer& L = layers_[l];
        L.mask = std::move(masks[l]);
        L.masked = !def.mask.empty();
        L.rootChannels = !L.masked && def.blending == LayerBlending::Override;
        L.output.resize(bones);
        L.frozenPose.resize(bones);
        if (def.ikPass) ikLayers_.push_back(static_cast<int>(l));
        maxLeaves = std::max(maxLeaves, def.maxLeaves);
    }
    // Room for two leaf lists, one for each side of a transition. Since maxLeaves starts at 1, the
    // buffer is not empty even for a controller without layers.
    leafScratch_.assign(static_cast<std::size_t>(maxLeaves) * 2, Leaf{});
    // Grows this thread's scratch now, so that an update on the same thread need not allocate it
    // in the middle of a frame.
    blendScratch(bones);
    pose_ = sk.bindPose();
    computeWorldPose(Vec3(0), identityQuat());
    events_.clear();
    // fireEvents stops adding at the same limit, so the list does not reallocate during a frame.
    events_.reserve(kMaxEventsPerFrame);

    // Float parameters named like a curve of any clip are driven by it.
    curveParams_.clear();
    // Every slot needs its playing clip before the curve search below. The rest of the binding has
    // to wait, as its arrays are sized by the result of that search.
    for (std::size_t s = 0; s < clips_.size(); ++s) {
        clips_[s].clip = clips_[s].replacement ? clips_[s].replacement.get() : clips_[s].original.get();
    }
    for (std::size_t p = 0; p < c.parameters.size(); ++p) {
        if (c.parameters[p].type != ParameterType::Float) continue;
        bool driven = std::any_of(clips_.begin(), clips_.end(), [&](const BoundClip& bc) {
            return bc.clip && bc.clip->findCurve(c.parameters[p].name) != nullptr;
        });
        if (driven) curveParams_.push_back(static_cast<int>(p));
    }
    curveAccum_.assign(curveParams_.size(), 0.0f);
    curveLayer_.assign(curveParams_.size(), 0.0f);
    // The indices belong to the skeleton bound before and mean nothing on the new one, so the list
    // starts over here, unlike in applyOverrides.
    animatedBones_.clear();
    animated_.assign(bones, 0);
    for (std::size_t s = 0; s < clips_.size(); ++s) bindClip(static_cast<int>(s));
    noteAnimatedBones();
    reset();
    return true;
}

void AnimationInstance::noteAnimatedBones() {
    // Grows only: a pose frozen from a clip replaced since still holds its bones.
    for (const BoundClip& bc : clips_)
        for (int bone : bc.trackBones)
            if (bone >= 0 && !animated_[static_cast<std::size_t>(bone)]) {
                // The flag keeps a bone moved by several clips from entering the list twice. Bones
                // in the list that no playing clip moves any more gather no weight and come out of
                // finishBlend as the fill.
                animated_[static_cast<std::size_t>(bone)] = 1;
                animatedBones_.push_back(bone);
            }
    std::sort(animatedBones_.begin(), animatedBones_.end());
}

// Looks up names once so that a frame works with indices alone. curveParams_ must be final by now,
// since curves is sized and filled from it.
void AnimationInstance::bindClip(int slot) {
    BoundClip& bc = clips_[static_cast<std::size_t>(slot)];
    bc.clip = bc.replacement ? bc.replacement.get() : bc.original.get();
    bc.trackBones.clear();
    bc.curves.assign(curveParams_.size(), nullptr);
    if (!bc.clip) return;
    // A track whose bone is not found keeps its negative entry instead of being dropped; otherwise
    // the later entries would no longer line up with the clip's tracks.
    for (const BoneTrack& t : bc.clip->tracks) bc.trackBones.push_back(skeleton_->resolve(t.bone));
    for (std::size_t k = 0; k < curveParams_.size(); ++k)
        bc.curves[k] = bc.clip->findCurve(controller_->parameters[static_cast<std::size_t>(curveParams_[k])].name);
}

// Puts parameters, damping speeds, layer weights, states and pose back to the controller's
// defaults. The skeleton, the bound clips and their replacements stay as they are.
void AnimationInstance::reset() {
    const ControllerAsset& c = *controller_;
    for (std::size_t p = 0; p < c.parameters.size(); ++p) {
        const ParameterDef& d = c.parameters[p];
        values_[p] = {d.defaultFloat, d.defaultInt, d.defaultBool};
        velocities_[p] = 0;
    }
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        layers_[l].weight = c.layers[l].weight;
        resetLayer(static_cast<int>(l));
    }
    pose_ = skeleton_->bindPose();
    events_.clear();
    // Also drops the span, which still covered the events just cleared.
    frame_ = {};
}

void AnimationInstance::resetLayer(int layer) {
    Layer& L = layers_[static_cast<std::size_t>(layer)];
    // A new PlayState is fresh, so an event lying exactly on the start time is reported when the
    // state first advances.
    L.current = {};
    // With a negative entry the layer has no state: it is then neither advanced nor blended.
    L.current.state = controller_->layers[static_cast<std::size_t>(layer)].entry;
    L.next = {};
    L.inTransition = false;
    L.frozen = false;
    L.transition = nullptr;
    L.elapsed = L.duration = 0;
    L.output = skeleton_->bindPose();
    L.lastRoot = {};
    L.lastDt = 0;
}

// ---- Parameters -------------------------------------------------------------
std::optional<ParameterType> AnimationInstance::parameterType(int id) const {
    // Gate for the setters and getters below. An id out of range gives an empty optional, which
    // equals no type, so the callers' single comparison covers both a bad id and a wrong type.
    if (id < 0 || id >= static_cast<int>(values_.size())) return std::nullopt;
    return controller_->parameters[static_cast<std::size_t>(id)].type;
}

bool AnimationInstance::setFloat(int id, float value) {
    if (parameterType(id) != ParameterType::Float) return false;
    values_[static_cast<std::size_t>(id)].f = value;
    // A hard set ends any damping under way; otherwise the next damped call would start with the
    // old speed.
    velocities_[static_cast<std::size_t>(id)] = 0;
    return true;
}

bool AnimationInstance::setFloat(int id, float target, float dampTime, float dt) {
    if (parameterType(id) != ParameterType::Float) return false;
    auto i = static_cast<std::size_t>(id);
    // The parameter's own slot in velocities_ carries the speed from one call to the next, so
    // damping towards a moving target stays smooth over several frames.
    values_[i].f = smoothDamp(values_[i].f, target, velocities_[i], dampTime, dt);
    return true;
}

bool AnimationInstance::setInt(int id, int value) {
    if (parameterType(id) != ParameterType::Int) return false;
    values_[static_cast<std::size_t>(id)].i = value;
    return true;
}

bool AnimationInstance::setBool(int id, bool value) {
    if (parameterType(id) != ParameterType::Bool) return false;
    values_[static_cast<std::size_t>(id)].b = value;
    return true;
}

// The trigger stays set until a transition that uses it starts, or until resetTrigger or reset
// clears it. It can therefore wait several frames for the other conditions of that transition.
bool AnimationInstance::setTrigger(int id) {
    if (parameterType(id) != ParameterType::Trigger) return false;
    values_[static_cast<std::size_t>(id)].b = true;
    return true;
}

bool AnimationInstance::resetTrigger(int id) {
    if (parameterType(id) != ParameterType::Trigger) return false;
    values_[static_cast<std::size_t>(id)].b = false;
    return true;
}

// A bad id or another type reads as zero, which cannot be told from a stored zero; parameterType
// tells them apart. For a curve-driven parameter, update replaces the value with the blended
// curve.
float AnimationInstance::getFloat(int id) const {
    return parameterType(id) == ParameterType::Float ? values_[static_cast<std::size_t>(id)].f : 0.0f;
}

int AnimationInstance::getInt(int id) const {
    return parameterType(id) == ParameterType::Int ? values_[static_cast<std::size_t>(id)].i : 0;
}

// A trigger reads as true while it is set and not yet used up by a transition.
bool AnimationInstance::getBool(int id) const {
    auto t = parameterType(id);
    return (t == ParameterType::Bool || t == ParameterType::Trigger) && values_[static_cast<std::size_t>(id)].b;
}

// ---- Layers and states ------------------------------------------------------
int AnimationInstance::layerCount() const { return static_cast<int>(layers_.size()); }

float AnimationInstance::layerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<std::size_t>(layer)].weight : 0.0f;
}

bool AnimationInstance::setLayerWeight(int layer, float weight) {
    if (layer < 0 || layer >= layerCount()) return false;
    // The blend relies on the range 0 to 1. At 0 the layer's states and transitions still run, but
    // it adds no pose, root motion or events.
    layers_[static_cast<std::size_t>(layer)].weight = clamp01(weight);
    return true;
}

int AnimationInstance::stateIndex(int layer, std::string_view name) const {
    if (layer < 0 || layer >= layerCount()) return -1;
    return controller_->layers[static_cast<std::size_t>(layer)].findState(name);
}

StateInfo AnimationInstance::currentState(int layer) const {
    StateInfo info;
    if (layer < 0 || layer >= layerCount()) return info;
    const Layer& L = layers_[static_cast<std::size_t>(layer)];
    const LayerDef& def = controller_->layers[static_cast<std::size_t>(layer)];
    auto fill = [&](const PlayState& ps) {
        if (ps.state < 0) return;
        const StateDef& st = def.states[static_cast<std::size_t>(ps.state)];
        Leaf leaves[kMaxBlendChildren];
        // The leaves go into a local array, so a tree with more of them than it holds is not
        // collected; the count is then 0 and the reported length falls back to 1.
        int count = def.maxLeaves <= kMaxBlendChildren ? collectLeaves(def, ps.state, leaves) : 0;
        info.index = ps.state;
        info.name = st.name;
        info.tag = st.tag;
        info.normalizedTime = ps.time;
        info.length = stateLength(leaves, count);
        info.speed = stateSpeed(st);
        info.loop = st.loop;
    };
    fill(L.current);
    return info;
}

StateInfo AnimationInstance::nextState(int layer) const {
    StateInfo info;
    if (layer < 0 || layer >= layerCount()) return info;
    const Layer& L = layers_[static_cast<std::size_t>(layer)];
    // Outside a transition the info stays at its defaults.
    if (!L.inTransition || L.next.state < 0) return info;
    const LayerDef& def = controller_->layers[static_cast<std::size_t>(layer)];
    const StateDef& st = def.states[static_cast<std::size_t>(L.next.state)];
    Leaf leaves[kMaxBlendChildren];
    int count = def.maxLeaves <= kMaxBlendChildren ? collectLeaves(def, L.next.state, leaves) : 0;
    info.index = L.next.state;
    info.name = st.name;
    info.tag = st.tag;
    info.normalizedTime = L.next.time;
    info.length = stateLength(leaves, count);
    info.speed = stateSpeed(st);
    info.loop = st.loop;
    return info;
}

int AnimationInstance::currentStateIndex(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<std::size_t>(layer)].current.state : -1;
}

int AnimationInstance::nextStateIndex(int layer) const {
    if (layer < 0 || layer >= layerCount()) return -1;
    const Layer& L = layers_[static_cast<std::size_t>(layer)];
    // Next is reported only during a transition, matching nextState.
    return L.inTransition ? L.next.state : -1;
}

bool AnimationInstance::isInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[static_cast<std::size_t>(layer)].inTransition;
}

float AnimationInstance::transitionProgress(int layer) const {
    if (!isInTransition(layer)) return 0;
    const Layer& L = layers_[static_cast<std::size_t>(layer)];
    // Linear share of the fade: 0.3 elapsed of 0.5 gives 0.6. A duration of zero counts as
    // finished, which also avoids the division.
    return L.duration > 0 ? clamp01(L.elapsed / L.duration) : 1.0f;
}

// A cross-fade of zero duration, which startTransition turns into an immediate cut. Without a
// time, a state that is already playing is left alone; pass 0 to start it again.
bool AnimationInstance::play(std::string_view state, int layer, std::optional<float> normalizedTime) {
    return crossFade(state, 0, layer, normalizedTime);
}

bool AnimationInstance::crossFade(std::string_view state, float duration, int layer,
                                  std::optional<float> normalizedTime) {
    if (layer == -1) {
        // Layer -1 picks the first layer that has a state of this name. If none has, layer stays
        // -1 and the lookup below fails.
        for (int l = 0; l < layerCount() && layer < 0; ++l)
            if (stateIndex(l, state) >= 0) layer = l;
    }
    int idx = stateIndex(layer, state);
    if (idx < 0) return false;
    Layer& L = layers_[static_cast<std::size_t>(layer)];
    int playing = L.inTransition ? L.next.state : L.current.state;
    // During a transition the destination counts as playing. Without an explicit time, a repeated
    // request is thus met without a restart, so the same call may be made every frame. Giving a
    // time forces the start.
    if (!normalizedTime && playing == idx) return true;
    startTransition(layer, nullptr, idx, duration, normalizedTime.value_or(0.0f), Keep::Heavier);
    return true;
}

// ---- Overrides --------------------------------------------------------------
ClipOverrides AnimationInstance::overrides() const {
    ClipOverrides o;
    // A snapshot: the clips are shared, but editing the list leaves the instance unchanged until
    // it is applied.
    o.entries_.reserve(clips_.size());
    for (std::size_t s = 0; s < clips_.size(); ++s)
        o.entries_.push_back({controller_->clips[s].name, clips_[s].original, clips_[s].replacement});
    return o;
}

void AnimationInstance::applyOverrides(const ClipOverrides& overrides) {
    for (const ClipOverrides::Entry& e : overrides.entries()) {
        int slot = controller_->findClipSlot(e.name);
        // Names without a slot are ignored, and slots the list does not name keep their
        // replacement. States are not reset: their time is in cycles, so a swapped clip carries on
        // at the same fraction of its length.
        if (slot >= 0) clips_[static_cast<std::size_t>(slot)].replacement = e.replacement;
    }
    // Replacements may bring curves of their own: re-derive the driven
    // parameters and rebind every clip (allocation happens here, not per frame).
    curveParams_.clear();
    // All slots are chosen anew before the search below, as the old pointers may refer to clips
    // released by the assignment above.
    for (BoundClip& bc : clips_) bc.clip = bc.replacement ? bc.replacement.get() : bc.original.get();
    const ControllerAsset& c = *controller_;
    for (std::size_t p = 0; p < c.parameters.size(); ++p) {
        if (c.parameters[p].type != ParameterType::Float) continue;
        for (const BoundClip& bc : clips_)
            if (bc.clip && bc.clip->findCurve(c.parameters[p].name)) {
                curveParams_.push_back(static_cast<int>(p));
                break;
            }
    }
    curveAccum_.assign(curveParams_.size(), 0.0f);
    curveLayer_.assign(curveParams_.size(), 0.0f);
    for (std::size_t s = 0; s < clips_.size(); ++s) bindClip(static_cast<int>(s));
    noteAnimatedBones();
}

// Returns the clip that plays, thus the replacement where there is one. The pointer does not own
// the clip, and applying overrides may change it.
const Clip* AnimationInstance::clip(std::string_view name) const {
    int slot = controller_->findClipSlot(name);
    return slot < 0 ? nullptr : clips_[static_cast<std::size_t>(slot)].clip;
}

float AnimationInstance::clipLength(std::string_view name) const {
    const Clip* c = clip(name);
    return c ? c->length : 0.0f;
}

// ---- State machine ----------------------------------------------------------
void AnimationInstance::collectNode(const LayerDef& def, int node, float weight, Leaf* out, int& count) const {
    // Weights multiply on the way down. If a root blends 0.6 of a clip with 0.4 of a subtree that
    // splits evenly, the leaves come out as 0.6, 0.2 and 0.2. The caller must provide room for
    // def.maxLeaves entries.
    const MotionNode& n = def.nodes[static_cast<std::size_t>(node)];
    if (n.kind == MotionKind::Clip) {
        out[count++] = {n.clipSlot, weight};
        return;
    }
    float weights[kMaxBlendChildren];
    // An axis without a parameter reads as 0.
    float x = n.parameterX >= 0 ? values_[static_cast<std::size_t>(n.parameterX)].f : 0.0f;
    float y = n.parameterY >= 0 ? values_[static_cast<std::size_t>(n.parameterY)].f : 0.0f;
    childWeights(n, x, y, weights);
    // Children without weight are left out with their whole subtree, so their clips are not
    // sampled.
    for (std::size_t i = 0; i < n.children.size(); ++i)
        if (weights[i] > 0) collectNode(def, n.children[i].node, weight * weights[i], out, count);
}

int AnimationInstance::collectLeaves(const LayerDef& def, int state, Leaf* out) const {
    int motion = def.states[static_cast<std::size_t>(state)].motion;
    // A state without motion has no leaves. It still runs, with the length of 1 that stateLength
    // gives for an empty list.
    if (motion < 0) return 0;
    int count = 0;
    collectNode(def, motion, 1.0f, out, count);
    return count;
}

float AnimationInstance::stateLength(const Leaf* leaves, int count) const {
    float length = 0;
    for (int i = 0; i < count; ++i) {
        const Clip* c = clips_[static_cast<std::size_t>(leaves[i].slot)].clip;
        if (c) length += leaves[i].weight * c->length;
    }
    return length > 1e-6f ? length : 1.0f;
}

// The parameter multiplies the state's own speed. A negative product runs the time backwards,
// which fireEvents handles by reversing its order.
float AnimationInstance::stateSpeed(const StateDef& state) const {
    float s = state.speed;
    if (state.speedParameter >= 0) s *= values_[static_cast<std::size_t>(state.speedParameter)].f;
    return s;
}

// All conditions must hold, and an empty list holds at once. Triggers are only read here;
// startTransition clears them, so a trigger is not lost when another condition fails.
bool AnimationInstance::conditionsHold(const TransitionDef& t) const {
    for (const Condition& c : t.conditions) {
        const Value& v = values_[static_cast<std::size_t>(c.parameter)];
        switch (controller_->parameters[static_cast<std::size_t>(c.parameter)].type) {
            case ParameterType::Float:
            case ParameterType::Int: {
                float x = controller_->parameters[static_cast<std::size_t>(c.parameter)].type == ParameterType::Float
                              ? v.f
                              : static_cast<float>(v.i);
                bool ok = c.mode == ConditionMode::Greater   ? x > c.threshold
                          : c.mode == ConditionMode::Less    ? x < c.threshold
                          : c.mode == ConditionMode::Equals  ? x == c.threshold
                          : c.mode == ConditionMode::NotEquals ? x != c.threshold
                                                               : false;
                if (!ok) return false;
                break;
            }
            case ParameterType::Bool:
            case ParameterType::Trigger:
                // The If mode asks for true, and any other mode on a bool or trigger asks for
                // false.
                if ((c.mode == ConditionMode::If) != v.b) return false;
                break;
        }
    }
    return true;
}

// Looping states reach an exit time below 1 once per cycle, when the time
// crosses it; a later exit time, or any exit time of a state that does not
// loop, holds from the moment it is reached on.
bool AnimationInstance::exitTimeReached(const TransitionDef& t, const StateDef& from, float prev, float now) const {
    float e = t.exitTime;
    if (!from.loop || e >= 1) return from.loop ? (prev < e && now >= e) : now >= e;
    // Shifting by the exit time turns the crossing into a change of whole number. With an exit
    // time of 0.75, moving from 1.70 to 1.80 gives 0.95 and 1.05, whose floors 0 and 1 differ; a
    // further move to 1.90 leaves the floor at 1.
    return now >= e && std::floor(now - e) > std::floor(prev - e);
}

void AnimationInstance::startTransition(int layer, const TransitionDef* t, int to, float duration, float offset,
                                        Keep keep) {
    Layer& L = layers_[static_cast<std::size_t>(layer)];
    // Triggers are used up at the start of the transition, so one set starts one transition.
    // Layers share the parameters and are updated in order, so a later layer already finds the
    // trigger cleared in the same frame.
    if (t && t->usesTrigger) {
        for (const Condition& c : t->conditions)
            if (controller_->parameters[static_cast<std::size_t>(c.parameter)].type == ParameterType::Trigger)
                values_[static_cast<std::size_t>(c.parameter)].b = false;
    }
    PlayState dest;
    dest.state = to;
    // With prev equal to time nothing has been crossed yet; the first advance opens the interval.
    dest.time = dest.prev = offset;
    // An immediate cut also abandons a running transition together with its frozen pose.
    if (duration <= 0) {
        L.current = dest;
        L.next = {};
        L.inTransition = L.frozen = false;
        L.transition = nullptr;
        return;
    }
    if (L.inTransition) {
        // Cutting into a running transition: fade out of the pose it had
        // reached, carrying on its root motion, so nothing pops.
        L.frozenPose.positions.assign(L.output.positions.begin(), L.output.positions.end());
        // The output is still that of the last evaluation, because states are updated before any
        // layer is blended.
        L.frozenPose.rotations.assign(L.output.rotations.begin(), L.output.rotations.end());
        L.frozenRoot = L.lastRoot;
        L.frozenDt = L.lastDt;
        // The state reported as current: the side the new transition leaves from.
        bool destination = keep == Keep::Destination || (keep == Keep::Heavier && transitionProgress(layer) >= 0.5f);
        // Decided before elapsed is cleared below, since Heavier reads the progress of the old
        // transition: at 0.6 the destination becomes current, at 0.4 the source stays.
        if (destination) L.current = L.next;
        L.frozen = true;
    }
    L.next = dest;
    L.inTransition = true;
    L.transition = t;
    L.elapsed = 0;
    L.duration = duration;
}

// Advances the playing states, completes a transition that has run its time, and only then looks
// for a new one. A transition found here starts at its offset and first advances in the next
// update.
void AnimationInstance::updateLayerStates(int layer, float dt) {
    Layer& L = layers_[static_cast<std::size_t>(layer)];
    const LayerDef& def = controller_->layers[static_cast<std::size_t>(layer)];
    // States that do not move this frame must not report events or root motion, and evaluateLayer
    // goes by this flag.
    L.current.advanced = L.next.advanced = false;
    if (L.current.state < 0) return;
    Leaf* leaves = leafScratch_.data();
    auto advance = [&](PlayState& ps) {
        int n = collectLeaves(def, ps.state, leaves);
        float len = stateLength(leaves, n);
        ps.prev = ps.time;
        // Dividing by the blended length turns elapsed time into cycles: a step of 0.1 at speed 2
        // and length 0.5 adds 0.4.
        ps.time += dt * stateSpeed(def.states[static_cast<std::size_t>(ps.state)]) / len;
        ps.advanced = true;
    };
    if (!L.frozen) advance(L.current);
    if (L.inTransition) {
        advance(L.next);
        L.elapsed += dt;
        if (L.elapsed >= L.duration) {
            // The destination moves over whole, with its prev, fresh and advanced values, so the
            // interval it covered this frame still yields its events and root motion.
            L.current = L.next;
            L.next = {};
            L.inTransition = L.frozen = false;
            L.transition = nullptr;
        }
    }

    // At most one transition starts per layer and frame.
    auto tryList = [&](const std::vector<TransitionDef>& list, const PlayState* from) -> const TransitionDef* {
        // List order is priority: the first transition that passes all the tests wins.
        for (const TransitionDef& t : list) {
            // The transition under way must not start itself again, which would set its elapsed
            // time back to zero each frame while its conditions hold. The address identifies it,
            // as the definitions stay in place in the controller.
            if (&t == L.transition) continue;
            int playing = L.inTransition ? L.next.state : L.current.state;
            // Transitions from any state would otherwise keep restarting the state they lead to
            // for as long as their conditions hold.
            if (!from && t.to == playing && !t.canTransitionToSelf) continue;
            if (from && L.inTransition && t.to == L.next.state) continue;
            // An exit time is measured on the state being left. The list for any state has no such
            // state, so its entries with an exit time are passed over.
            if (t.hasExitTime &&
                !(from && exitTimeReached(t, def.states[static_cast<std::size_t>(from->state)], from->prev, from->time)))
                continue;
            if (!conditionsHold(t)) continue;
            return &t;
        }
        return nullptr;
    };
    // Transitions from any state are tried first and may cut into a running transition whatever
    // its interruption mode is.
    const TransitionDef* chosen = tryList(def.anyState, nullptr);
    bool fromDestination = false;
    if (!chosen && !L.inTransition) {
        chosen = tryList(def.states[static_cast<std::size_t>(L.current.state)].transitions, &L.current);
    } else if (!chosen) {
        // A cross-fade has no definition and so no interruption mode: until it ends, only a
        // transition from any state or another request can replace it.
        Interruption mode = L.transition ? L.transition->interruption : Interruption::None;
        auto source = [&] {
            // A frozen source no longer advances, so its own transitions are not considered.
            return L.frozen ? nullptr
                            : tryList(def.states[static_cast<std::size_t>(L.current.state)].transitions, &L.current);
        };
        auto destination = [&] {
            const TransitionDef* d = tryList(def.states[static_cast<std::size_t>(L.next.state)].transitions, &L.next);
            // Remembered so that startTransition keeps the destination as the current state, the
            // side the new transition leaves from.
            if (d) fromDestination = true;
            return d;
        };
        switch (mode) {
            case Interruption::None: break;
            case Interruption::Source: chosen = source(); break;
            case Interruption::Destination: chosen = destination(); break;
            case Interruption::SourceThenDestination:
                chosen = source();
                if (!chosen) chosen = destination();
                break;
            case Interruption::DestinationThenSource:
                chosen = destination();
                if (!chosen) chosen = source();
                break;
        }
    }
    if (!chosen) return;
    // The chosen pointer refers into one of the controller's lists, so its address tells whether
    // it came from the one for any state. Such a transition leaves neither side in particular, and
    // the heavier one is kept.
    const bool anyState = chosen >= def.anyState.data() && chosen < def.anyState.data() + def.anyState.size();
    startTransition(layer, chosen, chosen->to, chosen->duration, chosen->offset,
                    anyState ? Keep::Heavier : fromDestination ? Keep::Destination : Keep::Source);
}

// ---- Events -----------------------------------------------------------------
void AnimationInstance::fireEvents(int layer, int state, const Leaf& leaf, float prev, float now, bool inclusive,
                                   float weight) {
    const Clip* c = clips_[static_cast<std::size_t>(leaf.slot)].clip;
    if (!c || c->events.empty() || c->length <= 0) return;
    const bool loop = controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)].loop;
    const float L = c->length;
    // Events are timed within the clip, so the interval goes from cycles to clip time. With a
    // length of 2, moving from 0.9 to 1.1 covers 1.8 to 2.2.
    float a = prev * L, b = now * L;
    auto emit = [&](const ClipEvent& e) {
        if (events_.size() < static_cast<std::size_t>(kMaxEventsPerFrame))
            events_.push_back({&e, c, layer, state, weight});
        else
            ++frame_.droppedEvents;
    };
    const bool forward = b >= a;
    auto crossed = [&](float te) {
        // The start of the interval is left out and the end is included, so an event on the border
        // between two frames fires once. The inclusive flag adds the start for a state that has
        // not reported yet.
        return forward ? ((te > a || (inclusive && te == a)) && te <= b) : ((te < a || (inclusive && te == a)) && te >= b);
    };
    if (!loop) {
        // Past its end the clip stays there: both ends of the interval clamp to the length, and
        // the check below keeps the last event from firing again.
        a = std::clamp(a, 0.0f, L);
        b = std::clamp(b, 0.0f, L);
        if (a == b && !inclusive) return;
        if (forward) {
            for (const ClipEvent& e : c->events)
                if (crossed(e.time)) emit(e);
        } else {
            // Backward playback walks the list from its end, so in a list sorted by time the
            // events come out in the order they are passed.
            for (auto it = c->events.rbegin(); it != c->events.rend(); ++it)
                if (crossed(it->time)) emit(*it);
        }
        return;
    }
    // First and last cycle touched. For 1.8 to 2.2 with a length of 2 these are 0 and 1, so an
    // event at 0.1 is tested at 0.1 and at 2.1, and the second fires.
    double k0 = std::floor(static_cast<double>(std::min(a, b)) / L);
    double k1 = std::floor(static_cast<double>(std::max(a, b)) / L);
    double cycles = k1 - k0 + 1;
    // Bounds the loop when one step spans a vast number of cycles; the frame could not hold that
    // many events anyway.
    double limit = std::min(cycles, static_cast<double>(kMaxEventsPerFrame) + 1);
    for (double i = 0; i < limit; ++i) {
        double k = forward ? k0 + i : k1 - i;
        if (forward) {
            for (const ClipEvent& e : c->events)
                if (crossed(static_cast<float>(k * L + e.time))) emit(e);
        } else {
            for (auto it = c->events.rbegin(); it != c->events.rend(); ++it)
                if (crossed(static_cast<float>(k * L + it->time))) emit(*it);
        }
    }
    // Cycles the loop did not visit count as dropped in full, with all the clip's events in each.
    if (cycles > limit) frame_.droppedEvents += static_cast<int>((cycles - limit) * static_cast<double>(c->events.size()));
}

// ---- Pose -------------------------------------------------------------------
void AnimationInstance::evaluateLayer(int layer, float dt) {
    Layer& L = layers_[static_cast<std::size_t>(layer)];
    const LayerDef& def = controller_->layers[static_cast<std::size_t>(layer)];
    const Skeleton& sk = *skeleton_;
    const Pose& bind = sk.bindPose();
    const float lw = L.weight;
    // A state stops being fresh only after it has advanced. One started in this frame's update has
    // not moved yet and must still report its start time in the next.
    auto settle = [&] {
        if (L.current.advanced) L.current.fresh = false;
        if (L.next.advanced) L.next.fresh = false;
    };
    // A layer without weight records no root motion, so a later frozen fade has none to carry on.
    // Settling here keeps a start event from firing late once the weight returns.
    if (L.current.state < 0 || lw <= 0) {
        L.lastRoot = {};
        L.lastDt = dt;
        settle();
        return;
    }
    const bool additive = def.blending == LayerBlending::Additive;
    // Share of the destination; the source side gets the rest, so the two add up to 1.
    const float t = L.inTransition ? (L.duration > 0 ? clamp01(L.elapsed / L.duration) : 1.0f) : 0.0f;

    // Only bones some clip moves are accumulated and read.
    BoneBlend* acc = blendScratch(bind.size());
    for (int animatedBone : animatedBones_) acc[animatedBone] = BoneBlend{};
    Vec3 rootPos(0);
    Quat rootRot(0, 0, 0, 0);
    float rootW = 0;
    float* curveLayer = curveLayer_.data();
    const std::size_t curveCount = curveParams_.size();
    for (std::size_t k = 0; k < curveCount; ++k) curveLayer[k] = 0;
    const unsigned char* mask = L.masked ? L.mask.data() : nullptr;
    // Optional filter by bone, where null asks for all of them. A bone passed over keeps what
    // pose_ already holds.
    const unsigned char* wanted = evaluated_;
    auto skip = [&](std::size_t b) { return (mask && !mask[b]) || (wanted && !wanted[b]); };

    auto addState = [&](PlayState& ps, float ws, Leaf* leaves) {
        if (ws <= 0) return;
        const StateDef& st = def.states[static_cast<std::size_t>(ps.state)];
        int count = collectLeaves(def, ps.state, leaves);
        int dominant = -1;
        // Only the heaviest leaf reports events, and the first wins a tie. Otherwise a blend of
        // two clips that both carry footsteps would report them twice.
        for (int i = 0; i < count; ++i)
            if (dominant < 0 || leaves[i].weight > leaves[dominant].weight) dominant = i;
        for (int i = 0; i < count; ++i) {
            // Share of the clip within the layer: a source at 0.75 with a leaf of 0.4 contributes
            // 0.3. The layer's own weight comes in later, when the result is blended into the
            // pose.
            const float w = ws * leaves[i].weight;
            if (w <= 1e-6f) continue;
            const BoundClip& bc = clips_[static_cast<std::size_t>(leaves[i].slot)];
            if (!bc.clip) continue;
            const Clip& c = *bc.clip;
            // The leaves share one time in cycles and scale it by their own length: at 0.5, a clip
            // of length 1.0 is read at 0.5 and one of 0.6 at 0.3, which keeps the blended clips in
            // step.
            const float tNow = ps.time * c.length;
            const float lt = c.localTime(tNow, st.loop);
            for (std::size_t k = 0; k < c.tracks.size(); ++k) {
                int bone = bc.trackBones[k];
                if (bone < 0 || skip(static_cast<std::size_t>(bone))) continue;
                const BoneTrack& track = c.tracks[k];
                auto b = static_cast<std::size_t>(bone);
                if (!track.rotations.empty()) {
                    Quat q = track.sampleRotation(lt);
                    // An additive track counts as the change since its first key, so a clip that
                    // holds still adds nothing.
                    if (additive) q = glm::conjugate(track.rotations.front()) * q;
                    acc[b].rotation = addWeighted(acc[b].rotation, q, additive ? identityQuat() : bind.rotations[b], w);
                    // Rotation and position are weighed separately, because a track may have keys
                    // for just one of them; what is missing is filled in below.
                    acc[b].rotationWeight += w;
                }
                if (!track.positions.empty()) {
                    Vec3 p = track.samplePosition(lt);
                    if (additive) p -= track.positions.front();
                    acc[b].position += p * w;
                    acc[b].positionWeight += w;
                }
            }
            if (L.rootChannels) {
                if (ps.advanced) {
                    // Gets the unwrapped times, so that a step across the end of a loop still
                    // shows as forward motion.
                    RootDelta d = c.rootDelta(ps.prev * c.length, tNow, st.loop);
                    rootPos += d.position * w;
                    rootRot = addWeighted(rootRot, d.rotation, identityQuat(), w);
                    rootW += w;
                }
                for (std::size_t k = 0; k < curveCount; ++k) {
                    const FloatCurve* curve = bc.curves[k];
                    // A clip without this curve stands for the parameter's default. Blending 0.6
                    // of a clip whose curve reads 1 with 0.4 of one without it gives 0.6 when the
                    // default is 0.
                    float v = curve ? curve->sample(lt)
                                    : controller_->parameters[static_cast<std::size_t>(curveParams_[k])].defaultFloat;
                    curveLayer[k] += v * w;
                }
            }
        }
        if (ps.advanced && dominant >= 0)
            fireEvents(layer, ps.state, leaves[dominant], ps.prev, ps.time, ps.fresh, lw * ws * leaves[dominant].weight);
    };

    Leaf* leavesA = leafScratch_.data();
    Leaf* leavesB = leafScratch_.data() + leafScratch_.size() / 2;
    float frozenW = 0;
    if (L.frozen) {
        frozenW = 1 - t;
        for (int animatedBone : animatedBones_) {
            const auto b = static_cast<std::size_t>(animatedBone);
            if (skip(b)) continue;
            acc[b].rotation = addWeighted(acc[b].rotation, L.frozenPose.rotations[b],
                                          additive ? identityQuat() : bind.rotations[b], frozenW);
            acc[b].rotationWeight += frozenW;
            acc[b].position += L.frozenPose.positions[b] * frozenW;
            acc[b].positionWeight += frozenW;
        }
        if (L.rootChannels && L.frozenDt > 0) {
            // The frozen motion covered frozenDt, so it is scaled to keep its speed when frame
            // times vary: a step of 0.02 after one of 0.01 doubles it.
            float f = dt / L.frozenDt;
            rootPos += L.frozenRoot.position * f * frozenW;
            rootRot = addWeighted(rootRot, slerp(identityQuat(), L.frozenRoot.rotation, f), identityQuat(), frozenW);
            rootW += frozenW;
        }
        // No clip is sampled for the frozen side, so the parameter's present value stands in and
        // fades out with the pose.
        if (L.rootChannels)
            for (std::size_t k = 0; k < curveCount; ++k)
                curveLayer[k] += values_[static_cast<std::size_t>(curveParams_[k])].f * frozenW;
    } else {
        addState(L.current, L.inTransition ? 1 - t : 1.0f, leavesA);
    }
    if (L.inTransition) addState(L.next, t, leavesB);

    // Bones no clip animated take the bind pose (override) or no change
    // (additive); those no clip ever moves hold the bind pose already.
    const Quat fillRot = identityQuat();
    for (int animatedBone : animatedBones_) {
        const auto b = static_cast<std::size_t>(animatedBone);
        if (skip(b)) continue;
        Quat q = finishBlend(acc[b].rotation, acc[b].rotationWeight, additive ? fillRot : bind.rotations[b]);
        Vec3 p = acc[b].position + (additive ? Vec3(0) : bind.positions[b]) * std::max(0.0f, 1 - acc[b].positionWeight);
        // Stored before the layer weight is applied, so a fade that freezes this pose starts from
        // the layer's own result and is weighted only once.
        L.output.rotations[b] = q;
        L.output.positions[b] = p;
        // An additive layer multiplies its delta onto the pose so far, shrunk towards identity by
        // the layer weight. An override layer replaces the pose, or at partial weight moves it
        // part of the way from what the layers below left.
        if (additive) {
            pose_.rotations[b] = glm::normalize(pose_.rotations[b] * (lw >= 1 ? q : nlerpShortest(fillRot, q, lw)));
            pose_.positions[b] += p * lw;
        } else if (lw >= 1) {
            pose_.rotations[b] = q;
            pose_.positions[b] = p;
        } else {
            pose_.rotations[b] = nlerpShortest(pose_.rotations[b], q, lw);
            pose_.positions[b] = glm::mix(pose_.positions[b], p, lw);
        }
    }

    if (L.rootChannels) {
        // Rotation weight that is missing counts as no turn. The position needs no fill, since
        // missing weight simply adds no movement.
        RootDelta layerRoot{rootPos, finishBlend(rootRot, rootW, identityQuat())};
        frame_.rootMotion.position = glm::mix(frame_.rootMotion.position, layerRoot.position, lw);
        frame_.rootMotion.rotation = nlerpShortest(frame_.rootMotion.rotation, layerRoot.rotation, lw);
        L.lastRoot = layerRoot;
        // Moves the value from that of the earlier layers towards this one's by the layer weight:
        // from 0 to 1 at weight 0.5 gives 0.5.
        for (std::size_t k = 0; k < curveCount; ++k) curveAccum_[k] += (curveLayer[k] - curveAccum_[k]) * lw;
    }
    L.lastDt = dt;
    settle();
}

const AnimationFrame& AnimationInstance::update(float dt) {
    events_.clear();
    frame_.rootMotion = {};
    frame_.droppedEvents = 0;
    // All layers finish stepping before any is blended, so their conditions see none of the curve
    // values of this frame.
    for (int l = 0; l < layerCount(); ++l) updateLayerStates(l, dt);

    const Pose& bind = skeleton_->bindPose();
    // Copies into the existing arrays, which bind has given the same size, so no allocation is
    // needed. Bones that no layer touches are thereby back in the bind pose.
    std::copy(bind.positions.begin(), bind.positions.end(), pose_.positions.begin());
    std::copy(bind.rotations.begin(), bind.rotations.end(), pose_.rotations.begin());
    // The layers blend over the defaults, so a driven parameter falls back to its default when no
    // layer with weight drives it.
    for (std::size_t k = 0; k < curveAccum_.size(); ++k)
        curveAccum_[k] = controller_->parameters[static_cast<std::size_t>(curveParams_[k])].defaultFloat;
    for (int l = 0; l < layerCount(); ++l) evaluateLayer(l, dt);
    // Written back only after the last layer, so blend trees and speeds do not change halfway
    // through a frame. This replaces whatever setFloat gave a driven parameter.
    for (std::size_t k = 0; k < curveAccum_.size(); ++k)
        values_[static_cast<std::size_t>(curveParams_[k])].f = curveAccum_[k];
    // The span looks into events_, so it must be read before the next update, reset or bind clears
    // the list.
    frame_.events = std::span<const FiredEvent>(events_.data(), events_.size());
    return frame_;
}

// ---- Inverse kinematics -----------------------------------------------------
const WorldPose& AnimationInstance::computeWorldPose(const Vec3& rootPosition, const Quat& rootRotation) {
    // The qualifier is needed: inside the class the plain name finds the member, which hides the
    // free function. update does not refresh world_, so this has to be called again after the pose
    // changes.
    Platform::computeWorldPose(*skeleton_, pose_, rootPosition, rootRotation, world_);
    return world_;
}

// Opens an IK pass on the pose as it is now. The order is update, beginIk, goals set on the
// returned request, then applyIk. The request is a member used again each time, so a new call
// starts over.
IkRequest& AnimationInstance::beginIk(const Vec3& rootPosition, const Quat& rootRotation) {
    computeWorldPose(rootPosition, rootRotation);
    ik_.begin(*skeleton_, world_);
    return ik_;
}

// Relies on beginIk having filled world_ and the request from the present pose; an update in
// between would leave them out of step with pose_.
void AnimationInstance::applyIk() { ik_.apply(*skeleton_, pose_, world_); }

}  // namespace Halvenmark::Fennick::Platform
