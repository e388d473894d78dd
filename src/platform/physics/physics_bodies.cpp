// Rigid bodies, forces and joints.

#include "platform/physics/physics_internal.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace Halvenmark::Fennick::Platform {

using namespace PhysicsDetail;

namespace {



}  // namespace

// ---- Internal ---------------------------------------------------------------

void PhysicsWorld::Impl::addBodyToWorld(std::uint32_t index) {
    // Both filters are set through the group: the mask passed is 0, which Bullet's default
    // group-and-mask test would match with nothing, so pairing cannot rest on the mask. The group
    // comes from solidLayers, so that field must be up to date before the body is added.
    BodyRecord& b = bodies.items[index];
    world->addRigidBody(b.rigid.get(), proxyGroup(b.solidLayers), 0);
    // addRigidBody hands out the world gravity; keep our own choice.
    b.rigid->setGravity(b.useGravity ? toBt(gravity) : btVector3(0, 0, 0));
}

// Must run after a change of mass, of the kinematic switch or of the compound's children, because
// the inertia is worked out from all three.
void PhysicsWorld::Impl::updateMassProperties(std::uint32_t index) {
    BodyRecord& b = bodies.items[index];
    btRigidBody& rb = *b.rigid;
    // Both bits are cleared first, so a body that changes mode keeps no trace of the old one. The
    // flags are also read before setMassProps, which drops the static bit that call sets for mass
    // 0.
    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        // setMassProps(0) marks the body static; a kinematic body must not be.
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Without solid colliders it forms no pairs: asleep, the step leaves its bounds alone.
        rb.forceActivationState(b.compound->getNumChildShapes() > 0 ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    } else {
        btVector3 inertia(0, 0, 0);
        // Bullet estimates a compound's inertia from its bounding box, so the local bounds must be
        // fresh. With no children there is no box to measure, hence the sphere of radius 1: a mass
        // of 10 gives 0.4 * 10 = 4 about each axis. A zero inertia would stop the body from
        // turning under torque.
        if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(b.mass, inertia);
        else inertia.setValue(0.4f * b.mass, 0.4f * b.mass, 0.4f * b.mass);  // a unit sphere
        // Besides the inverse mass, this rescales the gravity force from the stored acceleration,
        // so a body keeps falling at the same rate after its mass changes.
        rb.setMassProps(b.mass, inertia);
        rb.setCollisionFlags(flags);
        // A body that was kinematic may still be barred from sleeping. Only forceActivationState
        // can leave that state, since setActivationState ignores the request.
        if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    }
    // The world-space inverse inertia is cached from the local one and the orientation. Without
    // this call, torques applied before the next step would use the old values.
    rb.updateInertiaTensor();
}

// ---- Bodies -----------------------------------------------------------------

