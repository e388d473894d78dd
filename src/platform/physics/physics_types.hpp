#pragma once
// Plain data of the physics back end: handles, descriptions, query hits,
// contact events and the debug view. Nothing here knows about scene objects;
// the component layer keeps handles and stores its own ids in `userData`.

#include "platform/math.hpp"
#include "platform/slot_pool.hpp"

#include <cstdint>
#include <limits>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Handles ----------------------------------------------------------------
// A slot index plus the slot's generation at creation. Destroying the target
// moves the generation on, so a kept handle reads as stale instead of
// reaching whatever reuses the slot. Generation 0 is never issued: a default
// handle is empty.
template <class Tag>
using PhysicsHandle = SlotHandle<Tag>;

using ColliderHandle = PhysicsHandle<struct ColliderTag>;
using BodyHandle = PhysicsHandle<struct BodyTag>;
using MoverHandle = PhysicsHandle<struct MoverTag>;
using MeshHandle = PhysicsHandle<struct MeshTag>;
using JointHandle = PhysicsHandle<struct JointTag>;

// ---- Layers and query options -----------------------------------------------
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();
// The kinds of colliders a query with this mask can meet: bit layer * 2 for
// solid colliders, layer * 2 + 1 for triggers.
inline constexpr std::uint64_t colliderKinds(std::uint32_t layerMask, bool triggers) {
    std::uint64_t x = layerMask;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
    x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Full;
    x = (x | (x << 2)) & 0x3333333333333333ull;
    x = (x | (x << 1)) & 0x5555555555555555ull;
    return triggers ? x | (x << 1) : x;
}

inline constexpr std::uint32_t layerBit(int layer) {
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
}

enum class QueryTriggers : std::uint8_t {
    Include,  // triggers are reported (the default)
    Ignore,
};

// ---- Colliders --------------------------------------------------------------
enum class ColliderShape : std::uint8_t { Box, Sphere, Capsule, Mesh };

// A collider's shape in the local space of its pose. The pose's lossy scale
// stretches it: box sizes per axis, sphere radius by the largest axis, a
// capsule's height by its own axis and its radius by the larger other axis.
struct ColliderDesc {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0};
    Vec3 size{1};          // box: full size
    float radius = 0.5f;   // sphere, capsule
    float height = 2.0f;   // capsule: total height, caps included
    int axis = 1;          // capsule direction: 0 x, 1 y, 2 z
    MeshHandle mesh;       // mesh: shared triangle data

    int layer = 0;         // 0..31
    bool trigger = false;
    bool enabled = true;
    // What the collider is (bits the caller gives meaning, such as its tag)
    // and what its listeners hear; see PhysicsWorld::setColliderHearing.
    std::uint64_t marks = 1;
    std::uint64_t hears = ~std::uint64_t(0);
    std::uint64_t userData = 0;

    // World pose of a static collider.
    Vec3 position{0};
    Quat rotation = identityQuat();
    Vec3 scale{1};
};

// ---- Rigid bodies -----------------------------------------------------------
struct BodyDesc {
    Vec3 position{0};
    Quat rotation = identityQuat();
    float mass = 1.0f;          // > 0
    bool useGravity = true;
    bool kinematic = false;
    float linearDrag = 0.0f;    // each step: v *= 1 / (1 + drag * dt)
    float angularDrag = 0.05f;  // likewise for the angular velocity
    std::uint64_t userData = 0;
};

enum class ForceMode : std::uint8_t {
    Force,           // mass * distance / time^2, applied over the next step
    Acceleration,    // distance / time^2, mass ignored, over the next step
    Impulse,         // mass * distance / time, at once
    VelocityChange,  // distance / time, mass ignored, at once
};

// ---- Joints -----------------------------------------------------------------
enum class JointKind : std::uint8_t {
    Ball,       // point to point, free rotation
    ConeTwist,  // swing inside a cone around `axis`, limited twist about it
    Hinge,      // rotation about `axis` only, between two angles
};

struct JointDesc {
    JointKind kind = JointKind::ConeTwist;
    BodyHandle bodyA;
    BodyHandle bodyB;
    Vec3 anchor{0};              // world position of the joint at creation
    Vec3 axis{0, 1, 0};          // world twist / hinge axis at creation
    float swingLimit1 = 45.0f;   // cone-twist: degrees
    float swingLimit2 = 45.0f;
    float twistLimit = 30.0f;
    float lowerAngle = -45.0f;   // hinge: degrees about `axis`
    float upperAngle = 45.0f;
};

// ---- Capsule mover ----------------------------------------------------------
struct MoverDesc {
    Vec3 position{0};        // the object's position; the capsule sits at position + center
    Vec3 center{0, 1, 0};
    float height = 2.0f;     // total height, caps included
    float radius = 0.5f;
    float skinWidth = 0.08f; // gap kept to the surfaces the mover touches
    float slopeLimit = 45.0f;
    float stepOffset = 0.3f;
    float minMoveDistance = 0.001f;
    int layer = 0;
    std::uint32_t collisionMask = kAllLayers;  // layers that block it
    std::uint64_t marks = 1;                   // as ColliderDesc
    std::uint64_t hears = ~std::uint64_t(0);
    std::uint64_t userData = 0;
};

enum MoverFlags : std::uint8_t {
    MoverNone = 0,
    MoverSides = 1,
    MoverAbove = 2,
    MoverBelow = 4,
};

// ---- Query hits -------------------------------------------------------------
struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    ColliderHandle collider;
    BodyHandle body;        // empty for static colliders and movers
    MoverHandle mover;      // set when the collider is a mover's capsule
    std::uint64_t userData = 0;
};

// ---- Contacts ---------------------------------------------------------------
enum class ContactKind : std::uint8_t {
    TriggerEnter,
    TriggerStay,
    TriggerExit,
    CollisionEnter,
    CollisionStay,
    CollisionExit,
};

struct ContactPoint {
    Vec3 point{0};      // on collider b
    Vec3 normal{0};     // from b toward a
    float separation = 0;  // negative while penetrating
};

// One pair's event of the last step. `a` is the collider created first.
// Handles may already be stale on exit events (the collider was destroyed);
// the user data is copied so the caller can still route the event.
struct ContactEvent {
    ContactKind kind = ContactKind::TriggerEnter;
    ColliderHandle a, b;
    std::uint64_t userDataA = 0, userDataB = 0;
    BodyHandle bodyA, bodyB;
    // Collision events only (zero for exits and triggers):
    Vec3 normal{0};            // from b toward a, averaged over the points
    Vec3 relativeVelocity{0};  // velocity of a minus velocity of b at the start of the step
    Vec3 impulse{0};           // total impulse the solver applied to a
    std::uint32_t firstPoint = 0, pointCount = 0;  // into PhysicsWorld::contactPoints()
};

// ---- Debug view -------------------------------------------------------------
struct DebugCollider {
    ColliderHandle collider;
    ColliderShape shape = ColliderShape::Box;
    Vec3 position{0};   // world centre of the shape
    Quat rotation = identityQuat();
    Vec3 size{0};       // box: full scaled size
    float radius = 0;   // sphere, capsule (scaled)
    float height = 0;   // capsule total height (scaled)
    int axis = 1;
    Vec3 scale{1};      // mesh: the scale applied to its vertices
    MeshHandle mesh;
    int layer = 0;
    bool trigger = false;
    bool enabled = true;
};

struct PhysicsDebugView {
    std::vector<DebugCollider> colliders;  // creation order
    std::vector<ContactPoint> contacts;    // of the last step
};

}  // namespace Halvenmark::Fennick::Platform
