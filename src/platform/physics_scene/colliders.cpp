/*
 * Backs the scene's physics components: it checks their loaded fields and carries their state into
 * the physics world. The enable, disable and destroy hooks hand colliders and bodies to the
 * scene's PhysicsSystem, and describe() turns a collider's fields into the shape description the
 * world works with. Setters write the public field first and then forward the value if the
 * component has a handle in a live scene. Joints skip that registration and create their
 * constraint straight from two bodies that already have handles. The capsule mover runs the other
 * way as well: the world works out where it ends up and the result is written back to the
 * transform.
 */
#include "platform/physics_scene/colliders.hpp"
#include "platform/registration.hpp"

#include "platform/physics_scene/physics.hpp"
#include "platform/physics_scene/triangle_mesh.hpp"
#include "platform/runtime.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Platform {

// ---- Field checks ----------------------------------------------------------------------
// What the physics world would refuse when the component is enabled, refused
// instead where the file gives it.

namespace {

std::string jsonNumber(float v) { return Json(v).dump(); }

// Passes only when the comparison holds, so NaN is refused along with values that are too small.
// On failure the field name is appended to the place, so the error points at the field itself.
bool atLeast(float value, float min, LoadContext& ctx, const std::string& place, const char* field) {
    if (value >= min) return true;
    return ctx.fail(appendPlace(place, field), std::string("\"") + field + "\" must be " +
                                                   (min == 0 ? "0 or more" : "at least " + jsonNumber(min)) + ", got " +
                                                   jsonNumber(value));
}

// Unlike atLeast with a minimum of 0, this refuses 0 itself, and NaN too.
bool positive(float value, LoadContext& ctx, const std::string& place, const char* field) {
    if (value > 0) return true;
    return ctx.fail(appendPlace(place, field), std::string("\"") + field + "\" must be more than 0, got " + jsonNumber(value));
}

}  // namespace

bool BoxCollider::checkFields(const BoxCollider& c, LoadContext& ctx, const std::string& place) {
    // Written as a negated >= so that NaN fails as well. The first bad axis ends the check: a size
    // of (1, -2, -3) is reported at index 1 only.
    for (int i = 0; i < 3; ++i)
        if (!(c.size[i] >= 0))
            return ctx.fail(appendPlace(appendPlace(place, "size"), static_cast<std::size_t>(i)),
                            "a box's size must be 0 or more, got " + jsonNumber(c.size[i]));
    return true;
}

bool SphereCollider::checkFields(const SphereCollider& c, LoadContext& ctx, const std::string& place) {
    return atLeast(c.radius, 0, ctx, place, "radius");
}

bool CapsuleCollider::checkFields(const CapsuleCollider& c, LoadContext& ctx, const std::string& place) {
    // describe() passes the direction on unchanged as the axis, so an index outside 0 to 2 has to
    // be stopped here.
    if (c.direction < 0 || c.direction > 2)
        return ctx.fail(appendPlace(place, "direction"),
                        "expected an axis 0 (x), 1 (y) or 2 (z), got " + std::to_string(c.direction));
    // The && stops at the first failure, so a collider with both values bad reports only its
    // radius.
    return atLeast(c.radius, 0, ctx, place, "radius") && atLeast(c.height, 0, ctx, place, "height");
}

bool RigidBody::checkFields(const RigidBody& b, LoadContext& ctx, const std::string& place) {
    return atLeast(b.drag, 0, ctx, place, "drag") && atLeast(b.angularDrag, 0, ctx, place, "angularDrag");
}

bool Joint::checkFields(const Joint& j, LoadContext& ctx, const std::string& place) {
    // Tests the normalized axis because that is what onEnable gives the joint; an axis that
    // normalizes to zero leaves no direction to turn about.
    if (normalizeSafe(j.axis) == Vec3(0)) return ctx.fail(appendPlace(place, "axis"), "a joint's axis must not be zero");
    return true;
}

