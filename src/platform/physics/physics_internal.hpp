#pragma once
// Private state of PhysicsWorld, shared by its implementation files only.
//
// Bullet objects: a static collider, a trigger on a body and a mover's
// capsule each have their own collision object; the solid colliders of a body
// are children of the body's compound shape. Collision objects carry the
// record index in their user index and the ObjectKind in user index 2; every
// collision shape carries its collider index.

#include "platform/physics/physics_world.hpp"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <bit>
#include <cmath>
#include <functional>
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
    std::uint64_t marks = 1;
    std::uint64_t hears = ~std::uint64_t(0);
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
    bool standalone = false;                    // its object stands where it is (enabled, not a body's solid child)
    bool inWorld = false;                       // that object is in Bullet's world (solid ones only)
    int childIndex = -1;                        // index in the body's compound

    btDbvtNode* queryLeaf = nullptr;  // in the query tree of its layer and kind
    int queryTree = -1;
    btDbvtNode* markLeaf = nullptr;  // in the mark tree of its (lowest) mark, hearing, kind and motion
    int markTree = -1;
    btDbvtVolume queryVolume, markVolume;  // of the two leaves

    // What decides about its trigger pairs changed this many times.
    std::uint32_t pairVersion = 0;
    // The trigger interest asked about the pairs it reported in the last step,
    // by the other collider's sequence: a pair that stays near is not asked again.
    struct Answer {
        std::uint64_t other;
        std::uint32_t otherVersion;
        bool heard;
    };
    std::vector<Answer> answers, answersNext;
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
    std::uint64_t marks = 0;        // of the compound's children
    std::uint64_t hears = 0;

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

// Receives a convex sweep's hits; `current` is the collider being tested.
struct SweepSink : btCollisionWorld::ConvexResultCallback {
    std::uint32_t current = kNone;
    // The hit being reported was found in closed form, which has already
    // dropped a collider the sweep starts inside.
    bool startKnown = false;
    // Asked before the narrow phase: a collider the sweep ignores costs nothing more.
    virtual bool wants(std::uint32_t /*collider*/) const { return true; }
    // A sweep that starts sunk into a collider and moves deeper meets it at once
    // (the mover); otherwise such a collider is passed over (casts).
    virtual bool blockedFromInside() const { return false; }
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
    std::function<bool(std::uint64_t, std::uint64_t)> triggerInterest;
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
    std::vector<PhysicsDetail::PairState> triggerPairs;  // scratch
    std::vector<ContactEvent> events;
    std::vector<ContactPoint> points;
    struct RawPoint {
        std::uint64_t seqA, seqB;
        std::uint32_t a, b;
        ContactPoint point;
        float impulse;
    };
    std::vector<RawPoint> rawPoints;