BodyHandle PhysicsWorld::createBody(const BodyDesc& d, std::string* error) {
    // Written as a negated test so that NaN fails too. All checks come before allocate(), so a
    // rejected description leaves no half-built record behind.
    if (!(std::isfinite(d.mass) && d.mass > 0)) {
        setError(error, "rigid body: mass must be positive, got " + std::to_string(d.mass));
        return {};
    }
    if (!finite(d.position) || !finite(d.rotation)) {
        setError(error, "rigid body: pose is not finite");
        return {};
    }
    // NaN fails both comparisons and is rejected along with negative values; zero drag is allowed.
    if (!(d.linearDrag >= 0) || !(d.angularDrag >= 0)) {
        setError(error, "rigid body: drag must not be negative");
        return {};
    }
    Impl& w = *impl_;
    std::uint32_t index = w.bodies.allocate();
    BodyRecord& b = w.bodies.items[index];
    // The record owns the compound and the rigid body only points at it, so the compound must live
    // as long as the body. It starts empty, and rebuildCompound fills it when colliders are
    // attached.
    b.compound = std::make_unique<btCompoundShape>(true, 4);
    btRigidBody::btRigidBodyConstructionInfo info(d.mass, nullptr, b.compound.get());
    // There is no motion state, so Bullet takes the starting pose from this field, and the rigid
    // body's world transform is where the pose is read from later.
    info.m_startWorldTransform = toBt(d.position, d.rotation);
    // Bullet's own damping stays at zero; the requested drag is kept in the record instead.
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    b.rigid = std::make_unique<btRigidBody>(info);
    // The index and the kind together let resolveCollider get from a Bullet object back to this
    // record.
    b.rigid->setUserIndex(static_cast<int>(index));
    b.rigid->setUserIndex2(kBodyObject);
    b.mass = d.mass;
    b.useGravity = d.useGravity;
    b.kinematic = d.kinematic;
    b.linearDrag = d.linearDrag;
    b.angularDrag = d.angularDrag;
    b.userData = d.userData;
    // setFlags replaces the whole set, including what the constructor put there. The disable bit
    // keeps addRigidBody and later changes of world gravity from overwriting this body's own
    // choice.
    b.rigid->setFlags(d.useGravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
    // The mass and collision flags must be settled before the body is added, because Bullet looks
    // at them when it files the body as static, kinematic or dynamic.
    w.updateMassProperties(index);
    w.addBodyToWorld(index);
    return w.bodyHandle(index);
}

// Joints go first, then the rigid body, then the record. Colliders outlive the body: each takes on
// its current world pose and is inserted again as a free collider.
bool PhysicsWorld::destroyBody(BodyHandle h) {
    Impl& w = *impl_;
    BodyRecord* b = w.bodies.get(h);
    if (!b) return false;
    // A copy, because destroyJoint erases entries from the body's own list during the loop.
    std::vector<std::uint32_t> joints = b->joints;
    for (std::uint32_t j : joints) destroyJoint(w.joints.handle<JointHandle>(j));
    b = w.bodies.get(h);
    // Bullet holds a plain pointer to the rigid body, so it must let go before the record is
    // released.
    w.world->removeRigidBody(b->rigid.get());
    btTransform bodyTransform = b->rigid->getWorldTransform();
    // Copied because the handles are needed again after the body's record has been released.
    std::vector<ColliderHandle> attached = b->colliders;
    for (ColliderHandle ch : attached) {
        // The colliders stay in place as static geometry.
        ColliderRecord& c = w.colliders.items[ch.index];
        w.removeFromBullet(ch.index);
        // The stored pose was relative to the body and becomes a world pose. With no rotation, a
        // body at x = 5 and an offset of x = 1 leave the collider at x = 6.
        btTransform t = bodyTransform * toBt(c.position, c.rotation);
        c.position = toVec(t.getOrigin());
        c.rotation = toQuat(t.getRotation());
        c.body = kNone;
        c.childIndex = -1;
    }
    w.bodies.release(h.index);
    // Insertion waits until every collider has lost its body, since insertIntoBullet picks the
    // placement and the pose from c.body.
    for (ColliderHandle ch : attached) w.insertIntoBullet(ch.index);
    return true;
}

bool PhysicsWorld::isAlive(BodyHandle h) const { return impl_->bodies.get(h) != nullptr; }

// Attaching to the body that already holds the collider is allowed and only changes its offset.
// All checks run before anything is altered, so a failed call leaves the collider where it was.
bool PhysicsWorld::attachCollider(ColliderHandle ch, BodyHandle bh, const Vec3& localPosition,
                                  const Quat& localRotation, std::string* error) {
    Impl& w = *impl_;
    ColliderRecord* c = w.colliders.get(ch);
    BodyRecord* b = w.bodies.get(bh);
    if (!c || !b) {
        setError(error, "attach collider: the collider or the body does not exist");
        return false;
    }
    // Bullet's triangle meshes with a bounding volume tree are meant for static geometry, so they
    // cannot be part of a moving compound.
    if (c->mover != kNone || c->shape == ColliderShape::Mesh) {
        setError(error, "attach collider: mesh colliders and mover capsules cannot be attached to a body");
        return false;
    }
    if (!finite(localPosition) || !finite(localRotation)) {
        setError(error, "attach collider: offset is not finite");
        return false;
    }
    // Leaving the old body first takes the collider out of that body's list and compound.
    // detachCollider also puts it into the world on its own, which the removeFromBullet below
    // undoes.
    if (c->body != kNone && c->body != bh.index) detachCollider(ch);
    c = w.colliders.get(ch);
    b = w.bodies.get(bh);
    w.removeFromBullet(ch.index);
    if (c->body != bh.index) {
        c->body = bh.index;
        // Keeps the list sorted by creation sequence, so the order of compound children does not
        // depend on the order of attaching. With 3 and 9 in the list, a collider of sequence 5
        // goes between them.
        auto at = std::lower_bound(b->colliders.begin(), b->colliders.end(), c->sequence,
                                   [&](ColliderHandle o, std::uint64_t seq) {
                                       return w.colliders.items[o.index].sequence < seq;
                                   });
        b->colliders.insert(at, ch);
    }
    c->position = localPosition;
    c->rotation = glm::normalize(localRotation);
    // For an enabled trigger this sets up its own collision object. A solid collider gets none
    // here and reaches Bullet through the compound rebuilt next.
    w.insertIntoBullet(ch.index);
    w.rebuildCompound(bh.index);
    return true;
}

// Returns false for a free collider as well as for a dead handle. The collider stays where it is
// in the world, because its pose is converted before the link to the body is cleared.
bool PhysicsWorld::detachCollider(ColliderHandle ch) {
    Impl& w = *impl_;
    ColliderRecord* c = w.colliders.get(ch);
    if (!c || c->body == kNone) return false;
    std::uint32_t bodyIndex = c->body;
    BodyRecord& b = w.bodies.items[bodyIndex];
    w.removeFromBullet(ch.index);
    btTransform t = b.rigid->getWorldTransform() * toBt(c->position, c->rotation);
    c->position = toVec(t.getOrigin());
    c->rotation = toQuat(t.getRotation());
    c->body = kNone;
    c->childIndex = -1;
    b.colliders.erase(std::find(b.colliders.begin(), b.colliders.end(), ch));
    // The compound drops the shape before the collider gets an object of its own, so the same
    // shape is never solid twice. The rebuild also refreshes the body's inertia.
    w.rebuildCompound(bodyIndex);
    w.insertIntoBullet(ch.index);
    return true;
}

// The span looks straight into the body's own list, so attaching, detaching or destroying may
// invalidate it. Copy it before making such calls in a loop.
std::span<const ColliderHandle> PhysicsWorld::bodyColliders(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? std::span<const ColliderHandle>(b->colliders) : std::span<const ColliderHandle>();
}

bool PhysicsWorld::setBodyPose(BodyHandle h, const Vec3& position, const Quat& rotation) {
    Impl& w = *impl_;
    BodyRecord* b = w.bodies.get(h);
    if (!b || !finite(position) || !finite(rotation)) return false;
    btTransform t = toBt(position, rotation);
    btRigidBody& rb = *b->rigid;
    rb.setWorldTransform(t);
    // A kinematic body keeps its old interpolation transform, because Bullet derives its velocity
    // from the gap between that and the new pose: 1 unit moved over a 0.02 s step reads as 50
    // units per second.
    if (!b->kinematic) {
        // A teleport: no swept motion, velocity kept.
        rb.setInterpolationWorldTransform(t);
        rb.activate(true);
    }
    // A kinematic body without solid children is kept asleep and forms no pairs, so its bounds
    // need no refresh.
    if (b->compound->getNumChildShapes() > 0 || !b->kinematic) w.refreshBounds(&rb);
    w.syncBodyTriggers(h.index);
    return true;
}

Vec3 PhysicsWorld::bodyPosition(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? toVec(b->rigid->getWorldTransform().getOrigin()) : Vec3(0);
}

Quat PhysicsWorld::bodyRotation(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? glm::normalize(toQuat(b->rigid->getWorldTransform().getRotation())) : identityQuat();
}

bool PhysicsWorld::setKinematic(BodyHandle h, bool kinematic) {
    Impl& w = *impl_;
    BodyRecord* b = w.bodies.get(h);
    if (!b) return false;
    if (b->kinematic == kinematic) return true;
    // Re-adding lets the broadphase filter its pairs again under the new rule.
    w.world->removeRigidBody(b->rigid.get());
    // The mode changes while the body is outside the world, since Bullet sorts bodies by their
    // flags as they are added.
    b->kinematic = kinematic;
    w.updateMassProperties(h.index);
    if (!kinematic) {
        // Makes the body start from its present pose, so the last kinematic move is not taken for
        // motion. Waking it matters because a kinematic body without solid colliders was asleep.
        b->rigid->setInterpolationWorldTransform(b->rigid->getWorldTransform());
        b->rigid->activate(true);
    }
    w.addBodyToWorld(h.index);
    return true;
}

bool PhysicsWorld::isKinematic(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b && b->kinematic;
}

bool PhysicsWorld::setMass(BodyHandle h, float m) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || !(std::isfinite(m) && m > 0)) return false;
    b->mass = m;
    // While the body is kinematic, Bullet keeps mass 0 and the new value waits in the record until
    // the body turns dynamic.
    impl_->updateMassProperties(h.index);
    return true;
}