bool CapsuleMover::checkFields(const CapsuleMover& m, LoadContext& ctx, const std::string& place) {
    // The radius must be more than 0 here, while a plain capsule collider accepts 0.
    if (!positive(m.radius, ctx, place, "radius") || !atLeast(m.height, 0, ctx, place, "height") ||
        !atLeast(m.skinWidth, 0, ctx, place, "skinWidth") || !atLeast(m.stepOffset, 0, ctx, place, "stepOffset") ||
        !atLeast(m.minMoveDistance, 0, ctx, place, "minMoveDistance") ||
        !atLeast(m.slopeLimit, 0, ctx, place, "slopeLimit"))
        return false;
    // A NaN slope has already failed atLeast above, so a plain > is enough; 0 and 180 themselves
    // both pass.
    if (m.slopeLimit > 180)
        return ctx.fail(appendPlace(place, "slopeLimit"), "\"slopeLimit\" must be 180 or less, got " + jsonNumber(m.slopeLimit));
    return true;
}

// ---- Collider ------------------------------------------------------------------------

PhysicsSystem* Collider::system() const {
    // Null without a scene or while the scene is not live. Callers take null to mean there is no
    // world to update, so field changes still stick but nothing is forwarded.
    Scene* s = scene();
    return s && s->live() ? &s->system<PhysicsSystem>() : nullptr;
}

void Collider::onEnable() {
    if (PhysicsSystem* s = system()) s->add(*this);
}
// The flag passed to remove() is what separates a disabled collider (false) from a destroyed one
// (true).
void Collider::onDisable() {
    if (PhysicsSystem* s = system()) s->remove(*this, false);
}
void Collider::onDestroy() {
    if (PhysicsSystem* s = system()) s->remove(*this, true);
}

Bounds Collider::bounds() const {
    PhysicsSystem* s = system();
    // Without a world entry the answer is a zero-size bounds at the object's position; center is
    // not added in.
    if (!s || !handle_.isSet()) return {transform().position(), Vec3(0)};
    // Transforms reach the world only when synced, so without this an object moved since the last
    // sync would report its old bounds.
    s->syncTransforms();
    return s->world().colliderBounds(handle_);
}

RigidBody* Collider::attachedRigidbody() const { return body_; }

bool Collider::rendererBounds(Bounds& out) const {
    // Skips this collider so that it cannot take its shape from itself. Use the output only when
    // the result is true.
    for (const auto& c : object().components())
        if (c.get() != this && c->localBounds(out)) return true;
    return false;
}

void Collider::setTrigger(bool trigger) {
    isTrigger = trigger;
    if (PhysicsSystem* s = system(); s && handle_.isSet()) {
        s->world().setColliderTrigger(handle_, trigger);
        // The system files transforms by layer and trigger flag for its partial syncs, so it must
        // be told of the change as well as the world.
        s->colliderChanged(*this);
    }
}

void Collider::setCenter(const Vec3& c) {
    center = c;
    if (PhysicsSystem* s = system(); s && handle_.isSet()) s->world().setColliderCenter(handle_, c);
}

ColliderDesc BoxCollider::describe() const {
    ColliderDesc d;
    d.shape = ColliderShape::Box;
    d.center = center;
    d.size = size;
    return d;
}

void BoxCollider::onAddedAtRunTime() {
    Bounds b;
    // With no other shape on the object, center and size keep the values they had.
    if (!rendererBounds(b)) return;
    center = b.center;
    size = b.size();
}

void BoxCollider::setSize(const Vec3& s) {
    size = s;
    if (PhysicsSystem* sys = system(); sys && handle_.isSet()) sys->world().setBoxSize(handle_, s);
}

ColliderDesc SphereCollider::describe() const {
    ColliderDesc d;
    d.shape = ColliderShape::Sphere;
    d.center = center;
    d.radius = radius;
    return d;
}

void SphereCollider::onAddedAtRunTime() {
    Bounds b;
    if (!rendererBounds(b)) return;
    center = b.center;
    // Takes the longest half extent: extents of (1, 2, 0.5) give a radius of 2. The sphere reaches
    // the farthest faces of the bounds, though corners may stick out.
    radius = std::max({b.extents.x, b.extents.y, b.extents.z});
}

void SphereCollider::setRadius(float r) {
    radius = r;
    if (PhysicsSystem* sys = system(); sys && handle_.isSet()) sys->world().setSphereRadius(handle_, r);
}

ColliderDesc CapsuleCollider::describe() const {
    ColliderDesc d;
    d.shape = ColliderShape::Capsule;
    d.center = center;
    d.radius = radius;
    d.height = height;
    d.axis = direction;
    return d;
}

void CapsuleCollider::setShape(float r, float h, int dir) {
    radius = r;
    height = h;
    direction = dir;
    if (PhysicsSystem* sys = system(); sys && handle_.isSet()) sys->world().setCapsule(handle_, r, h, dir);
}

