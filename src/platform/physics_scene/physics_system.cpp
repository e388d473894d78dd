/*
 * Keeps a physics world in step with a scene's colliders, bodies and capsule movers, and answers
 * ray, sweep and overlap queries against it. Adding a component creates its world record and files
 * its transform for change tracking; transforms that moved are pushed to the world before a step
 * or a query. A step then writes simulated poses back to the transforms and passes contact events
 * to the listening components. World records carry packed component handles, through which hits
 * and events find their live objects. The recorded touching pairs link event dispatch with
 * collider removal, so an exit delivered early is not delivered again.
 */
#include "platform/physics_scene/physics.hpp"

#include "platform/component_type.hpp"
#include "platform/layers.hpp"
#include "platform/runtime.hpp"
#include "platform/scene_object.hpp"

#include <algorithm>
#include <map>
#include <bit>
#include <nlohmann/json.hpp>

namespace Halvenmark::Fennick::Platform {

// Null when the hit has no collider, which also happens when the collider's handle no longer
// resolves.
Transform* RaycastHitInfo::transform() const { return collider ? &collider->transform() : nullptr; }

// Packs the handle's index into the high 32 bits and its generation into the low 32, so index 5
// with generation 2 becomes 0x0000000500000002. colliderFor() and bodyFor() unpack the same
// layout, so the three must change together.
std::uint64_t PhysicsSystem::userDataOf(const Object& o) {
    Handle h = o.handle();
    return (std::uint64_t(h.index) << 32) | h.generation;
}

PhysicsSystem::PhysicsSystem(Scene& scene) : scene_(scene) {
    // Installed ahead of the settings, because the code below returns early for a level without
    // physics settings. A pair counts as interesting when a listener on either side wants it, and
    // also when a collider cannot be resolved, since nobody can then be asked.
    world_.setTriggerInterest([this](std::uint64_t a, std::uint64_t b) {
        Collider* ca = colliderFor(a);
        Collider* cb = colliderFor(b);
        return !ca || !cb || hears(*ca, *cb) || hears(*cb, *ca);
    });
    // A level may set its own gravity: {"settings": {"physics": {"gravity": [0, -9.81, 0]}}}.
    const auto& settings = scene.settings();
    auto p = settings.find("physics");
    if (p == settings.end()) return;
    // find() is used only on an object; any other value gets end() here and is reported below. An
    // object without a gravity entry is no error and leaves the world's gravity alone.
    auto g = p->is_object() ? p->find("gravity") : p->end();
    if (!p->is_object() || g == p->end()) {
        if (!p->is_object() && scene.runtime())
            scene.runtime()->log().error(scene.path() + ": /settings/physics: expected an object");
        return;
    }
    // Exactly three numbers are required, so [0, -9.81] or a string among the entries is logged
    // and leaves the gravity unchanged.
    if (g->is_array() && g->size() == 3 && (*g)[0].is_number() && (*g)[1].is_number() && (*g)[2].is_number()) {
        world_.setGravity({(*g)[0].get<float>(), (*g)[1].get<float>(), (*g)[2].get<float>()});
    } else if (scene.runtime()) {
        scene.runtime()->log().error(scene.path() +
                                     ": /settings/physics/gravity: expected [x, y, z]; the default gravity is used");
    }
}

// Clears the handles of whatever is still registered, since an unset handle is how components are
// known not to be in a world.
PhysicsSystem::~PhysicsSystem() {
    // Components outlive nothing here: the scene frees them before its systems.
    for (Collider* c : colliders_) c->handle_ = {};
    for (RigidBody* b : bodies_) b->handle_ = {};
}

// The world's records carry the handle of the component that made them, so
// the live object behind one is of that type (a stale handle resolves to none).
Collider* PhysicsSystem::colliderFor(std::uint64_t userData) const {
    // The narrowing cast of the whole value keeps its low 32 bits, which are the generation.
    Handle h{static_cast<std::uint32_t>(userData >> 32), static_cast<std::uint32_t>(userData)};
    return static_cast<Collider*>(HandleTable::instance().resolve(h));
}

RigidBody* PhysicsSystem::bodyFor(BodyHandle body) const {
    // A hit on a static collider has no body, so there is no user data to ask the world for.
    if (!body.isSet()) return nullptr;
    return static_cast<RigidBody*>(HandleTable::instance().resolve(
        Handle{static_cast<std::uint32_t>(world_.bodyUserData(body) >> 32),
               static_cast<std::uint32_t>(world_.bodyUserData(body))}));
}

// ---- Registration -----------------------------------------------------------------------

// Slot bookkeeping for the registries: O(1) removal, the last entry fills the gap.
template <class T>
void PhysicsSystem::enlist(std::vector<T*>& list, T& item) {
    // The size before the push is the slot the item is about to take; delist() depends on this
    // index staying right.
    item.registryIndex_ = list.size();
    list.push_back(&item);
}
template <class T>
void PhysicsSystem::delist(std::vector<T*>& list, T& item) {
    std::size_t i = item.registryIndex_;
    // Makes removal harmless for an item that is not in the list: its stored index is either out
    // of range or points at another entry.
    if (i >= list.size() || list[i] != &item) return;
    // With [A, B, C], removing A puts C in slot 0, sets its index to 0 and leaves [C, B]. Removing
    // the last entry assigns it to itself and pops it. The lists therefore do not keep
    // registration order.
    list[i] = list.back();
    list[i]->registryIndex_ = i;
    list.pop_back();
}

namespace {
// Gives each layer two neighbouring numbers, solid then trigger: layer 3 yields 6 for a solid
// collider and 7 for a trigger. Layers 0 to 31 fill 0 to 63, the bits of the 64-bit kind masks.
int bucketOf(const Collider& c) { return c.object().layer() * 2 + (c.isTrigger ? 1 : 0); }
}  // namespace

// The bits returned are used by syncTransforms() as indices into the moved lists, so they must
// follow the same numbering as bucketOf().
std::uint64_t PhysicsSystem::bucketsFor(std::uint32_t layerMask, bool triggers) {
    return colliderKinds(layerMask, triggers);
}

// A transform has one record, shared by its colliders and its body, so this runs once per
// component and adds to what is there. The record is held by pointer because the transform is
// given its address, which must stay fixed while the map changes.
void PhysicsSystem::watch(Transform& t, Collider* c, RigidBody* b) {
    std::unique_ptr<Mirrored>& slot = mirrored_[&t];
    if (!slot) slot = std::make_unique<Mirrored>();
    if (c) slot->colliders.push_back(c);
    if (b) slot->body = b;
    // A transform already on a list stays on it for the moment; a new one starts on the mixed
    // list. rebucket() then picks the right list from the updated record.
    t.watch(t.watchList() ? *t.watchList() : moved_[kMixed], slot.get());
    rebucket(t);
}

// The transform holds the record's address, so it is unwatched before the record can be erased.
// The record goes only when neither a body nor a collider is left in it.
void PhysicsSystem::unwatch(Transform& t, Collider* c, RigidBody* b) {
    auto it = mirrored_.find(&t);
    if (it == mirrored_.end()) return;
    Mirrored& m = *it->second;
    if (c) m.colliders.erase(std::remove(m.colliders.begin(), m.colliders.end(), c), m.colliders.end());
    if (b && m.body == b) m.body = nullptr;
    if (t.watchList()) t.unwatch(*t.watchList());
    if (!m.body && m.colliders.empty()) mirrored_.erase(it);
    else rebucket(t);
}

// Files the transform under the kind of collider that its movement affects, so that a query can
// skip moves that cannot matter to it. A body's attached colliders count too, even on child
// objects, because moving the body moves them.
void PhysicsSystem::rebucket(Transform& t) {
    Mirrored* m = mirroredAt(t);
    if (!m || !t.watchList()) return;
    std::uint64_t kinds = 0;
    for (const Collider* c : m->colliders) kinds |= std::uint64_t(1) << bucketOf(*c);
    if (m->body)
        for (const Collider* c : m->body->attached_) kinds |= std::uint64_t(1) << bucketOf(*c);
    // One kind: its own list. Several, or a body alone: the list every sync takes.
    const bool single = kinds != 0 && (kinds & (kinds - 1)) == 0;
    // A value with one bit set becomes zero when ANDed with itself minus one. A solid collider on
    // layer 3 gives 64, and 64 & 63 is 0, so list 6 is used. Adding a trigger on that layer gives
    // 192, and 192 & 191 is 128, so the mixed list is used.
    t.moveWatch(moved_[single ? static_cast<std::size_t>(std::countr_zero(kinds)) : kMixed]);
}

// The body's transform is filed by the kinds of its attached colliders, so a change to one
// collider can move two transforms to other lists.
void PhysicsSystem::colliderChanged(Collider& c) {
    rebucket(c.transform());
    if (c.body_) rebucket(c.body_->transform());
}

void PhysicsSystem::objectRelayered(SceneObject& object) {
    // Brought over at once: queries of the old layer and of the new see it where it now is.
    Mirrored* m = mirroredAt(object.transform());
    if (!m) return;
    for (Collider* c : m->colliders) {
        // syncCollider() compares layers before it looks at the transform's stamp, so the new
        // layer gets through even if the object has not moved.
        if (c->handle_.isSet()) syncCollider(*c);
        // A body on another object is filed by this collider's layer as well. A body on this same
        // object is covered by the call after the loop.
        if (c->body_ && &c->body_->object() != &object) rebucket(c->body_->transform());
    }
    rebucket(object.transform());
}

// Gives each distinct tag a bit in the order the tags are first seen: the first gets bit 0, the
// second bit 1. From the 64th on they all share bit 63, so marks may match a tag nobody asked for
// but do not miss one that was. The table is static, so a tag has the same bit in every scene.
std::uint64_t PhysicsSystem::markOf(std::string_view tag) {
    static std::map<std::string, int, std::less<>> bits;
    auto it = bits.find(tag);
    if (it == bits.end()) it = bits.emplace(std::string(tag), std::min<int>(static_cast<int>(bits.size()), 63)).first;
    return std::uint64_t(1) << it->second;
}

// Collects the tags that trigger listeners on the collider's object and on its body's object care
// about. Whether a listener is enabled is not checked, so switching one on later needs no new
// mask. One listener that wants any tag sets all 64 bits.
std::uint64_t PhysicsSystem::hearing(const Collider& c) const {
    std::uint64_t heard = 0;
    auto listenersOf = [&](const SceneObject& o) {
        for (const auto& comp : o.components()) {
            if (!(comp->type().hooks & HookTrigger)) continue;
            const Component::TriggerTags tags = comp->triggerTags();
            if (tags.any) heard = ~std::uint64_t(0);
            for (std::string_view t : tags.tags) heard |= markOf(t);
        }
    };
    listenersOf(c.object());
    if (RigidBody* b = c.body_; b && &b->object() != &c.object()) listenersOf(b->object());
    return heard;
}

void PhysicsSystem::hearMore(Collider& c) {
    // A collider keeps what it heard once; a listener that goes only costs pairs.
    if (!c.handle_.isSet()) return;
    // The newcomer may care about pairs the others did not.
    world_.reconsiderTriggerPairs(c.handle_);
    const std::uint64_t now = world_.hearing(c.handle_), heard = hearing(c);
    // Only adds bits: with 0011 in the world and 0110 wanted, bit 0100 is new and 0111 is stored.
    // When nothing is new the world is left alone.
    if (heard & ~now) world_.setColliderHearing(c.handle_, now | heard);
}

// A listener on a body's object also hears the colliders attached from child objects, so those are
// updated along with the object's own.
void PhysicsSystem::listenerAdded(SceneObject& object) {
    Mirrored* m = mirroredAt(object.transform());
    if (!m) return;
    for (Collider* c : m->colliders) hearMore(*c);
    if (RigidBody* b = m->body)
        for (Collider* c : b->attached_) hearMore(*c);
}

void PhysicsSystem::componentAdded(Component& c) {
    if (c.type().hooks & HookTrigger) listenerAdded(c.object());
}

// Asks the listeners themselves about this exact pair, which is finer than the tag masks. The
// answer is one-sided, from the point of view of own, so the callback set in the constructor asks
// both ways round.
bool PhysicsSystem::hears(const Collider& own, const Collider& other) const {
    auto any = [&](const SceneObject& o) {
        for (const auto& comp : o.components())
            if ((comp->type().hooks & HookTrigger) && comp->hearsTrigger(own, other)) return true;
        return false;
    };
    if (any(own.object())) return true;
    RigidBody* b = own.body_;
    return b && &b->object() != &own.object() && any(b->object());
}

// Marks come from the tag of the collider's own object, not its body's, so only colliders on this
// transform need new ones. Colliders not yet in the world get theirs in add().
void PhysicsSystem::objectRetagged(SceneObject& object) {
    if (Mirrored* m = mirroredAt(object.transform()))
        for (Collider* c : m->colliders)
            if (c->handle_.isSet()) world_.setColliderMarks(c->handle_, markOf(object.tag()));
}

// Serves both the first registration and a later switching on. A collider that was only switched
// off still has its handle, so it skips creation and is just enabled and brought up to date.
void PhysicsSystem::add(Collider& c) {
    if (!c.handle_.isSet()) {
        // describe() supplies the collider's own description; the placement, layer, marks and user
        // data are filled in here from the scene.
        ColliderDesc d = c.describe();
        const Transform& t = c.transform();
        d.position = t.position();
        d.rotation = t.rotation();
        d.scale = t.lossyScale();
        d.layer = c.object().layer();
        d.trigger = c.isTrigger;
        d.marks = markOf(c.object().tag());
        d.hears = hearing(c);
        d.userData = userDataOf(c);
        if (auto* mover = dynamic_cast<CapsuleMover*>(&c)) {
            MoverDesc m;
            m.position = t.position();
            m.center = c.center;
            m.height = mover->height;
            m.radius = mover->radius;
            m.skinWidth = mover->skinWidth;
            m.slopeLimit = mover->slopeLimit;
            m.stepOffset = mover->stepOffset;
            m.minMoveDistance = mover->minMoveDistance;
            m.layer = c.object().layer();
            // Movers are blocked by the environment, not by characters' own volumes.
            m.collisionMask = kAllLayers;
            m.marks = d.marks;
            m.hears = d.hears;
            m.userData = d.userData;
            std::string error;
            mover->mover_ = world_.createMover(m, &error);
            // Leaves the handle unset and the collider out of the registry, so a later add()
            // starts from the beginning.
            if (!mover->mover_.isSet()) {
                scene_.runtime()->log().error("Capsule mover could not be created: " + error, &c);
                return;
            }
            // From here on the mover's own collider stands for the component, so contacts, layers,
            // marks and enabling work through the same handle as for other colliders.
            c.handle_ = world_.moverCollider(mover->mover_);
            if (c.isTrigger) world_.setColliderTrigger(c.handle_, true);
        } else {
            std::string error;
            c.handle_ = world_.createCollider(d, &error);
            if (!c.handle_.isSet()) {
                scene_.runtime()->log().error("Collider could not be created: " + error, &c);
                return;
            }
        }
        // Records what the world was just given, so the sync at the end does nothing for a new
        // collider unless something has changed since.
        c.syncStamp = c.transform().changeStamp();
        c.syncLayer = c.object().layer();
        enlist(colliders_, c);
        watch(c.transform(), &c, nullptr);
        // Movers are never attached to a body. If the parent's body is not in the world yet, the
        // collider stays static and add(RigidBody&) picks it up later.
        if (!dynamic_cast<CapsuleMover*>(&c))
            if (RigidBody* b = c.getComponentInParent<RigidBody>(true); b && b->handle_.isSet()) attach(c, *b);
    }
    world_.setColliderEnabled(c.handle_, true);
    // It may have moved while switched off.
    syncCollider(c);
}

// Needs both handles set. Records the link on both sides only after the world has accepted it, so
// body_ and attached_ agree with the world.
void PhysicsSystem::attach(Collider& c, RigidBody& b) {
    const Transform& bt = b.transform();
    const Transform& ct = c.transform();
    // Expresses the collider's pose in the body's frame. With the body at (1, 0, 0) turned 90
    // degrees about y and the collider at (3, 0, 0), the offset (2, 0, 0) becomes (0, 0, 2). The
    // body's scale is not divided out, so the offset stays in world units.
    Vec3 localPos = glm::inverse(bt.rotation()) * (ct.position() - bt.position());
    Quat localRot = glm::normalize(glm::inverse(bt.rotation()) * ct.rotation());
    if (!world_.attachCollider(c.handle_, b.handle_, localPos, localRot)) return;
    c.body_ = &b;
    b.attached_.push_back(&c);
    rebucket(b.transform());
    // The body's object may hold listeners that were not counted when the collider was created.
    // This has to follow the setting of body_, through which hearing() finds them.
    hearMore(c);
}

// Clears only the links kept on the components. The caller deals with the world, either by
// destroying the collider or by calling detachCollider() first.
void PhysicsSystem::detach(Collider& c) {
    if (!c.body_) return;
    RigidBody& b = *c.body_;
    b.attached_.erase(std::remove(b.attached_.begin(), b.attached_.end(), &c), b.attached_.end());
    c.body_ = nullptr;
    rebucket(b.transform());
}

void PhysicsSystem::remove(Collider& c, bool destroy) {
    if (!c.handle_.isSet()) return;
    // Exits for every pair it was part of, delivered now while both sides still answer.
    for (const Pair& p : pairsOf(c.handle_)) endPair(p.a, p.b, p.trigger);

    // Switching off keeps the handle, registry entry, watch and body link, so add() can simply
    // enable the collider again.
    if (!destroy) {
        world_.setColliderEnabled(c.handle_, false);
        return;
    }
    if (auto* mover = dynamic_cast<CapsuleMover*>(&c)) {
        world_.destroyMover(mover->mover_);
        mover->mover_ = {};
    } else {
        world_.destroyCollider(c.handle_);
    }
    c.handle_ = {};
    detach(c);
    delist(colliders_, c);
    unwatch(c.transform(), &c, nullptr);
}

void PhysicsSystem::add(RigidBody& b) {
    if (!b.handle_.isSet()) {
        BodyDesc d;
        d.position = b.transform().position();
        d.rotation = b.transform().rotation();
        // A mass of zero or less is replaced by 0.001, so the world is given a positive mass.
        d.mass = b.mass > 0 ? b.mass : 1e-3f;
        d.useGravity = b.useGravity;
        d.kinematic = b.isKinematic;
        d.linearDrag = b.drag;
        d.angularDrag = b.angularDrag;
        d.userData = userDataOf(b);
        std::string error;
        b.handle_ = world_.createBody(d, &error);
        if (!b.handle_.isSet()) {
            scene_.runtime()->log().error("Rigid body could not be created: " + error, &b);
            return;
        }
        b.syncStamp = b.transform().changeStamp();
        enlist(bodies_, b);
        watch(b.transform(), nullptr, &b);
    }
    // Colliders already in the world that belong to this body now: they sit in
    // its subtree, static or riding a former ancestor's body (a weapon dropped
    // from a hand gets its own body). Attached in the order they were
    // registered, as before.
    std::vector<Collider*> below;
    b.object().getComponentsInChildren(below, true);
    // Drops colliders that are not in the world, already ride this body, are movers, or have a
    // nearer body above them. With a body on a car and another on its door, the door's colliders
    // stay with the door.
    std::erase_if(below, [&](Collider* c) {
        return !c->handle_.isSet() || c->body_ == &b || dynamic_cast<CapsuleMover*>(c) ||
               c->getComponentInParent<RigidBody>(true) != &b;
    });
    std::sort(below.begin(), below.end(), [&](const Collider* x, const Collider* y) {
        return world_.creationSequence(x->handle_) < world_.creationSequence(y->handle_);
    });
    for (Collider* c : below) {
        // The world lets go first, then the component links; detach() alone would leave the
        // world's attachment to the old body in place.
        if (c->body_) {
            world_.detachCollider(c->handle_);
            detach(*c);
        }
        attach(*c, b);
    }
}

// The body is destroyed whether or not destroy is set, so switching one off and on builds a new
// world body, and add(RigidBody&) attaches its colliders again.
void PhysicsSystem::remove(RigidBody& b, bool destroy) {
    if (!b.handle_.isSet()) return;
    // Its colliders stay in the world as static ones, where they are now.
    std::vector<Collider*> attached;
    // Empties the body's list while keeping a local copy, so the rebucketing below no longer
    // counts these colliders for the body.
    attached.swap(b.attached_);
    for (Collider* c : attached) {
        world_.detachCollider(c->handle_);
        c->body_ = nullptr;
        // Drops the remembered stamp so the sync below pushes the current pose. While attached, a
        // collider on the body's own object was never given a pose of its own.
        c->syncStamp = 0;
    }
    world_.destroyBody(b.handle_);
    b.handle_ = {};
    (void)destroy;
    delist(bodies_, b);
    unwatch(b.transform(), nullptr, &b);
    for (Collider* c : attached) rebucket(c->transform());
    // Colliders that are switched off keep the cleared stamp and are placed when add() next
    // enables them.
    for (Collider* c : attached)
        if (c->isActiveAndEnabled()) syncCollider(*c);
}

// ---- Stepping ------------------------------------------------------------------------------

void PhysicsSystem::syncCollider(Collider& c) { syncCollider(c, c.transform()); }

// Pushes only what differs from the last sync. Requires a collider that is in the world; the
// transform passed in must be its own.
void PhysicsSystem::syncCollider(Collider& c, const Transform& t) {
    int layer = c.object().layer();
    // Checked on its own and first, because the stamp follows the transform and may be unchanged
    // when the layer is not.
    if (layer != c.syncLayer) {
        world_.setColliderLayer(c.handle_, layer);
        // Who hears it may rest on its layer.
        if (c.syncLayer >= 0) world_.refreshPairs(c.handle_);
        c.syncLayer = layer;
    }
    std::uint64_t stamp = t.changeStamp();
    if (stamp == c.syncStamp) return;
    // Stored before the early return below, so a collider that moves with its body also counts as
    // up to date.
    c.syncStamp = stamp;
    // A collider on its body's own object moves with the body (movers have no body).
    if (c.body_ && &c.body_->object() == &c.object()) return;
    if (auto* mover = detail::componentAs<CapsuleMover>(&c)) world_.setMoverPosition(mover->mover_, t.position());
    else world_.setColliderPose(c.handle_, t.position(), t.rotation(), t.lossyScale());
}

// The stamp also keeps simulated poses from coming back: physicsStep() stores it after writing a
// result, so the next sync skips the body unless something else moved it.
void PhysicsSystem::syncBody(RigidBody& b, const Transform& t) {
    std::uint64_t stamp = t.changeStamp();
    if (stamp == b.syncStamp) return;
    b.syncStamp = stamp;
    world_.setBodyPose(b.handle_, t.position(), t.rotation());
}

void PhysicsSystem::syncTransforms(std::uint64_t buckets) {
    movedScratch_.clear();
    // The mixed list is taken for every query, since its transforms may carry a collider of any
    // kind.
    if (!moved_[kMixed].empty()) moved_[kMixed].take(movedScratch_);
    // Visits the set bits from the lowest up, clearing one per round: 1010 in binary takes list 1,
    // then list 3. Moves filed under other kinds stay queued for a later sync that asks for them.
    for (std::uint64_t rest = buckets; rest; rest &= rest - 1) {
        TransformWatchList& list = moved_[static_cast<std::size_t>(std::countr_zero(rest))];
        if (!list.empty()) list.take(movedScratch_);
    }
    if (movedScratch_.empty()) return;
    // Bodies first: a collider on a child object is placed relative to its body's new pose.
    // A record's body and colliders all sit on the transform it was filed under,
    // so each is handed that transform rather than finding it again through its object.
    for (Transform* t : movedScratch_) {
        // Reading the pose also settles the transform, so its next change queues it again.
        t->changeStamp();
        if (Mirrored* m = mirroredAt(*t); m && m->body) syncBody(*m->body, *t);
    }
    for (Transform* t : movedScratch_)
        if (Mirrored* m = mirroredAt(*t))
            for (Collider* c : m->colliders)
                if (c->isActiveAndEnabled()) syncCollider(*c, *t);
}

// The order matters: scene changes go in before the step, all results are written back after it,
// and only then are listeners called, so they see every simulated body at its new pose.
void PhysicsSystem::physicsStep(float fixedDeltaTime) {
    syncTransforms();
    world_.step(fixedDeltaTime);
    for (RigidBody* b : bodies_) {
        // Kinematic bodies are driven by their transforms, so nothing is read back for them.
        if (b->isKinematic || !b->isActiveAndEnabled()) continue;
        b->transform().setPositionAndRotation(world_.bodyPosition(b->handle_), world_.bodyRotation(b->handle_));
        b->syncStamp = b->transform().changeStamp();
        // Colliders on the body moved with it; do not push them back.
        for (Collider* c : b->attached_) c->syncStamp = c->transform().changeStamp();
    }
    // Events are copied: a call may add or remove colliders.
    std::vector<ContactEvent> events = world_.contactEvents();
    for (const ContactEvent& e : events) dispatch(e);
}

// ---- Contact calls ---------------------------------------------------------------------------

namespace {
// The components that hear a collider's contacts: those of its object, and of
// its body's object when that is another, which override `hook`. Components
// added by a call wait for the next contact.
template <class F>
void forListeners(Collider& c, std::uint32_t hook, F&& call) {
    auto visit = [&](SceneObject& o) {
        // Goes by index and looks the component up each time, because a call may add components
        // and so move the list's storage.
        const std::size_t n = o.components().size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* t = o.components()[i].get();
            if ((t->type().hooks & hook) && t->isActiveAndEnabled()) call(*t);
        }
    };
    SceneObject& own = c.object();
    RigidBody* b = c.attachedRigidbody();
    // Null when the body sits on the collider's own object, so its components are not called twice
    // for one contact.
    SceneObject* other = b && &b->object() != &own ? &b->object() : nullptr;
    visit(own);
    if (other) visit(*other);
}
}  // namespace