float PhysicsWorld::mass(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? b->mass : 0.0f;
}

bool PhysicsWorld::setUseGravity(BodyHandle h, bool useGravity) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b) return false;
    b->useGravity = useGravity;
    // Two parts are needed: the flag governs what later world gravity changes do to this body, and
    // setGravity alters the acceleration in use now.
    b->rigid->setFlags(useGravity ? (b->rigid->getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                                  : (b->rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY));
    b->rigid->setGravity(useGravity ? toBt(impl_->gravity) : btVector3(0, 0, 0));
    // A sleeping body would hang in place when gravity returns, so it is woken. Switching gravity
    // off gives a resting body no reason to move.
    if (useGravity && !b->kinematic) b->rigid->activate(true);
    return true;
}

bool PhysicsWorld::usesGravity(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b && b->useGravity;
}

bool PhysicsWorld::setDrag(BodyHandle h, float linearDrag, float angularDrag) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || !(linearDrag >= 0) || !(angularDrag >= 0)) return false;
    b->linearDrag = linearDrag;
    b->angularDrag = angularDrag;
    return true;
}

bool PhysicsWorld::setBodyUserData(BodyHandle h, std::uint64_t userData) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b) return false;
    b->userData = userData;
    return true;
}

std::uint64_t PhysicsWorld::bodyUserData(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? b->userData : 0;
}