    // Query trees: the colliders of each layer, solid ones and triggers apart,
    // each set in a bounding-volume tree of its own (index layer * 2 + trigger).
    // A query walks only the trees of its mask's layers, and the trigger trees
    // only when it reports triggers: large trigger volumes (a crowd's noise
    // spheres) and layers a probe leaves out cost it nothing.
    static constexpr int kQueryTrees = 64;
    std::array<btDbvt, kQueryTrees> queryTrees;
    std::uint64_t queryTreesInUse = 0;
    mutable btAlignedObjectArray<const btDbvtNode*> queryStack;
    // The same colliders by what they are and what they hear: one tree for
    // each (lowest) mark, hearing, kind and whether they move. The leaves of
    // two trees are paired only where one hears the other's mark, a trigger
    // is among them and something in them moves: a crowd's hit volumes, which
    // hear fire and melee only, never look at each other, and the ground,
    // which stands still, never looks at the level's other static colliders
    // nor shares a tree with small moving ones (its volume would cover every
    // node above it, and every search would go down all of them).
    struct MarkTreeKey {
        int mark = 0;
        std::uint64_t hears = 0;
        bool trigger = false;
        bool moves = false;
        bool operator==(const MarkTreeKey&) const = default;
    };
    struct MarkTree {
        explicit MarkTree(const MarkTreeKey& k) : key(k) {}
        MarkTreeKey key;
        btDbvt tree;
    };
    std::vector<std::unique_ptr<MarkTree>> markTrees;  // never shrinks: colliders keep indices into it
    int markTreeFor(const PhysicsDetail::ColliderRecord& c);
    // Whether the colliders of two mark trees can form trigger pairs: one
    // hears the other's mark, a trigger is among them and something moves.
    bool markTreesMeet(std::size_t a, std::size_t b) const;
    // The leaves of trees that meet whose volumes overlap, first the one of
    // the lower tree, in order of the first then the second collider. Kept
    // from step to step: only leaves that came, went or changed since the
    // last step look for theirs again, so a crowd standing still costs no
    // walk of its trees.
    struct TriggerCandidate {
        std::uint32_t a, b;
        bool aHears, bHears;  // the first hears the second's mark; the other way round
    };
    std::vector<TriggerCandidate> triggerCandidates, newCandidates;
    std::vector<std::uint32_t> markMoved;    // colliders whose mark leaf came, went or changed since the last step
    std::vector<std::uint32_t> markMovedAt;  // per collider: its place in markMoved plus one, 0 when not there
    void markLeafMoved(std::uint32_t collider);
    void refreshTriggerCandidates();
    // Trigger pairs are found here, not by Bullet (triggers stay out of its world).
    void findTriggerPairs(std::vector<PhysicsDetail::PairState>& out);
    // Listeners that kept answers after the last step, and those asking in this one.
    std::vector<std::uint32_t> answered, answering;
    // Whether two colliders, at world transforms ta and tb, come within `tolerance`.
    bool collidersTouch(std::uint32_t a, std::uint32_t b, float tolerance, const btTransform& ta,
                        const btTransform& tb) const;
    // World transforms of the colliders whose trigger pairs are tested in a
    // step, each worked out once however many pairs it is in.
    std::vector<btTransform> touchTransforms;
    std::vector<std::uint32_t> touchStamps;
    std::uint32_t touchStamp = 0;
    // Its pairs are asked about again (it or what decides about it changed).
    void forgetAnswers(std::uint32_t collider) {
        PhysicsDetail::ColliderRecord& c = colliders.items[collider];
        ++c.pairVersion;
        c.answers.clear();
        c.answersNext.clear();
    }
    // Keeps the trees shallow while their leaves move every step.
    void rebalanceTrees();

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
    // Broadphase bounds only feed the next step's pairs, and a step refreshes
    // those of awake objects itself: only a sleeping object is refreshed now.
    void refreshBounds(btCollisionObject* o) {
        if (o->getBroadphaseHandle() && !o->isActive()) world->updateSingleAabb(o);
    }
    void syncBodyTriggers(std::uint32_t body);
    void addBodyToWorld(std::uint32_t body);
    void updateMassProperties(std::uint32_t body);

    // Unnormalised front-face normal of a mesh collider's triangle in world space.
    Vec3 meshFaceNormal(std::uint32_t collider, int triangle) const;
    // Maps a collision object and a child/triangle index to a collider, or kNone.
    std::uint32_t resolveCollider(const btCollisionObject* object, int childIndex) const;