// Tells one side only; callers run it a second time with the colliders swapped. Any kind other
// than enter or stay is delivered as an exit.
void PhysicsSystem::deliverTrigger(Collider& self, Collider& other, ContactKind kind) {
    forListeners(self, HookTrigger, [&](Component& t) {
        if (kind == ContactKind::TriggerEnter) t.onTriggerEnter(other);
        else if (kind == ContactKind::TriggerStay) t.onTriggerStay(other);
        else t.onTriggerExit(other);
    });
}

// The event describes the contact as seen from its first collider. For the second, velocity,
// impulse and normals are negated: an impulse of (0, 5, 0) reaches it as (0, -5, 0). Contact
// positions are the same for both.
void PhysicsSystem::deliverCollision(Collider& self, Collider& other, const ContactEvent& e, ContactKind kind,
                                     bool sideA) {
    Collision col;
    col.collider = &other;
    col.rigidbody = other.attachedRigidbody();
    col.relativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
    col.impulse = sideA ? e.impulse : -e.impulse;
    for (const ContactPoint& p : world_.contactPoints(e)) {
        ContactPoint q = p;
        if (!sideA) q.normal = -q.normal;
        col.contacts.push_back(q);
    }
    forListeners(self, HookCollision, [&](Component& t) {
        if (kind == ContactKind::CollisionEnter) t.onCollisionEnter(col);
        else if (kind == ContactKind::CollisionStay) t.onCollisionStay(col);
        else t.onCollisionExit(col);
    });
}