ColliderDesc MeshCollider::describe() const {
    ColliderDesc d;
    d.shape = ColliderShape::Mesh;
    d.center = center;
    // Without a mesh asset or a scene, the description goes out with its mesh handle unset.
    // Otherwise each call asks the world to create a mesh from the asset's vertices and indices.
    if (mesh && scene()) {
        PhysicsWorld& w = scene()->system<PhysicsSystem>().world();
        d.mesh = w.createMesh(mesh->vertices, mesh->indices);
    }
    return d;
}

// ---- Rigid body --------------------------------------------------------------------------

PhysicsSystem* RigidBody::system() const {
    Scene* s = scene();
    return s && s->live() ? &s->system<PhysicsSystem>() : nullptr;
}

void RigidBody::onEnable() {
    if (PhysicsSystem* s = system()) s->add(*this);
}
void RigidBody::onDisable() {
    if (PhysicsSystem* s = system()) s->remove(*this, false);
}
void RigidBody::onDestroy() {
    if (PhysicsSystem* s = system()) s->remove(*this, true);
}

// Runs the expression with `w` bound to the world, and skips it entirely when there is no live
// system or no body handle. The do/while makes each use a single statement.
#define FENNICK_BODY_CALL(expr)                                         \
    do {                                                                \
        if (PhysicsSystem* s = system(); s && handle_.isSet()) {        \
            PhysicsWorld& w = s->world();                               \
            expr;                                                       \
        }                                                               \
    } while (0)

void RigidBody::setKinematic(bool k) {
    isKinematic = k;
    FENNICK_BODY_CALL(w.setKinematic(handle_, k));
}
void RigidBody::setUseGravity(bool use) {
    useGravity = use;
    FENNICK_BODY_CALL(w.setUseGravity(handle_, use));
}
void RigidBody::setMass(float m) {
    mass = m;
    // The world gets at least a tiny positive mass while the field keeps what was asked:
    // setMass(0) leaves mass at 0 and sends 0.001.
    FENNICK_BODY_CALL(w.setMass(handle_, m > 0 ? m : 1e-3f));
}
Vec3 RigidBody::velocity() const {
    PhysicsSystem* s = system();
    return s && handle_.isSet() ? s->world().velocity(handle_) : Vec3(0);
}
// No field stores the velocity, so a call made while the body has no handle is dropped. The same
// goes for angular velocity, forces, sleep and wakeUp.
void RigidBody::setVelocity(const Vec3& v) { FENNICK_BODY_CALL(w.setVelocity(handle_, v)); }
Vec3 RigidBody::angularVelocity() const {
    PhysicsSystem* s = system();
    return s && handle_.isSet() ? s->world().angularVelocity(handle_) : Vec3(0);
}
void RigidBody::setAngularVelocity(const Vec3& v) { FENNICK_BODY_CALL(w.setAngularVelocity(handle_, v)); }
void RigidBody::addForce(const Vec3& f, ForceMode mode) { FENNICK_BODY_CALL(w.addForce(handle_, f, mode)); }
void RigidBody::addForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    FENNICK_BODY_CALL(w.addForceAtPosition(handle_, f, p, mode));
}
void RigidBody::addExplosionForce(float force, const Vec3& centre, float radius, float up, ForceMode mode) {
    FENNICK_BODY_CALL(w.addExplosionForce(handle_, force, centre, radius, up, mode));
}
void RigidBody::sleep() { FENNICK_BODY_CALL(w.sleep(handle_)); }
void RigidBody::wakeUp() { FENNICK_BODY_CALL(w.wakeUp(handle_)); }
bool RigidBody::isSleeping() const {
    PhysicsSystem* s = system();
    return s && handle_.isSet() && s->world().isSleeping(handle_);
}

#undef FENNICK_BODY_CALL

// ---- Joint ---------------------------------------------------------------------------------