bool PhysicsWorld::setVelocity(BodyHandle h, const Vec3& v) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || !finite(v)) return false;
    // Reported as success although nothing changes: false is kept for dead handles and values that
    // are not finite.
    if (b->kinematic) return true;  // kinematic motion comes from its poses
    b->rigid->setLinearVelocity(toBt(v));
    b->rigid->activate(true);
    return true;
}

Vec3 PhysicsWorld::velocity(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? toVec(b->rigid->getLinearVelocity()) : Vec3(0);
}

bool PhysicsWorld::setAngularVelocity(BodyHandle h, const Vec3& w) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || !finite(w)) return false;
    if (b->kinematic) return true;
    b->rigid->setAngularVelocity(toBt(w));
    b->rigid->activate(true);
    return true;
}

Vec3 PhysicsWorld::angularVelocity(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    return b ? toVec(b->rigid->getAngularVelocity()) : Vec3(0);
}

bool PhysicsWorld::sleep(BodyHandle h) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b) return false;
    if (b->kinematic) return true;
    // Velocities are cleared so that the body does not carry on with its old motion when something
    // wakes it.
    b->rigid->setLinearVelocity(btVector3(0, 0, 0));
    b->rigid->setAngularVelocity(btVector3(0, 0, 0));
    b->rigid->setActivationState(ISLAND_SLEEPING);
    return true;
}

