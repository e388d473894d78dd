// Colliders: creation, shapes, poses and where they live inside Bullet.

#include "platform/physics/physics_internal.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace Halvenmark::Fennick::Platform {

using namespace PhysicsDetail;

namespace {

// Lower limit for shape dimensions. Sizes of zero are accepted from callers and raised to this, so
// Bullet is not given a flat or empty shape.
constexpr float kMinDimension = 1e-4f;
// Upper limit for a box's collision margin. Thin boxes get half of their smallest half extent
// instead: a half extent of 0.02 gives a margin of 0.01.
constexpr float kBoxMargin = 0.04f;


// Zero passes on purpose, because buildShape raises it to the minimum; NaN and infinity do not.
bool nonNegative(const Vec3& v) { return finite(v) && v.x >= 0 && v.y >= 0 && v.z >= 0; }
bool nonNegative(float f) { return std::isfinite(f) && f >= 0; }

float maxComponent(const Vec3& v) { return std::max({v.x, v.y, v.z}); }

// Radius and height of a capsule after scaling, along `axis`.
void scaledCapsule(const ColliderRecord& c, float& radius, float& height) {
    // The radius follows the larger of the two scales across the axis, the height follows the
    // scale along it. Scale (2, 3, 1) on axis 1 turns radius 0.5 and height 2 into radius 1 and
    // height 6. The sign of the scale does not matter here.
    Vec3 s = glm::abs(c.scale);
    float across = 0;
    for (int i = 0; i < 3; ++i)
        if (i != c.axis) across = std::max(across, s[i]);
    radius = std::max(kMinDimension, c.radius * across);
    // The height covers both caps, so it can't be less than two radii. A shorter capsule becomes a
    // sphere, and the cylinder length computed from it is never negative.
    height = std::max(2 * radius, c.height * s[c.axis]);
}

const char* shapeName(ColliderShape shape) {
    switch (shape) {
        case ColliderShape::Box: return "box";
        case ColliderShape::Sphere: return "sphere";
        case ColliderShape::Capsule: return "capsule";
        case ColliderShape::Mesh: return "mesh";
    }
    return "collider";
}

}  // namespace

// ---- Shapes and transforms --------------------------------------------------

bool PhysicsWorld::Impl::buildShape(std::uint32_t index, std::string* error) {
    // Works only from the record's fields and does not touch the world or a body's compound. Only
    // the mesh case can fail, and it does so before the record's shape is changed.
    ColliderRecord& c = colliders.items[index];
    Vec3 s = glm::abs(c.scale);
    std::unique_ptr<btCollisionShape> shape;
    switch (c.shape) {
        case ColliderShape::Box: {
            // The size is the full extent and Bullet wants half of it: size 2 with scale -3 gives
            // a half extent of 3.
            Vec3 half = glm::max(c.size * s * 0.5f, Vec3(kMinDimension));
            auto box = std::make_unique<btBoxShape>(toBt(half));
            // The margin lies inside the box; keep it small against thin boxes.
            box->setMargin(std::min(kBoxMargin, 0.5f * std::min({half.x, half.y, half.z})));
            shape = std::move(box);
            break;
        }
        case ColliderShape::Sphere:
            // A sphere can't be stretched, so the largest scale wins: radius 0.5 under scale (1,
            // 2, 1) becomes 1.
            shape = std::make_unique<btSphereShape>(std::max(kMinDimension, c.radius * maxComponent(s)));
            break;
        case ColliderShape::Capsule: {
            float radius, height;
            scaledCapsule(c, radius, height);
            // Bullet measures a capsule between the centres of its caps, so both radii come off
            // the total height: height 6 with radius 1 leaves 4.
            float cylinder = height - 2 * radius;
            if (c.axis == 0) shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            else if (c.axis == 2) shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            else shape = std::make_unique<btCapsuleShape>(radius, cylinder);
            break;
        }
        case ColliderShape::Mesh: {
            // Tests for alive, not for released: a mesh its owner has given up stays alive while
            // colliders use it, and those colliders must still be able to rebuild after a change
            // of scale.
            if (c.mesh == kNone || c.mesh >= meshes.items.size() || !meshes.items[c.mesh].alive) {
                setError(error, "mesh collider: the mesh does not exist");
                return false;
            }
            // Unlike the other shapes, a mesh keeps the sign of its scale, so it can be mirrored.
            // Components near zero are moved to the minimum with their sign kept: -0.00001 becomes
            // -0.0001.
            Vec3 scale = c.scale;
            for (int i = 0; i < 3; ++i)
                if (std::abs(scale[i]) < kMinDimension) scale[i] = scale[i] < 0 ? -kMinDimension : kMinDimension;
            // Only a thin wrapper around the mesh's shared shape, held by plain pointer. The
            // mesh's user count is what keeps that shape in existence.
            shape = std::make_unique<btScaledBvhTriangleMeshShape>(meshes.items[c.mesh].shape.get(), toBt(scale));
            break;
        }
    }
    // As a compound child the shape is all that identifies the collider; resolveCollider reads
    // this index back.
    shape->setUserIndex(static_cast<int>(index));
    // Frees any earlier shape, so nothing in Bullet may still point at it. reshapeCollider moves
    // the old one out beforehand for this reason.
    c.btShape = std::move(shape);
    return true;
}

