#pragma once
// One physics world per scene, on Bullet.
//
// The caller (the component layer) owns handles into the world. Before a step
// it pushes the poses of static colliders and kinematic bodies; `step` advances
// the simulation; afterwards it reads dynamic poses back and forwards this
// step's contact events. Everything is single threaded and deterministic: the
// same calls in the same order give the same results.
//
// Failures are reported by return value: creation gives an empty handle and,
// when asked, a message; operations on stale handles do nothing and return
// false or a default value.

#include "platform/physics/physics_types.hpp"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // ---- Simulation ---------------------------------------------------------
    // Advances by exactly `fixedDt` seconds (no sub-stepping) and rebuilds the
    // contact events. A non-positive step does nothing.
    void step(float fixedDt);
    void setGravity(const Vec3& gravity);
    Vec3 gravity() const;

    // ---- Triangle meshes (static level geometry) ----------------------------
    // The data is copied. Triangles face the side their normal
    // cross(b - a, c - a) points to; rays hit front faces only.
    MeshHandle createMesh(std::span<const Vec3> vertices, std::span<const std::uint32_t> indices,
                          std::string* error = nullptr);
    // The data lives on while colliders still use it.
    bool destroyMesh(MeshHandle mesh);
    bool isAlive(MeshHandle mesh) const;
    std::span<const Vec3> meshVertices(MeshHandle mesh) const;
    std::span<const std::uint32_t> meshIndices(MeshHandle mesh) const;

    // ---- Colliders ----------------------------------------------------------
    // A new collider is static; attach it to a body to make it move with it.
    ColliderHandle createCollider(const ColliderDesc& desc, std::string* error = nullptr);
    // Destroying a mover's capsule is refused (destroy the mover).
    bool destroyCollider(ColliderHandle collider);
    bool isAlive(ColliderHandle collider) const;

    // World pose of the collider's object. For a collider on a body this sets
    // its offset so that it lands there given the body's current pose. A
    // mover's capsule is placed through the mover instead.
    bool setColliderPose(ColliderHandle collider, const Vec3& position, const Quat& rotation,
                         const Vec3& scale = Vec3(1));
    // Offset from the body of an attached collider (position, rotation), and
    // its lossy scale.
    bool setColliderLocalPose(ColliderHandle collider, const Vec3& localPosition, const Quat& localRotation,
                              const Vec3& scale = Vec3(1));
    bool setColliderEnabled(ColliderHandle collider, bool enabled);
    bool setColliderTrigger(ColliderHandle collider, bool trigger);
    bool setColliderLayer(ColliderHandle collider, int layer);
    // Trigger pairs form only where one collider hears what the other is: a
    // collider's marks are bits the caller gives meaning (its tag, say), and
    // it hears the marks its listeners care about (0: it has none; every
    // collider hears everything until told otherwise). Solid pairs always
    // form: they push bodies apart.
    bool setColliderHearing(ColliderHandle collider, std::uint64_t marksHeard);
    bool setColliderMarks(ColliderHandle collider, std::uint64_t marks);
    std::uint64_t hearing(ColliderHandle collider) const;
    bool setColliderListening(ColliderHandle collider, bool listening) {
        return setColliderHearing(collider, listening ? ~std::uint64_t(0) : 0);
    }
    bool isListening(ColliderHandle collider) const { return hearing(collider) != 0; }
    // Asked, when two single colliders (a trigger among them, not the solid
    // part of a body) begin to overlap, whether anyone cares about their
    // contact; false keeps the pair from forming. The answer should rest on
    // what stays put (tags, layers, components): it is asked again when the
    // overlap begins anew, or after refreshPairs.
    void setTriggerInterest(std::function<bool(std::uint64_t userDataA, std::uint64_t userDataB)> interest);
    // Lets the broadphase decide about the collider's pairs again.
    bool refreshPairs(ColliderHandle collider);
    // Asks the trigger interest about the collider's trigger pairs again (a
    // listener joined it), without touching its solid pairs.
    bool reconsiderTriggerPairs(ColliderHandle collider);
    bool setColliderUserData(ColliderHandle collider, std::uint64_t userData);
    bool setColliderCenter(ColliderHandle collider, const Vec3& center);
    bool setBoxSize(ColliderHandle collider, const Vec3& size);
    // Cheap enough for every frame: the shape is resized in place and only
    // its bounds are refreshed.
    bool setSphereRadius(ColliderHandle collider, float radius);
    bool setCapsule(ColliderHandle collider, float radius, float height, int axis);

    ColliderShape colliderShape(ColliderHandle collider) const;
    bool isTrigger(ColliderHandle collider) const;
    bool isEnabled(ColliderHandle collider) const;
    int colliderLayer(ColliderHandle collider) const;
    std::uint64_t colliderUserData(ColliderHandle collider) const;
    // Increases with every creation; overlap results come back in this order.
    std::uint64_t creationSequence(ColliderHandle collider) const;
    BodyHandle attachedBody(ColliderHandle collider) const;
    MoverHandle owningMover(ColliderHandle collider) const;
    // World-space axis-aligned bounds of the shape (Bounds::contains is inclusive).
    Bounds colliderBounds(ColliderHandle collider) const;
    Vec3 colliderPosition(ColliderHandle collider) const;  // of its object, not of the centre
    Quat colliderRotation(ColliderHandle collider) const;

    // ---- Rigid bodies -------------------------------------------------------
    BodyHandle createBody(const BodyDesc& desc, std::string* error = nullptr);
    // Its colliders stay where they are, as static colliders; its joints go.
    bool destroyBody(BodyHandle body);
    bool isAlive(BodyHandle body) const;
    // Several colliders may share one body. Meshes cannot be attached.
    bool attachCollider(ColliderHandle collider, BodyHandle body, const Vec3& localPosition = Vec3(0),
                        const Quat& localRotation = identityQuat(), std::string* error = nullptr);
    bool detachCollider(ColliderHandle collider);
    std::span<const ColliderHandle> bodyColliders(BodyHandle body) const;

    // Kinematic bodies move there during the next step (their velocity follows
    // from the change); dynamic bodies are teleported, keeping their velocity.
    bool setBodyPose(BodyHandle body, const Vec3& position, const Quat& rotation);
    Vec3 bodyPosition(BodyHandle body) const;
    Quat bodyRotation(BodyHandle body) const;

    bool setKinematic(BodyHandle body, bool kinematic);
    bool isKinematic(BodyHandle body) const;
    bool setMass(BodyHandle body, float mass);
    float mass(BodyHandle body) const;
    bool setUseGravity(BodyHandle body, bool useGravity);
    bool usesGravity(BodyHandle body) const;
    bool setDrag(BodyHandle body, float linearDrag, float angularDrag);
    bool setBodyUserData(BodyHandle body, std::uint64_t userData);
    std::uint64_t bodyUserData(BodyHandle body) const;

    bool setVelocity(BodyHandle body, const Vec3& velocity);
    Vec3 velocity(BodyHandle body) const;
    bool setAngularVelocity(BodyHandle body, const Vec3& radiansPerSecond);
    Vec3 angularVelocity(BodyHandle body) const;  // radians per second

    bool sleep(BodyHandle body);
    bool wakeUp(BodyHandle body);
    bool isSleeping(BodyHandle body) const;

    // Forces wake the body; kinematic bodies ignore them.
    bool addForce(BodyHandle body, const Vec3& force, ForceMode mode = ForceMode::Force);
    bool addTorque(BodyHandle body, const Vec3& torque, ForceMode mode = ForceMode::Force);
    bool addForceAtPosition(BodyHandle body, const Vec3& force, const Vec3& position,
                            ForceMode mode = ForceMode::Force);
    // Explosion at `centre`. With p the body's position and d = |p - centre|:
    // nothing when radius > 0 and d > radius; otherwise a force of magnitude
    // force * (1 - d / radius) (full force when radius <= 0) along
    // normalize(p - c'), where c' = centre - (0, upwardsModifier, 0): a
    // positive modifier moves the apparent centre down and throws bodies
    // upward. When p = c' the push is straight up. Applied at the body's
    // position (no torque) in the given mode.
    bool addExplosionForce(BodyHandle body, float force, const Vec3& centre, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    // ---- Joints -------------------------------------------------------------
    JointHandle createJoint(const JointDesc& desc, std::string* error = nullptr);
    bool destroyJoint(JointHandle joint);
    bool isAlive(JointHandle joint) const;

    // ---- Capsule mover ------------------------------------------------------
    // An upright capsule collider moved only by `move` and `setMoverPosition`.
    MoverHandle createMover(const MoverDesc& desc, std::string* error = nullptr);
    bool destroyMover(MoverHandle mover);
    bool isAlive(MoverHandle mover) const;
    // Collide-and-slide by `displacement` against solid colliders of the
    // collision mask (triggers never block): climbs steps up to the step
    // offset, does not walk up slopes steeper than the slope limit. `dt` is
    // only used for the velocity. Returns MoverFlags of what was touched.
    std::uint8_t move(MoverHandle mover, const Vec3& displacement, float dt);
    // Direct write: the mover is placed there without sweeping.
    bool setMoverPosition(MoverHandle mover, const Vec3& position);
    Vec3 moverPosition(MoverHandle mover) const;
    bool setMoverShape(MoverHandle mover, const Vec3& center, float height, float radius);
    bool setMoverSettings(MoverHandle mover, float skinWidth, float slopeLimit, float stepOffset,
                          float minMoveDistance);
    bool setMoverCollisionMask(MoverHandle mover, std::uint32_t mask);
    bool isGrounded(MoverHandle mover) const;       // touched ground below in the last move
    std::uint8_t moverFlags(MoverHandle mover) const;  // of the last move
    Vec3 moverVelocity(MoverHandle mover) const;    // actual displacement of the last move / dt
    ColliderHandle moverCollider(MoverHandle mover) const;
    MoverDesc moverDesc(MoverHandle mover) const;

    // ---- Queries ------------------------------------------------------------
    // Directions need not be normalised; a zero direction finds nothing. A ray
    // or a cast that starts inside a collider does not report that collider.
    bool rayCast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfiniteDistance,
                 std::uint32_t mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Include) const;
    // One hit per collider, nearest first. The form taking `out` reuses its
    // storage and returns the number of hits.
    std::vector<RaycastHit> rayCastAll(const Ray& ray, float maxDistance = kInfiniteDistance,
                                       std::uint32_t mask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Include) const;
    std::size_t rayCastAll(const Ray& ray, std::vector<RaycastHit>& out, float maxDistance = kInfiniteDistance,
                           std::uint32_t mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Include) const;
    bool lineCast(const Vec3& from, const Vec3& to, RaycastHit& hit, std::uint32_t mask = kAllLayers,
                  QueryTriggers triggers = QueryTriggers::Include) const;
    // `distance` of a sphere cast is how far the centre travelled.
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = kInfiniteDistance, std::uint32_t mask = kAllLayers,
                    QueryTriggers triggers = QueryTriggers::Include) const;
    std::vector<RaycastHit> sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                          float maxDistance = kInfiniteDistance, std::uint32_t mask = kAllLayers,
                                          QueryTriggers triggers = QueryTriggers::Include) const;

    // Colliders touching or inside the volume, in creation order. The forms
    // taking a span write at most its size (the first ones in creation order)
    // and return the number written; they do not allocate once warmed up.
    std::vector<ColliderHandle> overlapSphere(const Vec3& centre, float radius, std::uint32_t mask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::Include) const;
    std::size_t overlapSphere(const Vec3& centre, float radius, std::span<ColliderHandle> out,
                              std::uint32_t mask = kAllLayers,
                              QueryTriggers triggers = QueryTriggers::Include) const;
    std::vector<ColliderHandle> overlapBox(const Vec3& centre, const Vec3& halfExtents, const Quat& rotation,
                                           std::uint32_t mask = kAllLayers,
                                           QueryTriggers triggers = QueryTriggers::Include) const;
    std::size_t overlapBox(const Vec3& centre, const Vec3& halfExtents, const Quat& rotation,
                           std::span<ColliderHandle> out, std::uint32_t mask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::Include) const;
    // Whether any collider lies within `radius` of `centre`.
    bool checkSphere(const Vec3& centre, float radius, std::uint32_t mask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::Include) const;

    // ---- Contacts of the last step ------------------------------------------
    // Order: trigger enter, stay, exit, then collision enter, stay, exit; within
    // each kind by the creation order of the pair (a, then b).
    // A solid pair counts as touching while Bullet keeps contact points for it
    // (up to its contact threshold of 0.02 apart); a trigger pair from when
    // its shapes touch until they are 0.02 apart (trigger events carry no
    // contact points). Valid until the next step.
    const std::vector<ContactEvent>& contactEvents() const;
    std::span<const ContactPoint> contactPoints(const ContactEvent& event) const;

    // ---- Debug view ---------------------------------------------------------
    void debugView(PhysicsDebugView& out) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Halvenmark::Fennick::Platform
