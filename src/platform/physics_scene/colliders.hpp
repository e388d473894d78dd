#pragma once
// Colliders, rigid bodies and the capsule mover as components.
//
// A collider takes its layer from its object and moves with its transform. It
// belongs to the nearest rigid body on its object or above it, if any; without
// one it is static (or moved by its transform). The capsule mover is itself a
// collider: triggers see it like a kinematic body and rays hit it.

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/physics/physics_types.hpp"
#include "platform/reflection.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class LoadContext;
class PhysicsSystem;
class RigidBody;
class TriangleMesh;

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0};
    FENNICK_FIELDS(isTrigger, center)

    // ---- Queries on this collider -----------------------------------------------
    Bounds bounds() const;
    // The rigid body this collider moves with, if any.
    RigidBody* attachedRigidbody() const;
    void setTrigger(bool trigger);
    void setCenter(const Vec3& c);

    // ---- Engine -----------------------------------------------------------------
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    ColliderHandle handle() const { return handle_; }
    std::uint64_t syncStamp = 0;
    int syncLayer = -1;

protected:
    friend class PhysicsSystem;
    friend class RigidBody;
    virtual ColliderDesc describe() const = 0;
    // The local bounds of the first other component of the object that has a shape.
    bool rendererBounds(Bounds& out) const;
    PhysicsSystem* system() const;
    ColliderHandle handle_;
    RigidBody* body_ = nullptr;
    std::size_t registryIndex_ = 0;
};

// Added at run time to an object with a renderer, a box or sphere takes the
// renderer's local bounds (a 1 x 1 x 1 box or a 0.5 sphere without one).
class BoxCollider : public Collider {
public:
    Vec3 size{1};
    FENNICK_FIELDS_EXTEND(Collider, size)
    // Sizes the physics world takes (checked as the file loads).
    static bool checkFields(const BoxCollider& c, LoadContext& ctx, const std::string& place);
    void setSize(const Vec3& s);
    void onAddedAtRunTime() override;

protected:
    ColliderDesc describe() const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    FENNICK_FIELDS_EXTEND(Collider, radius)
    static bool checkFields(const SphereCollider& c, LoadContext& ctx, const std::string& place);
    // Cheap every frame.
    void setRadius(float r);
    void onAddedAtRunTime() override;

protected:
    ColliderDesc describe() const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;  // 0 x, 1 y, 2 z
    FENNICK_FIELDS_EXTEND(Collider, radius, height, direction)
    static bool checkFields(const CapsuleCollider& c, LoadContext& ctx, const std::string& place);
    void setShape(float radius, float height, int direction);

protected:
    ColliderDesc describe() const override;
};

// Static level geometry from a triangle mesh asset.
class MeshCollider : public Collider {
public:
    Ref<TriangleMesh> mesh;
    FENNICK_FIELDS_EXTEND(Collider, mesh)

protected:
    ColliderDesc describe() const override;
};

// ---- Rigid bodies -----------------------------------------------------------------
class RigidBody : public Component {
public:
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    FENNICK_FIELDS(mass, drag, angularDrag, useGravity, isKinematic)
    static bool checkFields(const RigidBody& c, LoadContext& ctx, const std::string& place);

    void setKinematic(bool kinematic);
    void setUseGravity(bool use);
    void setMass(float m);
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& v);
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
    void addExplosionForce(float force, const Vec3& centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);
    void sleep();
    void wakeUp();
    bool isSleeping() const;

    // ---- Engine -----------------------------------------------------------------
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    BodyHandle handle() const { return handle_; }
    std::uint64_t syncStamp = 0;

private:
    friend class PhysicsSystem;
    PhysicsSystem* system() const;
    BodyHandle handle_;
    std::size_t registryIndex_ = 0;
    std::vector<Collider*> attached_;  // colliders that move with it, in attach order
};

// ---- Joints (ragdolls) --------------------------------------------------------------
FENNICK_ENUM(JointType, Ball, ConeTwist, Hinge)

// Links this object's rigid body to another; anchor and axis are local to this object.
class Joint : public Component {
public:
    Ref<RigidBody> connectedBody;
    JointType type = JointType::ConeTwist;
    Vec3 anchor{0};
    Vec3 axis{0, 1, 0};
    float swingLimit1 = 45;
    float swingLimit2 = 45;
    float twistLimit = 30;
    float lowerAngle = -45;
    float upperAngle = 45;
    FENNICK_FIELDS(connectedBody, type, anchor, axis, swingLimit1, swingLimit2, twistLimit, lowerAngle, upperAngle)
    static bool checkFields(const Joint& c, LoadContext& ctx, const std::string& place);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override { onDisable(); }

private:
    JointHandle handle_;
};

// ---- Capsule mover ------------------------------------------------------------------
enum CollisionFlags : std::uint8_t {
    CollisionNone = 0,
    CollisionSides = MoverSides,
    CollisionAbove = MoverAbove,
    CollisionBelow = MoverBelow,
};

class CapsuleMover : public Collider {
public:
    float height = 2;
    float radius = 0.5f;
    float skinWidth = 0.08f;
    float slopeLimit = 45;
    float stepOffset = 0.3f;
    float minMoveDistance = 0.001f;
    FENNICK_FIELDS_EXTEND(Collider, height, radius, skinWidth, slopeLimit, stepOffset, minMoveDistance)
    static bool checkFields(const CapsuleMover& c, LoadContext& ctx, const std::string& place);

    // Collide-and-slide; returns what was touched.
    std::uint8_t move(const Vec3& displacement);
    bool isGrounded() const;
    std::uint8_t collisionFlags() const;
    Vec3 velocity() const;
    // Applies changed shape values (height, radius, center) to the capsule.
    void refreshShape();

    void onEnable() override;

protected:
    ColliderDesc describe() const override;

private:
    friend class PhysicsSystem;
    MoverHandle mover_;
};

}  // namespace Halvenmark::Fennick::Platform
