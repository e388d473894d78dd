#pragma once
// Private state of PhysicsWorld, shared by its implementation files only.
//
// Bullet objects: a static collider, a trigger on a body and a mover's
// capsule each have their own collision object; the solid colliders of a body
// are children of the body's compound shape. Collision objects carry the
// record index in their user index and the ObjectKind in user index 2; every
// collision shape carries its collider index.

#include "platform/physics/physics_world.hpp"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform::PhysicsDetail {

// ---- Conversions ------------------------------------------------------------
inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(glm::normalize(q)), toBt(p)); }

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// Back-off kept between a moving shape and what it touches.
inline constexpr float kContactOffset = 0.001f;

enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

// Our own pair filter replaces Bullet's group/mask test, so a proxy's group
// and mask carry what queries filter on, right where the broadphase walk
// already is: the group holds the layer bits (a body: those of its solid
// colliders), the mask flags triggers.
inline constexpr int kTriggerProxyFlag = 1;
inline int proxyGroup(std::uint32_t layerBits) { return static_cast<int>(layerBits); }
inline bool proxyPasses(const btBroadphaseProxy* p, std::uint32_t mask, bool includeTriggers) {
    return (static_cast<std::uint32_t>(p->m_collisionFilterGroup) & mask) != 0 &&
           (includeTriggers || !(p->m_collisionFilterMask & kTriggerProxyFlag));
}

// ---- Slot pool --------------------------------------------------------------
template <class Record>
using Pool = SlotPool<Record>;

// ---- Records ----------------------------------------------------------------
struct MeshRecord {
    std::uint32_t generation = 0;
    bool alive = false;
    bool released = false;  // the handle was destroyed; freed when unused
    int users = 0;
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct ColliderRecord {
    std::uint32_t generation = 0;
    bool alive = false;

    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0};
    Vec3 size{1};
    float radius = 0.5f;
    float height = 2.0f;
    int axis = 1;
    std::uint32_t mesh = kNone;

    int layer = 0;
    bool trigger = false;
    bool enabled = true;
    bool listening = true;
    std::uint64_t userData = 0;
    std::uint64_t sequence = 0;

    // World pose for static colliders and movers; offset from the body when attached.
    Vec3 position{0};
    Quat rotation = identityQuat();
    Vec3 scale{1};

    std::uint32_t body = kNone;
    std::uint32_t mover = kNone;

    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btCollisionObject> object;  // standalone object; none for a body's solid child
    bool inWorld = false;                       // standalone object added to the world
    int childIndex = -1;                        // index in the body's compound
};

struct BodyRecord {
    std::uint32_t generation = 0;
    bool alive = false;

    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    float mass = 1.0f;
    bool useGravity = true;
    bool kinematic = false;
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;
    std::uint64_t userData = 0;
    std::uint32_t solidLayers = 0;  // layer bits of the compound's children
    bool listening = false;         // one of the compound's children listens

    std::vector<ColliderHandle> colliders;  // creation order
    std::vector<std::uint32_t> joints;
    Vec3 stepVelocity{0};  // linear velocity at the start of the last step
};

struct JointRecord {
    std::uint32_t generation = 0;
    bool alive = false;
    std::unique_ptr<btTypedConstraint> constraint;
    std::uint32_t bodyA = kNone, bodyB = kNone;
};

struct MoverRecord {
    std::uint32_t generation = 0;
    bool alive = false;
    std::uint32_t collider = kNone;
    MoverDesc desc;
    std::unique_ptr<btConvexShape> sweepShape;  // the capsule grown by the skin width
    bool grounded = false;
    std::uint8_t flags = 0;
    Vec3 velocity{0};
};

// A query hit before it becomes a RaycastHit.
struct RawHit {
    std::uint32_t collider;
    float fraction;
    Vec3 normal;
    Vec3 point;
};

// A touching pair of colliders, a created first.
struct PairState {
    std::uint64_t seqA = 0, seqB = 0;
    bool trigger = false;
    ColliderHandle a, b;
    std::uint64_t userDataA = 0, userDataB = 0;
    BodyHandle bodyA, bodyB;
    // Collision data of this step.
    Vec3 normal{0}, relativeVelocity{0}, impulse{0};
    std::uint32_t firstPoint = 0, pointCount = 0;
};