// Both sets hold the same pairs, one ordered by first collider and one by second, so pairsOf() can
// find either side without a full walk. Change them only through touch() and untouch().
void PhysicsSystem::touch(const Pair& p) {
    touching_.insert(p);
    touchingBySecond_.insert(p);
}

void PhysicsSystem::untouch(const Pair& p) {
    touching_.erase(p);
    touchingBySecond_.erase(p);
}

// Finds all pairs of a collider with one range scan per set. Given (1,3), (2,3) and (3,5), asking
// for 3 yields (3,5) from the first set and (1,3), (2,3) from the second.
std::vector<PhysicsSystem::Pair> PhysicsSystem::pairsOf(ColliderHandle c) const {
    std::vector<Pair> out;
    const ColliderHandle none{};
    // Starting at the first possible pair for c relies on an unset handle, and false for the
    // trigger flag, sorting before other values.
    for (auto it = touching_.lower_bound({c, none, false}); it != touching_.end() && it->a == c; ++it)
        out.push_back(*it);
    for (auto it = touchingBySecond_.lower_bound({none, c, false}); it != touchingBySecond_.end() && it->b == c; ++it)
        out.push_back(*it);
    // In the order of the pairs themselves, as one walk over them would give.
    std::sort(out.begin(), out.end());
    // A pair found in both scans is kept once. Equality is expressed through the ordering: neither
    // one is less than the other.
    out.erase(std::unique(out.begin(), out.end(), [](const Pair& x, const Pair& y) { return !(x < y) && !(y < x); }),
              out.end());
    return out;
}

