/*
 * Owns a scene's objects, drives their components through the phases of a frame, and copies and
 * destroys object trees. Objects are first built detached; attach then gives their components a
 * creation index, enters them in the per-type and per-hook lists and, in a live scene, runs the
 * create and enable calls. Enabling queues a component for its start, which runs before the next
 * physics, frame or late pass. Destruction works in two stages: components are marked and receive
 * their last calls, and releaseDestroyed frees the memory once no pass is walking the pointer
 * lists.
 */
#include "platform/scene.hpp"

#include "platform/component_type.hpp"
#include "platform/field_io.hpp"
#include "platform/log.hpp"
#include "platform/runtime.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Platform {

Scene::Scene(Runtime* runtime, bool live, std::string name, std::string path)
    : runtime_(runtime),
      live_(live),
      name_(std::move(name)),
      path_(std::move(path)),
      settings_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {
    // Even an empty scene takes a fresh number, so a list cached from another scene cannot match
    // this one.
    bumpRevision();
    if (runtime_) {
        // The scheduler keeps pointers into the runtime's time, so the runtime must outlive the
        // scene.
        routines_.setClock(&runtime_->time().time, &runtime_->time().frameCount);
        routines_.onFailure = [this](const Component* owner, const std::string& routine, const std::string& what) {
            runtime_->log().error("Routine " + routine + " failed: " + what, owner);
        };
    }
}

void Scene::setSettings(const nlohmann::json& settings) { *settings_ = settings; }

Scene::~Scene() {
    tearingDown_ = true;
    if (live_) {
        // Unload: every enabled component is disabled, every created one destroyed, in creation order.
        std::vector<Component*> all = components_;
        // The walk uses a copy because the calls may add components to components_. All disable
        // calls come before the first destroy call, so no component is disabled after a neighbour
        // was destroyed by this loop.
        for (Component* c : all)
            if (c->activeAndEnabled_) disableComponent(*c);
        for (Component* c : all)
            if (c->created_ && !c->destroyed_) {
                c->destroyed_ = true;
                c->refreshDispatchable();
                routines_.stopAll(c);
                c->onDestroy();
            }
    }
    for (auto& o : objects_) o->transform_->detachForDestroy();
    // Systems may still hold engine resources owned by components; components go first.
    objects_.clear();
    systems_.clear();
}

// ---- Objects ------------------------------------------------------------------

SceneObject* Scene::newDetachedObject(std::string name, const ComponentType* transformType) {
    auto obj = std::unique_ptr<SceneObject>(new SceneObject());
    obj->name_ = std::move(name);
    obj->scene_ = this;
    // A copy passes its source's transform type here; otherwise a plain Transform is made. A given
    // type must derive from Transform, because the cast below is unchecked.
    const ComponentType& tt = transformType ? *transformType : componentType<Transform>();
    std::unique_ptr<Component> t = tt.create();
    t->object_ = obj.get();
    t->type_ = &tt;
    obj->transform_ = static_cast<Transform*>(t.get());
    t->transform_ = obj->transform_;
    // The transform is always the component at index 0. copyTree and instantiateComponent rely on
    // this when they start counting at 1.
    obj->components_.push_back(std::move(t));
    SceneObject* raw = obj.get();
    // The scene owns the object from here on, attached or not, so roots() also returns detached
    // objects that have no parent.
    objects_.push_back(std::move(obj));
    return raw;
}

SceneObject* Scene::createObject(std::string name, Transform* parent) {
    SceneObject* obj = newDetachedObject(std::move(name));
    // The parent is set before attach so that the active state is worked out from it and onCreate
    // already sees the final place.
    if (parent) obj->transform().setParent(parent, false);
    attach({obj});
    return obj;
}