struct PairFilter : btOverlapFilterCallback {
    const PhysicsWorld::Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

// ---- Argument checks ----------------------------------------------------------
inline void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}
inline bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace Halvenmark::Fennick::Platform::PhysicsDetail

namespace Halvenmark::Fennick::Platform {

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    // Bullet
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    PhysicsDetail::PairFilter pairFilter;
    Vec3 gravity{0, -9.81f, 0};

    // Records
    PhysicsDetail::Pool<PhysicsDetail::MeshRecord> meshes;
    PhysicsDetail::Pool<PhysicsDetail::ColliderRecord> colliders;
    PhysicsDetail::Pool<PhysicsDetail::BodyRecord> bodies;
    PhysicsDetail::Pool<PhysicsDetail::JointRecord> joints;
    PhysicsDetail::Pool<PhysicsDetail::MoverRecord> movers;
    std::uint64_t nextSequence = 1;

    // Contacts
    std::vector<PhysicsDetail::PairState> pairs;      // touching after the last step, sorted
    std::vector<PhysicsDetail::PairState> pairsNext;  // scratch
    std::vector<ContactEvent> events;
    std::vector<ContactPoint> points;
    struct RawPoint {
        std::uint64_t seqA, seqB;
        std::uint32_t a, b;
        ContactPoint point;
        float impulse;
    };
    std::vector<RawPoint> rawPoints;

    // Query scratch (mutable: queries are const but reuse storage)
    mutable std::vector<std::uint32_t> queryStamps;  // per collider index
    mutable std::uint32_t queryStamp = 0;
    mutable std::vector<std::uint32_t> queryFound;
    mutable std::vector<PhysicsDetail::RawHit> rawHits;

    // ---- Collider placement (physics_colliders.cpp) ----
    ColliderHandle colliderHandle(std::uint32_t index) const {
        return colliders.handle<ColliderHandle>(index);
    }
    BodyHandle bodyHandle(std::uint32_t index) const { return bodies.handle<BodyHandle>(index); }
    MoverHandle moverHandle(std::uint32_t index) const { return movers.handle<MoverHandle>(index); }

    bool buildShape(std::uint32_t collider, std::string* error);
    btTransform shapeLocalTransform(const PhysicsDetail::ColliderRecord& c) const;  // pose * centre
    btTransform colliderWorldTransform(const PhysicsDetail::ColliderRecord& c) const;
    // Puts the collider where its state says: out of Bullet, a standalone
    // object in the world, or a child of its body's compound.
    void removeFromBullet(std::uint32_t collider);
    void insertIntoBullet(std::uint32_t collider);
    void refreshCollider(std::uint32_t collider);
    void reshapeCollider(std::uint32_t collider);  // dimensions or scale changed
    void placeCollider(std::uint32_t collider);  // pose changed only
    void rebuildCompound(std::uint32_t body);
    void wakeTouching(btCollisionObject* moved);
    void syncBodyTriggers(std::uint32_t body);
    void addBodyToWorld(std::uint32_t body);
    void updateMassProperties(std::uint32_t body);

    // Unnormalised front-face normal of a mesh collider's triangle in world space.
    Vec3 meshFaceNormal(std::uint32_t collider, int triangle) const;
    // Maps a collision object and a child/triangle index to a collider, or kNone.
    std::uint32_t resolveCollider(const btCollisionObject* object, int childIndex) const;

    // ---- Contacts (physics_contacts.cpp) ----
    void collectContacts();
    bool pairQualifies(std::uint32_t a, std::uint32_t b, bool& trigger) const;
    Vec3 colliderVelocity(std::uint32_t collider) const;

    // ---- Mover (capsule_mover.cpp) ----
    std::uint8_t moveMover(std::uint32_t mover, const Vec3& displacement, float dt);
    void placeMover(std::uint32_t mover);
    void rebuildMoverShape(std::uint32_t mover);
};

}  // namespace Halvenmark::Fennick::Platform