// Forgets the pair before calling anyone, so an exit the world reports later for it is dropped by
// dispatch().
void PhysicsSystem::endPair(ColliderHandle ha, ColliderHandle hb, bool trigger) {
    untouch({ha, hb, trigger});
    Collider* a = colliderFor(world_.colliderUserData(ha));
    Collider* b = colliderFor(world_.colliderUserData(hb));
    if (!a || !b) return;
    if (trigger) {
        deliverTrigger(*a, *b, ContactKind::TriggerExit);
        deliverTrigger(*b, *a, ContactKind::TriggerExit);
    } else {
        // There is no world event behind this exit, so only the kind is filled in and the rest
        // keeps its default values.
        ContactEvent e;
        e.kind = ContactKind::CollisionExit;
        deliverCollision(*a, *b, e, ContactKind::CollisionExit, true);
        deliverCollision(*b, *a, e, ContactKind::CollisionExit, false);
    }
}

// Turns a world event into calls, using the recorded pairs to keep enter, stay and exit consistent
// for listeners. The trigger flag is part of the key, so trigger and solid contact between the
// same two colliders are tracked apart.
void PhysicsSystem::dispatch(const ContactEvent& e) {
    const bool trigger = e.kind == ContactKind::TriggerEnter || e.kind == ContactKind::TriggerStay ||
                         e.kind == ContactKind::TriggerExit;
    Pair key{e.a, e.b, trigger};
    const bool exit = e.kind == ContactKind::TriggerExit || e.kind == ContactKind::CollisionExit;
    ContactKind kind = e.kind;
    if (exit) {
        // Exits of pairs that ended when a collider went away were delivered then.
        if (!touching_.count(key)) return;
        untouch(key);
    } else if (kind == ContactKind::TriggerEnter || kind == ContactKind::CollisionEnter) {
        touch(key);
    } else if (!touching_.count(key)) {
        // A collider switched off and on between two steps: the world still sees the
        // overlap, but its exit was delivered, so it begins again.
        touch(key);
        kind = trigger ? ContactKind::TriggerEnter : ContactKind::CollisionEnter;
    }
    // Uses the user data carried by the event instead of asking the world, since the collider may
    // have been removed by an earlier call. Resolving it for each event is what notices that.
    Collider* a = colliderFor(e.userDataA);
    Collider* b = colliderFor(e.userDataB);
    if (!a || !b) return;
    if (trigger) {
        deliverTrigger(*a, *b, kind);
        deliverTrigger(*b, *a, kind);
    } else {
        deliverCollision(*a, *b, e, kind, true);
        deliverCollision(*b, *a, e, kind, false);
    }
}