// The result is relative to the body for an attached collider and to the world for a free one. The
// centre is scaled first and then rotated: centre (1, 0, 0) under scale 2 and a quarter turn about
// z shifts the shape by (0, 2, 0).
btTransform PhysicsWorld::Impl::shapeLocalTransform(const ColliderRecord& c) const {
    Quat q = glm::normalize(c.rotation);
    return toBt(c.position + q * (c.center * c.scale), q);
}

btTransform PhysicsWorld::Impl::colliderWorldTransform(const ColliderRecord& c) const {
    if (c.body == kNone) return shapeLocalTransform(c);
    return bodies.items[c.body].rigid->getWorldTransform() * shapeLocalTransform(c);
}

// ---- Placement in Bullet ----------------------------------------------------

void PhysicsWorld::Impl::removeFromBullet(std::uint32_t index) {
    // Takes away only the collider's own object. A solid collider on a body stays in the compound
    // until rebuildCompound runs, so callers that change or free its shape must follow up with
    // that. The object itself is kept for the next insertion.
    ColliderRecord& c = colliders.items[index];
    if (c.inWorld) {
        world->removeCollisionObject(c.object.get());
        c.inWorld = false;
    }
    c.standalone = false;
    refreshQueryLeaf(index);
}

// Expects the collider to be out of the world already and its shape to be built. It reads enabled,
// trigger, body and mover from the record, so these must have their new values first.
void PhysicsWorld::Impl::insertIntoBullet(std::uint32_t index) {
    ColliderRecord& c = colliders.items[index];
    // A collider gets its own object if it is free or a trigger. A solid collider on a body has
    // none, because it is part of the body's compound, and a disabled one has neither.
    bool standalone = c.enabled && (c.body == kNone || c.trigger);
    if (!standalone) {
        refreshQueryLeaf(index);
        return;
    }
    c.standalone = true;
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.btShape.get());
    o.setUserIndex(static_cast<int>(index));
    o.setUserIndex2(kColliderObject);
    int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    // Colliders carried by a body or a mover are marked kinematic and kept awake, as something
    // else moves them.
    if (c.body != kNone || c.mover != kNone) {
        o.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        o.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Asleep, so a step does not refresh its bounds; moving it does.
        o.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        o.forceActivationState(ISLAND_SLEEPING);
    }
    // The pose must be set before the object is added, because Bullet computes its first bounds
    // from it.
    o.setWorldTransform(colliderWorldTransform(c));
    // Triggers stay out of Bullet's world: their pairs are found by their listeners (findTriggerPairs).
    if (!c.trigger) {
        world->addCollisionObject(&o, proxyGroup(layerBit(c.layer)), 0);
        c.inWorld = true;
    }
    refreshQueryLeaf(index);
}

void PhysicsWorld::Impl::refreshCollider(std::uint32_t index) {
    forgetAnswers(index);
    removeFromBullet(index);
    insertIntoBullet(index);
    // Being enabled or a trigger decides whether a collider belongs in the compound, and its pair
    // bits are merged into the body's, so the body must be rebuilt as well.
    if (colliders.items[index].body != kNone) rebuildCompound(colliders.items[index].body);
}