// Copies the structure only: objects, transforms and blank components of the same types. It
// records each source and copy in the map and in pairs, from which copyDetached then fills the
// fields. The copies have not been created or started, whatever state the source is in.
SceneObject* Scene::copyTree(const SceneObject& src, Transform* parent, RefRedirect& map,
                             std::vector<std::pair<Component*, const Component*>>& pairs) {
    SceneObject* dst = newDetachedObject(src.name_, &src.transform_->type());
    dst->tag_ = src.tag_;
    dst->layer_ = src.layer_;
    dst->activeSelf_ = src.activeSelf_;
    dst->hideInHierarchy_ = src.hideInHierarchy_;
    map.add(&src, dst);
    Transform& t = *dst->transform_;
    if (parent) t.setParent(parent, false);
    t.setLocalPosition(src.transform_->localPosition());
    t.setLocalRotation(src.transform_->localRotation());
    t.setLocalScale(src.transform_->localScale());
    map.add(src.transform_, dst->transform_);
    pairs.push_back({dst->transform_, src.transform_});
    dst->transform_->enabled_ = src.transform_->enabled_;
    for (std::size_t i = 1; i < src.components_.size(); ++i) {
        const Component& sc = *src.components_[i];
        // Skipping destroyed components closes the gaps, so later components can have a lower
        // index on the copy than on the source.
        if (sc.destroyed_) continue;
        std::unique_ptr<Component> c = sc.type().create();
        c->object_ = dst;
        c->transform_ = dst->transform_;
        c->type_ = &sc.type();
        c->enabled_ = sc.enabled_;
        map.add(&sc, c.get());
        pairs.push_back({c.get(), &sc});
        dst->components_.push_back(std::move(c));
    }
    for (Transform* child : src.transform_->children()) copyTree(child->object(), dst->transform_, map, pairs);
    return dst;
}

SceneObject* Scene::copyDetached(const SceneObject& source) {
    RefRedirect map;
    std::vector<std::pair<Component*, const Component*>> pairs;
    SceneObject* root = copyTree(source, nullptr, map, pairs);
    // Fields first for every component, then redirection: a field may point at a later sibling.
    for (auto& [dst, src] : pairs) dst->type().copyFields(*dst, *src);
    for (auto& [dst, src] : pairs) dst->type().redirect(*dst, map);
    return root;
}

SceneObject* Scene::instantiate(const SceneObject& source, Transform* parent) {
    SceneObject* root = copyDetached(source);
    if (parent) root->transform().setParent(parent, false);
    // A copy of a child object taken out on its own stands where the original stands.
    else if (source.transform().parent())
        root->transform().setPositionAndRotation(source.transform().position(), source.transform().rotation());
    attach({root});
    return root;
}

SceneObject* Scene::instantiate(const SceneObject& source, const Vec3& position, const Quat& rotation,
                                Transform* parent) {
    SceneObject* root = copyDetached(source);
    if (parent) root->transform().setParent(parent, false);
    // The pose is applied after parenting and before attach, so the creation calls already see the
    // requested position and rotation.
    root->transform().setPositionAndRotation(position, rotation);
    attach({root});
    return root;
}

Component* Scene::instantiateComponent(const Component& c, const Vec3* pos, const Quat* rot, Transform* parent) {
    // The component's own object and what hangs below it, never the objects above it.
    if (c.destroyed_) return nullptr;
    // When a position is given, a rotation must be given too, since both pointers are dereferenced
    // together.
    const SceneObject& src = c.object();
    // Its place on the copy: the copy leaves out components whose destruction has taken effect.
    std::size_t index = 0;
    // Counts the surviving components between the transform and this one. For a transform, a
    // destroyed A, then B and C, asking for C counts only B: the index is 1, and C's copy sits at
    // 1 + 1 = 2, after the copied transform and B.
    for (std::size_t i = 1; i < src.components_.size() && src.components_[i].get() != &c; ++i)
        if (!src.components_[i]->destroyed_) ++index;
    SceneObject* copy = pos ? instantiate(src, *pos, *rot, parent) : instantiate(src, parent);
    if (&c == src.transform_) return copy->transform_;
    return copy->components_[index + 1].get();
}

std::vector<SceneObject*> Scene::roots() const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (!o->transform_->parent()) out.push_back(o.get());
    return out;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
    // An object destroyed without delay is passed over from that moment, although it is still in
    // objects_; one with a delay is still found until it goes.
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyPending_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyPending_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

SceneObject* Scene::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

// ---- Registration and lifecycle ---------------------------------------------------