// ---- Queries ----------------------------------------------------------------------------------

namespace {
PhysicsSystem& systemOf(Scene& scene) { return scene.system<PhysicsSystem>(); }

// The collider or body is null when its handle no longer resolves, and the body also when the hit
// has none.
RaycastHitInfo convert(PhysicsSystem& s, const RaycastHit& h) {
    RaycastHitInfo out;
    out.point = h.point;
    out.normal = h.normal;
    out.distance = h.distance;
    out.collider = s.colliderFor(h.userData);
    out.rigidbody = s.bodyFor(h.body);
    return out;
}

// Keeps the bit pattern, so a mask of -1 selects all 32 layers.
std::uint32_t maskOf(int mask) { return static_cast<std::uint32_t>(mask); }
std::uint64_t bucketsOf(int mask, QueryTriggers triggers) {
    return PhysicsSystem::bucketsFor(maskOf(mask), triggers == QueryTriggers::Include);
}
}  // namespace

// Like the queries below, first pushes pending moves of the kinds it can hit, so the ray meets
// objects where they are now and not where the last step left them. On a miss, hit is left
// untouched.
bool Physics::raycast(Scene& scene, const Vec3& origin, const Vec3& direction, RaycastHitInfo& hit, float maxDistance,
                      int mask, QueryTriggers triggers) {
    PhysicsSystem& s = systemOf(scene);
    s.syncTransforms(bucketsOf(mask, triggers));
    RaycastHit h;
    if (!s.world().rayCast({origin, direction}, h, maxDistance, maskOf(mask), triggers)) return false;
    hit = convert(s, h);
    return true;
}