// The path for a pose change alone: the shape and the placement stay, and only transforms and
// bounds are updated. A disabled collider has neither an object nor a child index, so just its
// query leaf is refreshed.
void PhysicsWorld::Impl::placeCollider(std::uint32_t index) {
    ColliderRecord& c = colliders.items[index];
    if (c.standalone) {
        c.object->setWorldTransform(colliderWorldTransform(c));
        if (c.inWorld) {
            refreshBounds(c.object.get());
            // Only free colliders need this, since they are static and asleep; those of a mover
            // are kept awake.
            if (c.body == kNone && c.mover == kNone) wakeTouching(c.object.get());
        }
    } else if (c.childIndex >= 0 && c.body != kNone) {
        BodyRecord& b = bodies.items[c.body];
        // The last argument makes the compound recompute its local bounds, which refreshBounds
        // then relies on.
        b.compound->updateChildTransform(c.childIndex, shapeLocalTransform(c), true);
        refreshBounds(b.rigid.get());
    }
    refreshQueryLeaf(index);
}

void PhysicsWorld::Impl::wakeTouching(btCollisionObject* moved) {
    // Pairs of two sleeping objects are not re-tested, so a moved static
    // collider wakes what it touches: their contacts must see the move.
    const btBroadphaseProxy* proxy = moved->getBroadphaseHandle();
    // Walks through every pair in the world, so the cost grows with the whole scene and not with
    // what the collider touches.
    btBroadphasePairArray& pairArray = broadphase->getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairArray.size(); ++i) {
        const btBroadphasePair& pair = pairArray[i];
        const btBroadphaseProxy* other =
            pair.m_pProxy0 == proxy ? pair.m_pProxy1 : pair.m_pProxy1 == proxy ? pair.m_pProxy0 : nullptr;
        // Called without force, so static and kinematic objects stay as they are and only dynamic
        // ones wake.
        if (other) static_cast<btCollisionObject*>(other->m_clientObject)->activate();
    }
}

// Brings everything derived from a body's colliders back in line: children, child indices, layers,
// pair bits, bounds and inertia. Run it after any change to the list or to a member's shape,
// layer, bits or state.
void PhysicsWorld::Impl::rebuildCompound(std::uint32_t bodyIndex) {
    BodyRecord& b = bodies.items[bodyIndex];
    // Children are removed from the end, because Bullet fills a gap with the last child and
    // removal from the front would keep shuffling them.
    btCompoundShape& compound = *b.compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    b.solidLayers = 0;
    // The old bits are kept so that the end of the method can tell whether any were gained.
    const std::uint64_t wasHearing = b.hears, wasMarked = b.marks;
    b.hears = b.marks = 0;
    for (ColliderHandle h : b.colliders) {
        ColliderRecord* c = colliders.get(h);
        if (!c) continue;
        if (c->enabled && !c->trigger) {
            // Indices count only the solid, enabled colliders: a solid one, a trigger and another
            // solid one get 0, -1 and 1. resolveCollider and placeCollider depend on these
            // matching the compound.
            c->childIndex = compound.getNumChildShapes();
            compound.addChildShape(shapeLocalTransform(*c), c->btShape.get());
            b.solidLayers |= layerBit(c->layer);
            b.hears |= c->hears;
            b.marks |= c->marks;
        } else {
            c->childIndex = -1;
        }
    }
    // Must come before updateMassProperties, which takes the inertia from these bounds.
    compound.recalculateLocalAabb();
    updateMassProperties(bodyIndex);
    for (ColliderHandle h : b.colliders)
        if (colliders.get(h)) refreshQueryLeaf(h.index);
    // There is no proxy while the body is outside the world; adding it later picks up the new
    // group and bounds.
    if (btBroadphaseProxy* proxy = b.rigid->getBroadphaseHandle()) {
        // Only gained bits can allow a pair that was refused before. Going from 01 to 11 gains 10
        // and adds the body again, while going from 11 to 01 gains nothing.
        if ((b.hears & ~wasHearing) || (b.marks & ~wasMarked)) {
            // The broadphase only asks about new overlaps: re-adding lets it ask again.
            world->removeRigidBody(b.rigid.get());
            addBodyToWorld(bodyIndex);
            return;
        }
        // With no new bits the group is changed in place, which spares the body a removal and a
        // new insertion.
        proxy->m_collisionFilterGroup = proxyGroup(b.solidLayers);
        refreshBounds(b.rigid.get());
    }
}