void Scene::bumpRevision() {
    // The counter is shared by all scenes, so a revision number is not used twice, even by scenes
    // that follow one another.
    static std::uint64_t next = 0;
    componentsRevision_ = ++next;
}

void Scene::registerComponent(Component& c) {
    // Index 0 means not registered, which is why numbering starts at 1. A second registration does
    // nothing.
    if (c.creationIndex_ != 0) return;
    c.creationIndex_ = nextCreationIndex_++;
    components_.push_back(&c);
    const std::type_index type = typeid(c);
    // The size before the push is the slot of the new list: the first type gets 0, the second 1.
    // Lists are emptied but never removed from byType_, so stored slots stay valid.
    auto [slot, added] = typeSlots_.try_emplace(type, byType_.size());
    if (added) byType_.push_back({type, {}});
    byType_[slot->second].items.push_back(&c);
    bumpRevision();
    std::uint32_t h = c.type().hooks;
    if (h & HookFrame) frame_.push_back(&c);
    if (h & HookLateFrame) late_.push_back(&c);
    if (h & HookPhysicsStep) physics_.push_back(&c);
    if (h & HookRootMotion) rootMotion_.push_back(&c);
    if (h & HookInverseKinematics) ik_.push_back(&c);
}

void Scene::registerTree(SceneObject& root) {
    std::vector<SceneObject*> tree;
    collectSubtree(root, tree);
    for (SceneObject* o : tree) {
        const Transform* p = o->transform_->parent();
        // Parents come before children in the tree, so the parent's state is already up to date.
        // Under an inactive parent, a child with its own flag set still ends up inactive.
        o->activeInHierarchy_ = o->activeSelf_ && (!p || p->object().activeInHierarchy_);
        for (auto& c : o->components_) registerComponent(*c);
    }
}

void Scene::attach(const std::vector<SceneObject*>& roots) {
    // Every tree is registered before any creation call, so an onCreate in the first root can find
    // components in the last one.
    for (SceneObject* r : roots) registerTree(*r);
    if (!live_) return;
    for (SceneObject* r : roots) runActivation(*r);
}

void Scene::onComponentAdded(Component& c) {
    SceneObject& o = c.object();
    // Components added to an object that is still being built are registered with it.
    if (o.transform_->creationIndex_ == 0) return;
    registerComponent(c);
    c.onAddedAtRunTime();
    for (auto& [id, s] : systems_) s->componentAdded(c);
    if (!live_ || !o.activeInHierarchy_) return;
    // Set before the call, so that an activation triggered from within onCreate does not create
    // the component again.
    c.created_ = true;
    c.onCreate();
    // The conditions are tested again because onCreate may have disabled or destroyed the
    // component or deactivated its object.
    if (c.enabled_ && o.activeInHierarchy_ && !c.destroyed_) enableComponent(c);
}

void Scene::objectRetagged(SceneObject& object) {
    if (object.transform_->creationIndex_ == 0) return;  // still being built
    for (auto& [id, s] : systems_) s->objectRetagged(object);
}

void Scene::objectRelayered(SceneObject& object) {
    if (object.transform_->creationIndex_ == 0) return;
    for (auto& [id, s] : systems_) s->objectRelayered(object);
}

void Scene::collectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
    // Lists parents before their children. Callers walk this snapshot, so calls that move objects
    // around do not disturb the walk.
    out.push_back(&root);
    for (Transform* child : root.transform_->children()) collectSubtree(child->object(), out);
}

void Scene::enableComponent(Component& c) {
    if (c.activeAndEnabled_) return;
    c.activeAndEnabled_ = true;
    // dispatch looks only at the cached dispatchable_ flag, so each change to the enabled, started
    // or destroyed state has to be followed by this refresh.
    c.refreshDispatchable();
    // Disabling and enabling again before the start leaves a single entry in the queue.
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.push_back(&c);
    }
    c.onEnable();
}

void Scene::disableComponent(Component& c) {
    if (!c.activeAndEnabled_) return;
    c.activeAndEnabled_ = false;
    c.refreshDispatchable();
    c.onDisable();
}