bool Physics::raycast(Scene& scene, const Vec3& origin, const Vec3& direction, float maxDistance, int mask,
                      QueryTriggers triggers) {
    RaycastHitInfo ignored;
    return raycast(scene, origin, direction, ignored, maxDistance, mask, triggers);
}

RaycastHitList Physics::raycastAll(Scene& scene, const Vec3& origin, const Vec3& direction, float maxDistance,
                                   int mask, QueryTriggers triggers) {
    RaycastHitList out;
    raycastAll(scene, origin, direction, out, maxDistance, mask, triggers);
    return out;
}

namespace {
// The world's hits of one ray, in storage every per-frame ray reuses.
const std::vector<RaycastHit>& worldHits(PhysicsSystem& s, const Vec3& origin, const Vec3& direction,
                                         float maxDistance, int mask, QueryTriggers triggers) {
    // One buffer per thread, overwritten by the next call on it; a caller has to be done with the
    // returned reference before then.
    static thread_local std::vector<RaycastHit> hits;
    s.syncTransforms(bucketsOf(mask, triggers));
    s.world().rayCastAll({origin, direction}, hits, maxDistance, maskOf(mask), triggers);
    return hits;
}
}  // namespace

std::size_t Physics::raycastAll(Scene& scene, const Vec3& origin, const Vec3& direction, RaycastHitList& out,
                                float maxDistance, int mask, QueryTriggers triggers) {
    PhysicsSystem& s = systemOf(scene);
    // Cleared even if nothing is hit, so old results do not survive a miss.
    out.clear();
    for (const RaycastHit& h : worldHits(s, origin, direction, maxDistance, mask, triggers))
        out.push_back(convert(s, h));
    return out.size();
}