void PhysicsWorld::Impl::reshapeCollider(std::uint32_t index) {
    // Bullet must let go of the old shape before it is freed.
    removeFromBullet(index);
    // Held until the method returns, because a body's compound still points at the old shape until
    // rebuildCompound has replaced its children.
    std::unique_ptr<btCollisionShape> old = std::move(colliders.items[index].btShape);
    buildShape(index, nullptr);
    insertIntoBullet(index);
    if (colliders.items[index].body != kNone) rebuildCompound(colliders.items[index].body);
}

void PhysicsWorld::Impl::syncBodyTriggers(std::uint32_t bodyIndex) {
    // The standalone colliders of a body are triggers, out of Bullet's world:
    // nothing reads their objects' poses but a sweep, which sets them first.
    for (ColliderHandle h : bodies.items[bodyIndex].colliders)
        if (colliders.get(h)) refreshQueryLeaf(h.index);
}

std::uint32_t PhysicsWorld::Impl::resolveCollider(const btCollisionObject* object, int childIndex) const {
    // For a collider's own object the index is the collider itself. For a body it names the body,
    // and the child index is needed to pick the collider; without a valid one the result is kNone.
    int kind = object->getUserIndex2();
    int index = object->getUserIndex();
    if (kind == kColliderObject) return static_cast<std::uint32_t>(index);
    if (kind == kBodyObject) {
        const btCompoundShape& compound = *bodies.items[static_cast<std::size_t>(index)].compound;
        if (childIndex >= 0 && childIndex < compound.getNumChildShapes())
            return static_cast<std::uint32_t>(compound.getChildShape(childIndex)->getUserIndex());
    }
    return kNone;
}

Vec3 PhysicsWorld::Impl::meshFaceNormal(std::uint32_t index, int triangle) const {
    const ColliderRecord& c = colliders.items[index];
    const MeshRecord& m = meshes.items[c.mesh];
    std::size_t t = static_cast<std::size_t>(triangle) * 3;
    // All three indices of the triangle must exist: triangle 2 uses entries 6 to 8, so the list
    // needs at least 9. A bad number gives a zero vector.
    if (triangle < 0 || t + 2 >= m.indices.size()) return Vec3(0);
    btTransform world = colliderWorldTransform(c);
    Vec3 p[3];
    // The transform holds no scale, so the scale is applied to the vertices first.
    for (int k = 0; k < 3; ++k) p[k] = toVec(world * toBt(m.vertices[m.indices[t + static_cast<std::size_t>(k)]] * c.scale));
    // Not normalised: the length is twice the triangle's area, and it is zero for a degenerate
    // triangle. The winding order decides the side it points to.
    return glm::cross(p[1] - p[0], p[2] - p[0]);
}

// ---- Public API -------------------------------------------------------------

ColliderHandle PhysicsWorld::createCollider(const ColliderDesc& d, std::string* error) {
    // Everything is checked before a record is allocated, and a shape is only held to the
    // dimensions it uses, so a sphere's size is not looked at.
    std::string what = std::string(shapeName(d.shape)) + " collider: ";
    // Layers are used as bit positions through layerBit, which is why the range ends at 31.
    if (d.layer < 0 || d.layer > 31) {
        setError(error, what + "layer " + std::to_string(d.layer) + " is outside 0..31");
        return {};
    }
    if (!finite(d.position) || !finite(d.rotation) || !finite(d.scale) || !finite(d.center)) {
        setError(error, what + "pose or centre is not finite");
        return {};
    }
    if (d.shape == ColliderShape::Box && !nonNegative(d.size)) {
        setError(error, what + "size must be finite and not negative");
        return {};
    }
    if ((d.shape == ColliderShape::Sphere || d.shape == ColliderShape::Capsule) && !nonNegative(d.radius)) {
        setError(error, what + "radius must be finite and not negative");
        return {};
    }
    if (d.shape == ColliderShape::Capsule && (!nonNegative(d.height) || d.axis < 0 || d.axis > 2)) {
        setError(error, what + "height must be finite and not negative, axis 0, 1 or 2");
        return {};
    }
    Impl& w = *impl_;
    std::uint32_t meshIndex = kNone;
    if (d.shape == ColliderShape::Mesh) {
        MeshRecord* m = w.meshes.get(d.mesh);
        // A mesh given up by its owner may still serve its old colliders but can't gain new ones.
        if (!m || m->released) {
            setError(error, what + "the mesh handle is empty or destroyed");
            return {};
        }
        meshIndex = d.mesh.index;
    }
    std::uint32_t index = w.colliders.allocate();
    ColliderRecord& c = w.colliders.items[index];
    c.shape = d.shape;
    c.center = d.center;
    c.size = d.size;
    c.radius = d.radius;
    c.height = d.height;
    c.axis = d.axis;
    c.mesh = meshIndex;
    c.layer = d.layer;
    c.trigger = d.trigger;
    c.enabled = d.enabled;
    c.marks = d.marks;
    c.hears = d.hears;
    c.userData = d.userData;
    // Rises with each collider and stays with it. Bodies sort their colliders by this number.
    c.sequence = w.nextSequence++;
    c.position = d.position;
    c.rotation = glm::normalize(d.rotation);
    c.scale = d.scale;
    if (!w.buildShape(index, error)) {
        // The mesh's user count has not been raised yet at this point, so giving back the record
        // is all there is to undo.
        w.colliders.release(index);
        return {};
    }
    if (meshIndex != kNone) ++w.meshes.items[meshIndex].users;
    // One stamp per collider slot; the array must have grown before the new collider is inserted.
    if (w.queryStamps.size() < w.colliders.items.size()) w.queryStamps.resize(w.colliders.items.size(), 0);
    w.insertIntoBullet(index);
    return w.colliderHandle(index);
}