void Scene::runActivation(SceneObject& root) {
    // Depth-first, parent before children, components in order: create, then enable.
    std::vector<SceneObject*> tree;
    collectSubtree(root, tree);
    for (SceneObject* o : tree) {
        // Goes by index because onCreate may add components and grow the vector. One added that
        // way has already been through onComponentAdded, so when the loop reaches it the create
        // and enable steps find nothing left to do.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            if (!o->activeInHierarchy_) break;
            Component& c = *o->components_[i];
            if (c.destroyed_) continue;
            if (!c.created_) {
                c.created_ = true;
                c.onCreate();
            }
            if (c.enabled_ && o->activeInHierarchy_ && !c.destroyed_) enableComponent(c);
        }
    }
}

void Scene::runDeactivation(SceneObject& root) {
    std::vector<SceneObject*> tree;
    collectSubtree(root, tree);
    for (SceneObject* o : tree) {
        if (o->activeInHierarchy_) continue;  // re-activated by a call below
        for (auto& c : o->components_) {
            if (c->activeAndEnabled_) disableComponent(*c);
            // Deactivating an object stops the routines of all its components, including disabled
            // ones. Disabling a single component through setComponentEnabled leaves its routines
            // running.
            routines_.stopAll(c.get());
        }
    }
}

void Scene::setObjectActive(SceneObject& object, bool active) {
    if (object.activeSelf_ == active) return;
    object.activeSelf_ = active;
    refreshActivation(object);
}

void Scene::refreshActivation(SceneObject& object) {
    std::vector<SceneObject*> tree;
    collectSubtree(object, tree);
    bool changed = false;
    // All flags are settled before the first call, so components see the final state of the whole
    // tree. Switching off a child whose parent is already inactive changes no hierarchy flag, and
    // no calls follow.
    for (SceneObject* o : tree) {
        const Transform* p = o->transform_->parent();
        bool now = o->activeSelf_ && (!p || p->object().activeInHierarchy_);
        changed = changed || now != o->activeInHierarchy_;
        o->activeInHierarchy_ = now;
    }
    if (!changed || !live_ || object.transform_->creationIndex_ == 0) return;
    // Both walks cover the whole tree and pick their objects by the new flag: the first takes
    // those now inactive, the second those now active.
    runDeactivation(object);
    runActivation(object);
}

void Scene::setComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    // For a component not yet created, or on an inactive object, only the flag is stored;
    // runActivation acts on it later.
    if (!live_ || !c.created_ || c.destroyed_ || !c.object().activeInHierarchy_) return;
    if (enabled) enableComponent(c);
    else disableComponent(c);
}

// ---- Frame --------------------------------------------------------------------------

void Scene::runPendingStarts() {
    if (pendingStart_.empty()) return;
    // The batch below is a local list that releaseDestroyed cannot clean, so its components must
    // stay in memory until the loop ends.
    PassGuard guard(*this);
    std::vector<Component*> batch;
    // Components enabled by an onStart call land in the emptied queue and wait for the next call
    // of this method.
    batch.swap(pendingStart_);
    // The queue is in order of enabling, which can differ from creation order.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Component* a, const Component* b) { return a->creationIndex_ < b->creationIndex_; });
    for (Component* c : batch) {
        if (c->destroyed_ || c->started_) continue;
        // Clearing the queued flag lets enableComponent put the component in the queue again.
        if (!c->activeAndEnabled_) {
            // Disabled before its start: it starts when next enabled.
            c->startQueued_ = false;
            continue;
        }
        c->started_ = true;
        c->startQueued_ = false;
        c->refreshDispatchable();
        c->onStart();
    }
}

void Scene::dispatch(std::vector<Component*>& list, void (Component::*hook)()) {
    // Components added during the pass wait for the next one (their start comes first).
    PassGuard guard(*this);
    const std::size_t n = list.size();
    Component* const* items = list.data();
    for (std::size_t i = 0; i < n; ++i) {
        // Components live apart in memory; fetch a few ahead of the call.
        if (i + 4 < n) __builtin_prefetch(items[i + 4]);
        Component* c = items[i];
        if (c->dispatchable_) (c->*hook)();
        items = list.data();  // a call may add components (and grow the list)
    }
}

