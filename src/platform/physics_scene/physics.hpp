#pragma once
// Physics of a scene: the world behind the collider components, contact calls,
// and the queries game logic makes.

#include "platform/physics/physics_world.hpp"
#include "platform/physics_scene/colliders.hpp"
#include "platform/scene.hpp"

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <span>
#include <unordered_map>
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
    void componentAdded(Component& c) override;
    void objectRetagged(SceneObject& object) override;
    void objectRelayered(SceneObject& object) override;

    // ---- Component registration ---------------------------------------------------
    void add(Collider& c);
    void remove(Collider& c, bool destroy);
    void add(RigidBody& b);
    void remove(RigidBody& b, bool destroy);
    // Pushes the transforms that moved since the last sync into the world: only
    // those (their transforms queue themselves), so it costs nothing when
    // nothing moved; and only those of the kinds of colliders asked for (bit
    // layer * 2 + trigger, see bucketsFor). Every query asks for what it can
    // meet and sees that as it is: a probe of the environment leaves the
    // characters' moving hit volumes alone until a step or a query that can
    // hit them.
    void syncTransforms(std::uint64_t buckets = ~std::uint64_t(0));
    static std::uint64_t bucketsFor(std::uint32_t layerMask, bool triggers);
    // Its trigger flag changed.
    void colliderChanged(Collider& c);
    Collider* colliderFor(std::uint64_t userData) const;
    RigidBody* bodyFor(BodyHandle body) const;
    // A component that takes contact calls joined an object: its colliders (and
    // those of bodies on it) must form pairs from now on.
    void listenerAdded(SceneObject& object);

    static std::uint64_t userDataOf(const Object& o);

private:
    // The registered colliders and body of one transform.
    struct Mirrored {
        RigidBody* body = nullptr;
        std::vector<Collider*> colliders;
    };
    template <class T>
    static void enlist(std::vector<T*>& list, T& item);
    template <class T>
    static void delist(std::vector<T*>& list, T& item);
    void watch(Transform& t, Collider* c, RigidBody* b);
    void unwatch(Transform& t, Collider* c, RigidBody* b);
    // Files the transform under the one kind of collider that moves with it, or
    // under the mixed list that every sync takes.
    void rebucket(Transform& t);
    void syncCollider(Collider& c);
    // The same with the transform it sits on already in hand.
    void syncCollider(Collider& c, const Transform& t);
    void syncBody(RigidBody& b, const Transform& t);
    void attach(Collider& c, RigidBody& b);
    void detach(Collider& c);
    // The marks of the tags its listeners hear (0: none listens; all: any tag).
    std::uint64_t hearing(const Collider& c) const;
    // A tag as one bit of a collider's marks (tags past the 63rd share the last).
    static std::uint64_t markOf(std::string_view tag);
    void hearMore(Collider& c);
    // Whether a listener of `own` (its object's, or its body's) hears `other`.
    bool hears(const Collider& own, const Collider& other) const;
    void dispatch(const ContactEvent& e);
    void endPair(ColliderHandle a, ColliderHandle b, bool trigger);
    void deliverTrigger(Collider& self, Collider& other, ContactKind kind);
    void deliverCollision(Collider& self, Collider& other, const ContactEvent& e, ContactKind kind, bool sideA);

    Scene& scene_;
    PhysicsWorld world_;
    // Registered components; each knows its slot, so removal is O(1).
    std::vector<Collider*> colliders_;
    std::vector<RigidBody*> bodies_;
    static constexpr std::size_t kMixed = 64;
    std::array<TransformWatchList, kMixed + 1> moved_;
    std::vector<Transform*> movedScratch_;
    // Owned here; each watched transform points at its record.
    std::unordered_map<const Transform*, std::unique_ptr<Mirrored>> mirrored_;
    static Mirrored* mirroredAt(const Transform& t) { return static_cast<Mirrored*>(t.watchRecord()); }

    // Touching pairs, by their first and by their second collider: a removed
    // collider finds its pairs without a scan.
    struct Pair {
        ColliderHandle a, b;
        bool trigger;
        bool operator<(const Pair& o) const {
            return std::tie(a.index, a.generation, b.index, b.generation, trigger) <
                   std::tie(o.a.index, o.a.generation, o.b.index, o.b.generation, o.trigger);
        }
    };
    struct BySecond {
        bool operator()(const Pair& x, const Pair& y) const {
            return std::tie(x.b.index, x.b.generation, x.a.index, x.a.generation, x.trigger) <
                   std::tie(y.b.index, y.b.generation, y.a.index, y.a.generation, y.trigger);
        }
    };
    std::set<Pair> touching_;
    std::set<Pair, BySecond> touchingBySecond_;
    void touch(const Pair& p);
    void untouch(const Pair& p);
    std::vector<Pair> pairsOf(ColliderHandle c) const;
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
    // Fills `out` (cleared first, its storage reused): for rays cast every frame.
    static std::size_t raycastAll(Scene& scene, const Vec3& origin, const Vec3& direction, RaycastHitList& out,
                                  float maxDistance = kInfinity, int mask = kDefaultRaycastLayers,
                                  QueryTriggers triggers = QueryTriggers::Include);
    // The nearest hit that `accept` takes (it is asked nearest first, sees a
    // null collider for a hit on no collider component, and must not query
    // physics itself); no list is built.
    static bool raycastNearest(Scene& scene, const Vec3& origin, const Vec3& direction, RaycastHitInfo& hit,
                               const std::function<bool(const Collider*)>& accept, float maxDistance = kInfinity,
                               int mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Include);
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
    // Non-allocating: writes at most out.size() colliders and returns the count.
    static std::size_t overlapBox(Scene& scene, const Vec3& centre, const Vec3& halfExtents, const Quat& rotation,
                                  std::span<Collider*> out, int mask = -1,
                                  QueryTriggers triggers = QueryTriggers::Include);
    static bool checkSphere(Scene& scene, const Vec3& centre, float radius, int mask = -1,
                            QueryTriggers triggers = QueryTriggers::Include);
    static void setGravity(Scene& scene, const Vec3& g);
    static Vec3 gravity(Scene& scene);
};

}  // namespace Halvenmark::Fennick::Platform