// A mover's capsule is refused here. The steps must keep this order: leave the body, leave Bullet,
// drop the query leaf, release the record.
bool PhysicsWorld::destroyCollider(ColliderHandle h) {
    Impl& w = *impl_;
    ColliderRecord* c = w.colliders.get(h);
    if (!c || c->mover != kNone) return false;
    if (c->body != kNone) detachCollider(h);
    w.removeFromBullet(h.index);
    // Has to follow removeFromBullet, which ends by refreshing that same leaf.
    w.dropQueryLeaf(h.index);
    c = w.colliders.get(h);
    std::uint32_t meshIndex = c->mesh;
    w.colliders.release(h.index);
    if (meshIndex != kNone) {
        MeshRecord& m = w.meshes.items[meshIndex];
        // The last collider frees a mesh its owner has already released. With two users,
        // destroying the first brings the count to 1 and the mesh stays.
        if (--m.users == 0 && m.released) w.meshes.release(meshIndex);
    }
    return true;
}

bool PhysicsWorld::isAlive(ColliderHandle h) const { return impl_->colliders.get(h) != nullptr; }

bool PhysicsWorld::setColliderPose(ColliderHandle h, const Vec3& position, const Quat& rotation, const Vec3& scale) {
    Impl& w = *impl_;
    ColliderRecord* c = w.colliders.get(h);
    if (!c || c->mover != kNone || !finite(position) || !finite(rotation) || !finite(scale)) return false;
    if (c->body == kNone) return setColliderLocalPose(h, position, rotation, scale);
    // Turns the wanted world pose into an offset from the body: for an unrotated body at x = 5, a
    // target of x = 6 becomes a local x = 1.
    btTransform local = w.bodies.items[c->body].rigid->getWorldTransform().inverse() * toBt(position, rotation);
    return setColliderLocalPose(h, toVec(local.getOrigin()), toQuat(local.getRotation()), scale);
}

bool PhysicsWorld::setColliderLocalPose(ColliderHandle h, const Vec3& position, const Quat& rotation,
                                        const Vec3& scale) {
    Impl& w = *impl_;
    ColliderRecord* c = w.colliders.get(h);
    if (!c || c->mover != kNone || !finite(position) || !finite(rotation) || !finite(scale)) return false;
    // Normalised before it is compared, because the stored rotation is normalised too; otherwise a
    // repeated push of an unnormalised rotation would always look like a change.
    Quat q = glm::normalize(rotation);
    bool scaled = glm::any(glm::notEqual(scale, c->scale));
    // Callers push every pose every frame; most have not changed.
    if (!scaled && position == c->position && q == c->rotation) return true;
    c->position = position;
    c->rotation = q;
    if (scaled) {
        c->scale = scale;
        // The scale is built into the shape's dimensions, so a new shape is needed, whereas a move
        // only updates transforms.
        w.reshapeCollider(h.index);
    } else {
        w.placeCollider(h.index);
    }
    return true;
}