// Turns variable frame time into fixed steps and carries the remainder over. With a step of 0.02,
// a 0.05 s frame runs two steps and keeps 0.01; another such frame has 0.06 and runs three. This
// phase needs a runtime, which the constructor does not require.
void Scene::physicsPhase() {
    Time& t = runtime_->time();
    physicsAccumulator_ += t.deltaTime;
    float frameDelta = t.deltaTime;
    int steps = 0;
    // The small tolerance keeps rounding from delaying a step that is due. If the budget is 3, a
    // 0.1 s frame spends 0.06 and has 0.04 left, which the cap after the loop cuts to a single
    // step of 0.02.
    while (t.fixedDeltaTime > 0 && physicsAccumulator_ + 1e-7 >= t.fixedDeltaTime && steps < t.maxStepsPerFrame) {
        physicsAccumulator_ -= t.fixedDeltaTime;
        ++steps;
        t.inPhysicsStep = true;
        // Code that reads deltaTime in a physics call gets the fixed step. The frame's own value
        // is put back after the loop, before the later phases use it.
        t.deltaTime = t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        // Repeated in each step, so a component enabled during one step is started before the next
        // step's calls.
        runPendingStarts();
        dispatch(physics_, &Component::onPhysicsStep);
        for (auto& [id, s] : systems_) s->physicsStep(t.fixedDeltaTime);
    }
    // Time beyond the step budget is dropped rather than carried into a spiral.
    if (steps == t.maxStepsPerFrame) physicsAccumulator_ = std::min<double>(physicsAccumulator_, t.fixedDeltaTime);
    t.inPhysicsStep = false;
    t.deltaTime = frameDelta;
}

void Scene::framePhase() {
    runPendingStarts();
    dispatch(frame_, &Component::onFrame);
}

void Scene::animationPhase() {
    // Systems run in the order in which they were first requested, here with scaled time, so a
    // time scale of 0 passes them 0.
    for (auto& [id, s] : systems_) s->animate(runtime_->time().deltaTime);
}

void Scene::latePhase() {
    runPendingStarts();
    dispatch(late_, &Component::onLateFrame);
}

void Scene::routinePhase() { routines_.resumeDue(); }

void Scene::runFrame() {
    physicsPhase();
    framePhase();
    animationPhase();
    latePhase();
    routinePhase();
    endOfFrame();
}

// ---- Destruction ---------------------------------------------------------------------

void Scene::destroy(Object* target, float delay) {
    // Only queues the target; the disable and destroy calls come from destroyNow, which endOfFrame
    // runs. Null is ignored, and so is an object already marked for destruction.
    if (!target) return;
    if (auto* o = dynamic_cast<SceneObject*>(target)) {
        if (o->destroyPending_) return;
        if (delay <= 0) o->destroyPending_ = true;
    } else if (auto* c = dynamic_cast<Component*>(target)) {
        if (c->destroyed_) return;
        // The transform has to stay as long as its object, since the object and its other
        // components point to it.
        if (c == c->object_->transform_) {
            if (runtime_) runtime_->log().warning("A transform cannot be destroyed; destroy its object instead.", c);
            return;
        }
    } else {
        return;  // assets live as long as the asset database
    }
    // Delays count in scaled time, so they stand still during a pause: a delay of 2 at time 10
    // falls due at 12. Without a delay the stored value is -1, which endOfFrame treats as due at
    // once.
    double due = (runtime_ ? runtime_->time().time : 0.0) + std::max(0.0f, delay);
    // A handle is stored instead of a pointer because the target may be freed by other means
    // before it is due.
    pendingDestroy_.push_back({target->handle(), delay > 0 ? due : -1.0});
}

void Scene::teardown(SceneObject& object) {
    // Two loops, so that every component of the object is disabled before the first is destroyed,
    // and an onDisable can still use its neighbours.
    for (auto& c : object.components_) {
        if (c->destroyed_) continue;
        if (c->activeAndEnabled_) disableComponent(*c);
    }
    for (auto& c : object.components_) {
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        c->refreshDispatchable();
        routines_.stopAll(c.get());
        // A component that was never created, for example on an object that was never active, gets
        // no destroy call.
        if (c->created_ && live_) c->onDestroy();
    }
}

