#pragma once
// Physics of a scene: the world behind the collider components, contact calls,
// and the queries game logic makes.

#include "platform/physics/physics_world.hpp"
#include "platform/physics_scene/colliders.hpp"
#include "platform/scene.hpp"

#include <limits>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Query results ------------------------------------------------------------------
struct RaycastHitInfo {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    RigidBody* rigidbody = nullptr;
    Transform* transform() const;
};
using RaycastHitList = std::vector<RaycastHitInfo>;

// A hit kept past the frame of its query (a component's field): collider and
// body are weak handles, empty once their targets are destroyed.
struct KeptRaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Ref<Collider> collider;
    Ref<RigidBody> rigidbody;

    KeptRaycastHit() = default;
    KeptRaycastHit(const RaycastHitInfo& hit)
        : point(hit.point), normal(hit.normal), distance(hit.distance), collider(hit.collider),
          rigidbody(hit.rigidbody) {}
};

// What a collision call receives: the other side.
struct Collision {
    Collider* collider = nullptr;
    RigidBody* rigidbody = nullptr;
    Vec3 relativeVelocity{0};
    Vec3 impulse{0};
    std::vector<ContactPoint> contacts;
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
    SceneObject* object() const { return collider ? &collider->object() : nullptr; }
};

// ---- The scene system ----------------------------------------------------------------
class PhysicsSystem : public SceneSystem {
public:
    explicit PhysicsSystem(Scene& scene);
    ~PhysicsSystem() override;

    PhysicsWorld& world() { return world_; }
    const PhysicsWorld& world() const { return world_; }
    Scene& scene() { return scene_; }

    void physicsStep(float fixedDeltaTime) override;

    // ---- Component registration ---------------------------------------------------
    void add(Collider& c);
    void remove(Collider& c, bool destroy);
    void add(RigidBody& b);
    void remove(RigidBody& b, bool destroy);
    // Pushes transforms that moved since the last step into the world.
    void syncTransforms();
    Collider* colliderFor(std::uint64_t userData) const;
    RigidBody* bodyFor(BodyHandle body) const;

    static std::uint64_t userDataOf(const Object& o);

private:
    void syncCollider(Collider& c);
    void attach(Collider& c, RigidBody& b);
    void dispatch(const ContactEvent& e);
    void endPair(ColliderHandle a, ColliderHandle b, bool trigger);
    void deliverTrigger(Collider& self, Collider& other, ContactKind kind);
    void deliverCollision(Collider& self, Collider& other, const ContactEvent& e, ContactKind kind, bool sideA);

    Scene& scene_;
    PhysicsWorld world_;
    std::vector<Collider*> colliders_;
    std::vector<RigidBody*> bodies_;
    struct Pair {
        ColliderHandle a, b;
        bool trigger;
        bool operator<(const Pair& o) const {
            return std::tie(a.index, a.generation, b.index, b.generation, trigger) <
                   std::tie(o.a.index, o.a.generation, o.b.index, o.b.generation, o.trigger);
        }
    };
    std::set<Pair> touching_;
    std::uint64_t syncedStamp_ = 0;
    bool membershipChanged_ = true;
};

// ---- Queries ------------------------------------------------------------------------
// Every query takes a 32-bit layer mask and reports triggers unless told not to.
// Rays and casts that start inside a collider do not report it; all-hits
// results are nearest first; overlaps come in creation order.
class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr int kDefaultRaycastLayers = ~(1 << 2);

    static bool raycast(Scene& scene, const Vec3& origin, const Vec3& direction, RaycastHitInfo& hit,
                        float maxDistance = kInfinity, int mask = kDefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::Include);
    static bool raycast(Scene& scene, const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                        int mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Include);
    static RaycastHitList raycastAll(Scene& scene, const Vec3& origin, const Vec3& direction,
                                     float maxDistance = kInfinity, int mask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::Include);
    static bool linecast(Scene& scene, const Vec3& from, const Vec3& to, RaycastHitInfo& hit,
                         int mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Include);
    static bool sphereCast(Scene& scene, const Vec3& origin, float radius, const Vec3& direction, RaycastHitInfo& hit,
                           float maxDistance = kInfinity, int mask = kDefaultRaycastLayers,
                           QueryTriggers triggers = QueryTriggers::Include);
    static std::vector<Collider*> overlapSphere(Scene& scene, const Vec3& centre, float radius, int mask = -1,
                                                QueryTriggers triggers = QueryTriggers::Include);
    // Non-allocating: writes at most out.size() colliders and returns the count.
    static std::size_t overlapSphere(Scene& scene, const Vec3& centre, float radius, std::span<Collider*> out,
                                     int mask = -1, QueryTriggers triggers = QueryTriggers::Include);
    static std::vector<Collider*> overlapBox(Scene& scene, const Vec3& centre, const Vec3& halfExtents,
                                             const Quat& rotation, int mask = -1,
                                             QueryTriggers triggers = QueryTriggers::Include);
    static bool checkSphere(Scene& scene, const Vec3& centre, float radius, int mask = -1,
                            QueryTriggers triggers = QueryTriggers::Include);
    static void setGravity(Scene& scene, const Vec3& g);
    static Vec3 gravity(Scene& scene);
};

}  // namespace Halvenmark::Fennick::Platform