bool PhysicsWorld::setColliderEnabled(ColliderHandle h, bool enabled) {
    ColliderRecord* c = impl_->colliders.get(h);
    if (!c) return false;
    // An unchanged value costs nothing; a real change puts the collider in again.
    if (c->enabled != enabled) {
        c->enabled = enabled;
        impl_->refreshCollider(h.index);
    }
    return true;
}

bool PhysicsWorld::setColliderTrigger(ColliderHandle h, bool trigger) {
    ColliderRecord* c = impl_->colliders.get(h);
    if (!c) return false;
    if (c->trigger != trigger) {
        c->trigger = trigger;
        // On a body this moves the collider between the compound and an object of its own, so a
        // full refresh is needed.
        impl_->refreshCollider(h.index);
    }
    return true;
}

bool PhysicsWorld::setColliderLayer(ColliderHandle h, int layer) {
    ColliderRecord* c = impl_->colliders.get(h);
    if (!c || layer < 0 || layer > 31) return false;
    if (c->layer != layer) {
        c->layer = layer;
        impl_->forgetAnswers(h.index);
        // inWorld guarantees a broadphase handle. Triggers and solid colliders on a body are not
        // in the world themselves; the latter pass their layer on through rebuildCompound.
        if (c->inWorld) c->object->getBroadphaseHandle()->m_collisionFilterGroup = proxyGroup(layerBit(layer));
        if (c->body != kNone) impl_->rebuildCompound(c->body);
        impl_->refreshQueryLeaf(h.index);
    }
    return true;
}

namespace {
// Sets what decides about a collider's pairs; the broadphase decides when
// overlaps begin, so the collider is put in again to let it decide anew.
bool setPairBits(PhysicsWorld::Impl& w, ColliderHandle h, std::uint64_t ColliderRecord::*bits, std::uint64_t value) {
    ColliderRecord* c = w.colliders.get(h);
    if (!c) return false;
    // Returning early matters here, since the refresh below is costly and may rebuild the whole
    // body.
    if (c->*bits == value) return true;
    c->*bits = value;
    w.refreshCollider(h.index);
    return true;
}
}  // namespace

bool PhysicsWorld::setColliderHearing(ColliderHandle h, std::uint64_t marksHeard) {
    return setPairBits(*impl_, h, &ColliderRecord::hears, marksHeard);
}

bool PhysicsWorld::setColliderMarks(ColliderHandle h, std::uint64_t marks) {
    return setPairBits(*impl_, h, &ColliderRecord::marks, marks);
}

std::uint64_t PhysicsWorld::hearing(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    return c ? c->hears : 0;
}

void PhysicsWorld::setTriggerInterest(std::function<bool(std::uint64_t, std::uint64_t)> interest) {
    // Only stores the new rule. Use reconsiderTriggerPairs for colliders whose pairs should be
    // judged again.
    impl_->triggerInterest = std::move(interest);
}

bool PhysicsWorld::refreshPairs(ColliderHandle h) {
    ColliderRecord* c = impl_->colliders.get(h);
    if (!c) return false;
    impl_->forgetAnswers(h.index);
    // A solid collider on a body is skipped, because its pairs belong to the body's object and not
    // to the collider.
    if (c->standalone) {
        impl_->removeFromBullet(h.index);
        impl_->insertIntoBullet(h.index);
    }
    return true;
}

// The lighter form of refreshPairs: the collider's object stays in place and is not added again.
bool PhysicsWorld::reconsiderTriggerPairs(ColliderHandle h) {
    if (!impl_->colliders.get(h)) return false;
    impl_->forgetAnswers(h.index);
    return true;
}

bool PhysicsWorld::setColliderUserData(ColliderHandle h, std::uint64_t userData) {
    ColliderRecord* c = impl_->colliders.get(h);
    if (!c) return false;
    if (c->userData != userData) impl_->forgetAnswers(h.index);
    c->userData = userData;
    return true;
}

bool PhysicsWorld::setColliderCenter(ColliderHandle h, const Vec3& center) {
    ColliderRecord* c = impl_->colliders.get(h);
    if (!c || c->mover != kNone || !finite(center)) return false;
    c->center = center;
    // Shapes are built around their own origin, so a new centre only shifts the transform and
    // needs no new shape.
    impl_->placeCollider(h.index);
    return true;
}