void Joint::onEnable() {
    Scene* s = scene();
    RigidBody* own = getComponent<RigidBody>();
    // Both bodies need handles before the joint can be made; if either lacks one, this returns
    // without a joint or a message. The check on handle_ stops a repeated enable from creating a
    // second joint.
    if (!s || !s->live() || handle_.isSet() || !own || !connectedBody || !own->handle().isSet() ||
        !connectedBody->handle().isSet())
        return;
    JointDesc d;
    d.kind = type == JointType::Ball ? JointKind::Ball : type == JointType::Hinge ? JointKind::Hinge : JointKind::ConeTwist;
    // The connected body is A and this object's own body is B.
    d.bodyA = connectedBody->handle();
    d.bodyB = own->handle();
    // Anchor and axis are local fields converted to world space here, so the pose at the moment of
    // enabling fixes where the joint sits. Moving the object later does not update them.
    d.anchor = transform().transformPoint(anchor);
    d.axis = normalizeSafe(transform().transformDirection(axis));
    d.swingLimit1 = swingLimit1;
    d.swingLimit2 = swingLimit2;
    d.twistLimit = twistLimit;
    d.lowerAngle = lowerAngle;
    d.upperAngle = upperAngle;
    std::string error;
    handle_ = s->system<PhysicsSystem>().world().createJoint(d, &error);
    if (!handle_.isSet()) log().error("Joint could not be created: " + error, this);
}

void Joint::onDisable() {
    Scene* s = scene();
    if (s && s->live() && handle_.isSet()) s->system<PhysicsSystem>().world().destroyJoint(handle_);
    // Cleared even when the scene is no longer live, so a later enable can build a new joint. It
    // also makes the second call harmless when onDestroy follows a disable.
    handle_ = {};
}

// ---- Capsule mover -------------------------------------------------------------------------

ColliderDesc CapsuleMover::describe() const {
    // No axis is set, so the description keeps its default one; the mover has no direction field.
    ColliderDesc d;
    d.shape = ColliderShape::Capsule;
    d.center = center;
    d.radius = radius;
    d.height = height;
    return d;
}

void CapsuleMover::onEnable() { Collider::onEnable(); }

// Syncs what can block it, moves in the world, then copies the result back. Sync buckets are bits
// at layer * 2 + trigger, so a trigger mover on layer 3 adds bit 7, and layer 31 still fits at bit
// 63. Returns 0 without moving if it is disabled or has no mover.
std::uint8_t CapsuleMover::move(const Vec3& displacement) {
    PhysicsSystem* s = system();
    if (!s || !mover_.isSet() || !isActiveAndEnabled()) return 0;
    // What can block it (solid colliders), and its own capsule, written to directly perhaps.
    s->syncTransforms(PhysicsSystem::bucketsFor(kAllLayers, false) |
                      std::uint64_t(1) << (object().layer() * 2 + (isTrigger ? 1 : 0)));
    PhysicsWorld& w = s->world();
    // A frame time of zero is replaced by 1/60 s, so the world is always given a positive step.
    float dt = time().deltaTime > 0 ? time().deltaTime : 1.0f / 60.0f;
    std::uint8_t flags = w.move(mover_, displacement, dt);
    transform().setPosition(w.moverPosition(mover_));
    // Must come after setPosition: it records the stamp that includes this write, marking the new
    // position as one the world already has.
    syncStamp = transform().changeStamp();
    return flags;
}

bool CapsuleMover::isGrounded() const {
    PhysicsSystem* s = system();
    return s && mover_.isSet() && s->world().isGrounded(mover_);
}

std::uint8_t CapsuleMover::collisionFlags() const {
    PhysicsSystem* s = system();
    return s && mover_.isSet() ? s->world().moverFlags(mover_) : 0;
}

Vec3 CapsuleMover::velocity() const {
    PhysicsSystem* s = system();
    return s && mover_.isSet() ? s->world().moverVelocity(mover_) : Vec3(0);
}

// move() does not read the shape or settings fields, so after writing them directly, call this to
// bring the mover up to date. It pushes skin width, slope limit, step offset and minimum move
// distance as well as the shape.
void CapsuleMover::refreshShape() {
    PhysicsSystem* s = system();
    if (!s || !mover_.isSet()) return;
    s->world().setMoverShape(mover_, center, height, radius);
    s->world().setMoverSettings(mover_, skinWidth, slopeLimit, stepOffset, minMoveDistance);
}

}  // namespace Halvenmark::Fennick::Platform

// Collider itself is not listed: its describe() is pure virtual, so it cannot be instantiated.
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::BoxCollider)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::SphereCollider)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::CapsuleCollider)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::MeshCollider)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::RigidBody)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::CapsuleMover)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::Joint)