// Takes the first hit that accept() agrees to, and so relies on the world listing hits from near
// to far. accept() can be given null for a collider that no longer resolves.
bool Physics::raycastNearest(Scene& scene, const Vec3& origin, const Vec3& direction, RaycastHitInfo& hit,
                             const std::function<bool(const Collider*)>& accept, float maxDistance, int mask,
                             QueryTriggers triggers) {
    PhysicsSystem& s = systemOf(scene);
    for (const RaycastHit& h : worldHits(s, origin, direction, maxDistance, mask, triggers)) {
        if (!accept(s.colliderFor(h.userData))) continue;
        hit = convert(s, h);
        return true;
    }
    return false;
}

bool Physics::linecast(Scene& scene, const Vec3& from, const Vec3& to, RaycastHitInfo& hit, int mask,
                       QueryTriggers triggers) {
    PhysicsSystem& s = systemOf(scene);
    s.syncTransforms(bucketsOf(mask, triggers));
    RaycastHit h;
    if (!s.world().lineCast(from, to, h, maskOf(mask), triggers)) return false;
    hit = convert(s, h);
    return true;
}

bool Physics::sphereCast(Scene& scene, const Vec3& origin, float radius, const Vec3& direction, RaycastHitInfo& hit,
                         float maxDistance, int mask, QueryTriggers triggers) {
    PhysicsSystem& s = systemOf(scene);
    s.syncTransforms(bucketsOf(mask, triggers));
    RaycastHit h;
    if (!s.world().sphereCast(origin, radius, direction, h, maxDistance, maskOf(mask), triggers)) return false;
    hit = convert(s, h);
    return true;
}