bool PhysicsWorld::wakeUp(BodyHandle h) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b) return false;
    if (!b->kinematic) b->rigid->activate(true);
    return true;
}

bool PhysicsWorld::isSleeping(BodyHandle h) const {
    const BodyRecord* b = impl_->bodies.get(h);
    // A kinematic body without solid colliders also reports true, because updateMassProperties
    // puts it into this state.
    return b && b->rigid->getActivationState() == ISLAND_SLEEPING;
}

// ---- Forces -----------------------------------------------------------------

bool PhysicsWorld::addForce(BodyHandle h, const Vec3& force, ForceMode mode) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || !finite(force)) return false;
    if (b->kinematic) return true;
    btRigidBody& rb = *b->rigid;
    btVector3 f = toBt(force);
    // Forces build up until the step applies them, while impulses change the velocity at once. The
    // two modes that ignore mass multiply by it so that Bullet's division cancels out: for mass 2,
    // an Acceleration of 3 becomes a force of 6, which again accelerates by 3.
    switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(f); break;
        case ForceMode::Acceleration: rb.applyCentralForce(f * b->mass); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: rb.applyCentralImpulse(f * b->mass); break;
    }
    rb.activate(true);
    return true;
}

bool PhysicsWorld::addTorque(BodyHandle h, const Vec3& torque, ForceMode mode) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || !finite(torque)) return false;
    if (b->kinematic) return true;
    btRigidBody& rb = *b->rigid;
    btVector3 t = toBt(torque);
    // Inverting the world inverse inertia gives the tensor that turns a wanted angular
    // acceleration into a torque: with an inertia of 4, an Acceleration of 3 applies 12. Kinematic
    // bodies must have returned by now, since their inverse tensor is zero and has no inverse.
    btMatrix3x3 inertia = rb.getInvInertiaTensorWorld().inverse();
    switch (mode) {
        case ForceMode::Force: rb.applyTorque(t); break;
        case ForceMode::Acceleration: rb.applyTorque(inertia * t); break;
        case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: rb.applyTorqueImpulse(inertia * t); break;
    }
    rb.activate(true);
    return true;
}

bool PhysicsWorld::addForceAtPosition(BodyHandle h, const Vec3& force, const Vec3& position, ForceMode mode) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || !finite(force) || !finite(position)) return false;
    if (b->kinematic) return true;
    btRigidBody& rb = *b->rigid;
    btVector3 f = toBt(force);
    // Bullet expects the lever arm from the centre of mass in world axes, not a world point.
    btVector3 rel = toBt(position) - rb.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: rb.applyForce(f, rel); break;
        // Scaling by mass makes only the linear part independent of mass; the spin still depends
        // on the body's inertia.
        case ForceMode::Acceleration: rb.applyForce(f * b->mass, rel); break;
        case ForceMode::Impulse: rb.applyImpulse(f, rel); break;
        case ForceMode::VelocityChange: rb.applyImpulse(f * b->mass, rel); break;
    }
    rb.activate(true);
    return true;
}

bool PhysicsWorld::addExplosionForce(BodyHandle h, float force, const Vec3& centre, float radius,
                                     float upwardsModifier, ForceMode mode) {
    BodyRecord* b = impl_->bodies.get(h);
    if (!b || !std::isfinite(force) || !finite(centre) || !std::isfinite(radius) || !std::isfinite(upwardsModifier))
        return false;
    Vec3 p = toVec(b->rigid->getWorldTransform().getOrigin());
    float d = glm::length(p - centre);
    float falloff = 1.0f;
    if (radius > 0) {
        // Out of reach counts as success with no effect. Inside, the strength falls linearly: 4
        // units away with a radius of 10 leaves 1 - 0.4 = 0.6 of the force. A radius of zero or
        // less means full force at any distance.
        if (d > radius) return true;
        falloff = 1.0f - d / radius;
    }
    // Lowering the apparent centre tilts the push upwards while the falloff still uses the true
    // centre. A body 3 units to the side with a modifier of 3 is pushed up at 45 degrees.
    Vec3 apparent = centre - Vec3(0, upwardsModifier, 0);
    Vec3 dir = normalizeSafe(p - apparent);
    // A body exactly at the apparent centre has no direction to be pushed in, so it goes straight
    // up.
    if (dir == Vec3(0)) dir = kUp;
    return addForce(h, dir * (force * falloff), mode);
}