bool PhysicsWorld::setBoxSize(ColliderHandle h, const Vec3& size) {
    ColliderRecord* c = impl_->colliders.get(h);
    if (!c || c->shape != ColliderShape::Box || !nonNegative(size)) return false;
    c->size = size;
    // The extents and the margin are fixed when the box is built, so a new size means a new shape.
    impl_->reshapeCollider(h.index);
    return true;
}

bool PhysicsWorld::setSphereRadius(ColliderHandle h, float radius) {
    Impl& w = *impl_;
    ColliderRecord* c = w.colliders.get(h);
    if (!c || c->shape != ColliderShape::Sphere || !nonNegative(radius)) return false;
    if (c->radius == radius) return true;
    c->radius = radius;
    auto* sphere = static_cast<btSphereShape*>(c->btShape.get());
    // Resized in place, which avoids a new shape and a new insertion. The formula must match the
    // sphere case in buildShape, or the radius would jump at the next rebuild.
    sphere->setUnscaledRadius(std::max(kMinDimension, radius * maxComponent(glm::abs(c->scale))));
    if (c->standalone) {
        if (c->inWorld) w.refreshBounds(c->object.get());
    } else if (c->childIndex >= 0) {
        BodyRecord& b = w.bodies.items[c->body];
        // The transform itself is unchanged; passing it again makes the compound measure the
        // child's bounds with the new radius.
        b.compound->updateChildTransform(c->childIndex, w.shapeLocalTransform(*c), true);
        w.refreshBounds(b.rigid.get());
    }
    w.refreshQueryLeaf(h.index);
    return true;
}

bool PhysicsWorld::setCapsule(ColliderHandle h, float radius, float height, int axis) {
    ColliderRecord* c = impl_->colliders.get(h);
    if (!c || c->shape != ColliderShape::Capsule || c->mover != kNone || !nonNegative(radius) ||
        !nonNegative(height) || axis < 0 || axis > 2)
        return false;
    c->radius = radius;
    c->height = height;
    c->axis = axis;
    // The axis selects a different Bullet class, so the capsule is always rebuilt. A height below
    // two radii is accepted and raised in scaledCapsule.
    impl_->reshapeCollider(h.index);
    return true;
}

ColliderShape PhysicsWorld::colliderShape(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    // A dead handle also reads as a box, so check isAlive where that matters.
    return c ? c->shape : ColliderShape::Box;
}

bool PhysicsWorld::isTrigger(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    return c && c->trigger;
}

bool PhysicsWorld::isEnabled(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    return c && c->enabled;
}

int PhysicsWorld::colliderLayer(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    // A dead handle gives -1, which can't be mistaken for a layer, as those run from 0 to 31.
    return c ? c->layer : -1;
}

std::uint64_t PhysicsWorld::colliderUserData(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    return c ? c->userData : 0;
}

std::uint64_t PhysicsWorld::creationSequence(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    return c ? c->sequence : 0;
}

BodyHandle PhysicsWorld::attachedBody(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    return c && c->body != kNone ? impl_->bodyHandle(c->body) : BodyHandle{};
}

MoverHandle PhysicsWorld::owningMover(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    return c && c->mover != kNone ? impl_->moverHandle(c->mover) : MoverHandle{};
}

Bounds PhysicsWorld::colliderBounds(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    if (!c) return {};
    btVector3 mn, mx;
    // Measured from the shape and the present pose and not from the broadphase, so it also works
    // for triggers and disabled colliders.
    c->btShape->getAabb(impl_->colliderWorldTransform(*c), mn, mx);
    return Bounds::fromMinMax(toVec(mn), toVec(mx));
}

Vec3 PhysicsWorld::colliderPosition(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    if (!c) return Vec3(0);
    if (c->body == kNone) return c->position;
    // This is the collider's own origin; the centre offset is left out. For an attached collider
    // the stored position is an offset, so it goes through the body's transform.
    return toVec(impl_->bodies.items[c->body].rigid->getWorldTransform() * toBt(c->position));
}

Quat PhysicsWorld::colliderRotation(ColliderHandle h) const {
    const ColliderRecord* c = impl_->colliders.get(h);
    if (!c) return identityQuat();
    if (c->body == kNone) return c->rotation;
    // The product is normalised so that rounding in the two rotations doesn't leave a quaternion
    // of the wrong length.
    return glm::normalize(toQuat(impl_->bodies.items[c->body].rigid->getWorldTransform().getRotation()) *
                          c->rotation);
}

}  // namespace Halvenmark::Fennick::Platform