std::vector<Collider*> Physics::overlapSphere(Scene& scene, const Vec3& centre, float radius, int mask,
                                              QueryTriggers triggers) {
    PhysicsSystem& s = systemOf(scene);
    s.syncTransforms(bucketsOf(mask, triggers));
    std::vector<Collider*> out;
    // Handles whose component no longer resolves are left out, so the result holds no null
    // entries.
    for (ColliderHandle h : s.world().overlapSphere(centre, radius, maskOf(mask), triggers))
        if (Collider* c = s.colliderFor(s.world().colliderUserData(h))) out.push_back(c);
    return out;
}

std::size_t Physics::overlapSphere(Scene& scene, const Vec3& centre, float radius, std::span<Collider*> out, int mask,
                                   QueryTriggers triggers) {
    PhysicsSystem& s = systemOf(scene);
    s.syncTransforms(bucketsOf(mask, triggers));
    thread_local std::vector<ColliderHandle> handles;
    // Sized to the caller's span, which limits how many handles the world can return; overlaps
    // beyond that are not reported.
    handles.resize(out.size());
    std::size_t n = s.world().overlapSphere(centre, radius, handles, maskOf(mask), triggers);
    std::size_t written = 0;
    // Packs the live colliders to the front. With four handles of which one is stale, three
    // entries are written, 3 is returned and the fourth entry keeps its old content.
    for (std::size_t i = 0; i < n; ++i)
        if (Collider* c = s.colliderFor(s.world().colliderUserData(handles[i]))) out[written++] = c;
    return written;
}

std::vector<Collider*> Physics::overlapBox(Scene& scene, const Vec3& centre, const Vec3& halfExtents,
                                           const Quat& rotation, int mask, QueryTriggers triggers) {
    PhysicsSystem& s = systemOf(scene);
    s.syncTransforms(bucketsOf(mask, triggers));
    std::vector<Collider*> out;
    for (ColliderHandle h : s.world().overlapBox(centre, halfExtents, rotation, maskOf(mask), triggers))
        if (Collider* c = s.colliderFor(s.world().colliderUserData(h))) out.push_back(c);
    return out;
}

// Fills the caller's storage without building a new vector per call. Only the first entries, up to
// the returned count, are meaningful.
std::size_t Physics::overlapBox(Scene& scene, const Vec3& centre, const Vec3& halfExtents, const Quat& rotation,
                                std::span<Collider*> out, int mask, QueryTriggers triggers) {
    PhysicsSystem& s = systemOf(scene);
    s.syncTransforms();
    thread_local std::vector<ColliderHandle> handles;
    handles.resize(out.size());
    std::size_t n = s.world().overlapBox(centre, halfExtents, rotation, handles, maskOf(mask), triggers);
    std::size_t written = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (Collider* c = s.colliderFor(s.world().colliderUserData(handles[i]))) out[written++] = c;
    return written;
}

// Answers from the world alone, without resolving any component, which suits callers that only
// need a yes or no.
bool Physics::checkSphere(Scene& scene, const Vec3& centre, float radius, int mask, QueryTriggers triggers) {
    PhysicsSystem& s = systemOf(scene);
    s.syncTransforms(bucketsOf(mask, triggers));
    return s.world().checkSphere(centre, radius, maskOf(mask), triggers);
}

// Takes the place of the gravity the level's settings may have given when the system was built.
void Physics::setGravity(Scene& scene, const Vec3& g) { systemOf(scene).world().setGravity(g); }
Vec3 Physics::gravity(Scene& scene) { return systemOf(scene).world().gravity(); }

}  // namespace Halvenmark::Fennick::Platform