void Scene::destroyNow(Object* target) {
    if (auto* o = dynamic_cast<SceneObject*>(target)) {
        std::vector<SceneObject*> tree;
        collectSubtree(*o, tree);
        for (SceneObject* x : tree) {
            x->destroyPending_ = true;
            teardown(*x);
        }
        // Only the top of the tree is cut loose, because the objects below it go with it. Memory
        // is freed later, by releaseDestroyed.
        o->transform_->detachForDestroy();
        anyReleased_ = true;
    } else if (auto* c = dynamic_cast<Component*>(target)) {
        if (c->destroyed_) return;
        if (c->activeAndEnabled_) disableComponent(*c);
        c->destroyed_ = true;
        c->refreshDispatchable();
        routines_.stopAll(c);
        if (c->created_ && live_) c->onDestroy();
        anyReleased_ = true;
    }
}

void Scene::releaseDestroyed() {
    // During a pass the flag stays set, so the outermost PassGuard calls this again and finishes
    // the work.
    if (!anyReleased_ || passDepth_ > 0) return;
    anyReleased_ = false;
    auto gone = [](Component* c) { return c->destroyed_; };
    // The raw pointers go first: the test reads the component itself, which must therefore still
    // be in memory. Only after that are the owning pointers erased.
    for (auto* list : {&components_, &frame_, &late_, &physics_, &rootMotion_, &ik_, &pendingStart_})
        list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
    for (TypeList& l : byType_) std::erase_if(l.items, gone);
    bumpRevision();
    // Free destroyed components of surviving objects, then whole destroyed objects.
    for (auto& o : objects_) {
        if (o->destroyPending_) continue;
        auto& cs = o->components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](const std::unique_ptr<Component>& c) { return c->destroyed_; }),
                 cs.end());
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<SceneObject>& o) { return o->destroyPending_; }),
                   objects_.end());
}

void Scene::destroyImmediate(SceneObject* object) { destroyImmediate(std::vector<SceneObject*>{object}); }

void Scene::destroyImmediate(const std::vector<SceneObject*>& objects) {
    std::vector<SceneObject*> tree;
    for (SceneObject* object : objects) {
        if (!object) continue;
        tree.clear();
        collectSubtree(*object, tree);
        for (SceneObject* x : tree) {
            x->destroyPending_ = true;
            // Attached objects go through teardown, so created components in a live scene do
            // receive their disable and destroy calls. Objects still being built are only marked.
            if (x->transform_->creationIndex_ != 0) teardown(*x);
            else
                for (auto& c : x->components_) {
                    c->destroyed_ = true;
                    c->refreshDispatchable();
                }
        }
        object->transform_->detachForDestroy();
        anyReleased_ = true;
        if (passDepth_ > 0) {
            // A pass still holds pointers to these: refs read empty now, the memory goes when the pass ends.
            for (SceneObject* x : tree) {
                for (auto& c : x->components_) HandleTable::instance().remove(c->handle());
                HandleTable::instance().remove(x->handle());
            }
        }
    }
    // One release for all the given objects, so the lists are swept once. Inside a pass this does
    // nothing and the guard frees them later.
    releaseDestroyed();
}

void Scene::endOfFrame() {
    const double now = runtime_ ? runtime_->time().time : 0.0;
    // Destruction calls may destroy more; keep going until nothing is due.
    for (int guard = 0; guard < 64 && !pendingDestroy_.empty(); ++guard) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (const PendingDestroy& p : pendingDestroy_) (p.dueTime < 0 || p.dueTime <= now + 1e-6 ? due : later).push_back(p);
        if (due.empty()) break;
        // Replaced before the calls below, so that what they queue is added to the new list and
        // not lost.
        pendingDestroy_ = std::move(later);
        for (const PendingDestroy& p : due)
            if (Object* o = HandleTable::instance().resolve(p.target)) destroyNow(o);
    }
    releaseDestroyed();
    // Systems come after the release, when the component lists no longer hold destroyed entries.
    for (auto& [id, s] : systems_) s->endOfFrame();
}

}  // namespace Halvenmark::Fennick::Platform