// ---- Joints -----------------------------------------------------------------

JointHandle PhysicsWorld::createJoint(const JointDesc& d, std::string* error) {
    Impl& w = *impl_;
    BodyRecord* a = w.bodies.get(d.bodyA);
    BodyRecord* b = w.bodies.get(d.bodyB);
    if (!a || !b || d.bodyA == d.bodyB) {
        setError(error, "joint: needs two different existing bodies");
        return {};
    }
    // The axis is required for each kind, even for a ball joint, which then uses only the anchor.
    Vec3 axis = normalizeSafe(d.axis);
    if (!finite(d.anchor) || axis == Vec3(0)) {
        setError(error, "joint: anchor must be finite and the axis not zero");
        return {};
    }
    // Bullet twists a cone about the frame's x axis and hinges about its z axis.
    Vec3 frameAxis = d.kind == JointKind::Hinge ? kForward : kRight;
    btTransform frame = toBt(d.anchor, fromToRotation(frameAxis, axis));
    // One world frame is expressed in the space of both bodies, so the joint is already satisfied
    // in their present poses. With unrotated bodies at x = 0 and x = 2 and an anchor at x = 1, the
    // local anchors are +1 and -1.
    btTransform frameA = a->rigid->getWorldTransform().inverse() * frame;
    btTransform frameB = b->rigid->getWorldTransform().inverse() * frame;
    std::unique_ptr<btTypedConstraint> constraint;
    switch (d.kind) {
        case JointKind::Ball:
            constraint = std::make_unique<btPoint2PointConstraint>(*a->rigid, *b->rigid, frameA.getOrigin(),
                                                                   frameB.getOrigin());
            break;
        case JointKind::ConeTwist: {
            auto cone = std::make_unique<btConeTwistConstraint>(*a->rigid, *b->rigid, frameA, frameB);
            cone->setLimit(d.swingLimit1 * kDeg2Rad, d.swingLimit2 * kDeg2Rad, d.twistLimit * kDeg2Rad);
            constraint = std::move(cone);
            break;
        }
        case JointKind::Hinge: {
            auto hinge = std::make_unique<btHingeConstraint>(*a->rigid, *b->rigid, frameA, frameB);
            hinge->setLimit(d.lowerAngle * kDeg2Rad, d.upperAngle * kDeg2Rad);
            constraint = std::move(hinge);
            break;
        }
    }
    std::uint32_t index = w.joints.allocate();
    JointRecord& j = w.joints.items[index];
    j.constraint = std::move(constraint);
    j.bodyA = d.bodyA.index;
    j.bodyB = d.bodyB.index;
    // The second argument turns off collisions between the two linked bodies, which often overlap
    // at the joint.
    w.world->addConstraint(j.constraint.get(), true);
    // Both bodies list the joint, so destroying either one finds it and removes it from the other.
    a->joints.push_back(index);
    b->joints.push_back(index);
    return w.joints.handle<JointHandle>(index);
}

bool PhysicsWorld::destroyJoint(JointHandle h) {
    Impl& w = *impl_;
    JointRecord* j = w.joints.get(h);
    if (!j) return false;
    // Bullet keeps a plain pointer to the constraint, so it must be taken out of the world before
    // the record is released.
    w.world->removeConstraint(j->constraint.get());
    for (std::uint32_t bi : {j->bodyA, j->bodyB}) {
        auto& list = w.bodies.items[bi].joints;
        list.erase(std::remove(list.begin(), list.end(), h.index), list.end());
    }
    w.joints.release(h.index);
    return true;
}

bool PhysicsWorld::isAlive(JointHandle h) const { return impl_->joints.get(h) != nullptr; }

}  // namespace Halvenmark::Fennick::Platform