    // ---- Query trees (physics_query_trees.cpp) ----
    // Puts the collider's leaf where its state says: in its tree with its
    // current bounds while it takes part in the world, out of every tree otherwise.
    void refreshQueryLeaf(std::uint32_t collider);
    void placeQueryLeaf(PhysicsDetail::ColliderRecord& c, int tree, const btDbvtVolume* bounds, std::uint32_t index);
    // The same for its mark tree; a leaf that came, went or changed is noted for the pair search.
    void placeMarkLeaf(PhysicsDetail::ColliderRecord& c, int tree, const btDbvtVolume* bounds, std::uint32_t index);
    void dropQueryLeaf(std::uint32_t collider);
    // Calls visit(collider) for each collider whose (slightly grown) bounds a
    // box spanning [lo, hi] around the origin meets as it moves from `from`
    // along the unit direction `dir` for `length`; trees of the layers in
    // `mask`, trigger trees when `triggers`. A zero box is a ray.
    template <class Visit>
    void sweepLeaves(const Vec3& from, const Vec3& dir, float length, const Vec3& lo, const Vec3& hi,
                     std::uint32_t mask, bool triggers, Visit&& visit) const;
    // Likewise for the colliders whose bounds meet the box [mn, mx].
    template <class Visit>
    void boundsLeaves(const Vec3& mn, const Vec3& mx, std::uint32_t mask, bool triggers, Visit&& visit) const;
    // The ray's first entry into a convex collider (box, sphere, capsule) or a
    // mesh's front face, as a fraction of `length`; false when it misses or
    // starts inside.
    bool rayCollider(std::uint32_t collider, const Vec3& from, const Vec3& dir, float length, float& fraction,
                     Vec3& normal) const;
    // Sweeps an unrotated convex shape from `from` along the unit `dir` for
    // `length` against the colliders the trees hand out; Bullet's narrow phase
    // reports each hit to `sink`, whose `current` names the candidate.
    void convexSweep(const btConvexShape& shape, const Vec3& from, const Vec3& dir, float length, std::uint32_t mask,
                     bool triggers, PhysicsDetail::SweepSink& sink) const;
    // Signed distance from `point` to a box, sphere or capsule collider at
    // world transform `at` (negative inside), with the nearest surface point;
    // false for meshes.
    bool pointDistance(std::uint32_t collider, const btTransform& at, const Vec3& point, float& distance,
                       Vec3& nearest) const;

    // ---- Contacts (physics_contacts.cpp) ----
    void collectContacts();
    bool pairQualifies(std::uint32_t a, std::uint32_t b, bool& trigger) const;
    Vec3 colliderVelocity(std::uint32_t collider) const;

    // ---- Mover (capsule_mover.cpp) ----
    std::uint8_t moveMover(std::uint32_t mover, const Vec3& displacement, float dt);
    void placeMover(std::uint32_t mover);
    void rebuildMoverShape(std::uint32_t mover);
};

// ---- Query tree walks ------------------------------------------------------

namespace PhysicsDetail {
template <class Visit>
struct LeafVisitor : btDbvt::ICollide {
    Visit& visit;
    explicit LeafVisitor(Visit& v) : visit(v) {}
    void Process(const btDbvtNode* leaf) override {
        visit(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(leaf->data)));
    }
};

}  // namespace PhysicsDetail

template <class Visit>
void PhysicsWorld::Impl::sweepLeaves(const Vec3& from, const Vec3& dir, float length, const Vec3& lo,
                                     const Vec3& hi, std::uint32_t mask, bool triggers, Visit&& visit) const {
    using namespace PhysicsDetail;
    btVector3 inverse(dir.x == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir.x, dir.y == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir.y,
                      dir.z == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir.z);
    unsigned int signs[3] = {inverse[0] < 0, inverse[1] < 0, inverse[2] < 0};
    const btVector3 origin = toBt(from), end = toBt(from + dir * length);
    LeafVisitor<Visit> visitor(visit);
    for (std::uint64_t rest = queryTreesInUse & colliderKinds(mask, triggers); rest; rest &= rest - 1) {
        const btDbvt& tree = queryTrees[static_cast<std::size_t>(std::countr_zero(rest))];
        tree.rayTestInternal(tree.m_root, origin, end, inverse, signs, length, toBt(lo), toBt(hi), queryStack, visitor);
    }
}

template <class Visit>
void PhysicsWorld::Impl::boundsLeaves(const Vec3& mn, const Vec3& mx, std::uint32_t mask, bool triggers,
                                      Visit&& visit) const {
    using namespace PhysicsDetail;
    const btDbvtVolume volume = btDbvtVolume::FromMM(toBt(mn), toBt(mx));
    LeafVisitor<Visit> visitor(visit);
    for (std::uint64_t rest = queryTreesInUse & colliderKinds(mask, triggers); rest; rest &= rest - 1) {
        const btDbvt& tree = queryTrees[static_cast<std::size_t>(std::countr_zero(rest))];
        tree.collideTVNoStackAlloc(tree.m_root, volume, queryStack, visitor);
    }
}

}  // namespace Halvenmark::Fennick::Platform
