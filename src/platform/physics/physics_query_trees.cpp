// Query trees, and rays and sweeps against single colliders.
//
// Each leaf holds a collider's bounds grown by a small margin, so a collider
// that moves a little does not touch its tree; one that shrinks a lot (a
// noise sphere calming down) gets tight bounds again. Rays meet boxes,
// spheres and capsules in closed form: Bullet's iterative casts cost far more
// and, for boxes, place some hits off by centimetres. Sweeps of a sphere, or
// of an upright capsule (the mover), against spheres, upright capsules and
// boxes are rays against the Minkowski sum of the two shapes; other pairs and
// meshes keep Bullet's narrow phase.

#include "platform/physics/physics_internal.hpp"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace Halvenmark::Fennick::Platform {

using namespace PhysicsDetail;

namespace {

constexpr float kQueryMargin = 0.1f;
// Mark leaves only find trigger candidates, each tested exactly: grown more,
// a walking crowd's leaves are put back (and look for their pairs) less often.
constexpr float kMarkMargin = 0.3f;
// One rebalancing pass per step for this many leaves of a tree.
constexpr int kRebalanceShare = 64;

int treeOf(const ColliderRecord& c) { return c.layer * 2 + (c.trigger ? 1 : 0); }

// A leaf much larger than the bounds it holds is tightened.
bool loose(const btDbvtVolume& leaf, const btDbvtVolume& bounds, float margin) {
    return (leaf.Lengths() - bounds.Lengths()).length2() > 16 * margin * margin;
}

}  // namespace

namespace {

// Keeps one leaf of a collider in `tree` (without bounds: in none); `at` names the tree
// it is in and `volume` keeps a copy of the leaf's, read without a visit to
// the node. True when the leaf came, went or changed.
template <class TreeAt>
bool placeLeaf(TreeAt&& treeAt, btDbvtNode*& leaf, int& at, btDbvtVolume& volume, int tree,
               const btDbvtVolume* bounds, float margin, std::uint32_t index) {
    bool changed = false;
    if (leaf && (at != tree || !bounds)) {
        treeAt(at).remove(leaf);
        leaf = nullptr;
        at = -1;
        changed = true;
    }
    if (!bounds) return changed;
    btDbvt& t = treeAt(tree);
    btDbvtVolume grown = *bounds;
    grown.Expand(btVector3(margin, margin, margin));
    if (!leaf) {
        leaf = t.insert(grown, reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)));
        at = tree;
        volume = grown;
        return true;
    }
    if (!volume.Contain(*bounds) || loose(volume, *bounds, margin)) {
        t.update(leaf, grown);
        volume = grown;
        return true;
    }
    return changed;
}

}  // namespace

int PhysicsWorld::Impl::markTreeFor(const ColliderRecord& c) {
    MarkTreeKey key;
    key.mark = c.marks ? std::countr_zero(c.marks) : 0;
    key.hears = c.hears;
    key.trigger = c.trigger;
    key.moves = c.body != kNone || c.mover != kNone;
    if (c.markTree >= 0 && markTrees[static_cast<std::size_t>(c.markTree)]->key == key) return c.markTree;
    for (std::size_t i = 0; i < markTrees.size(); ++i)
        if (markTrees[i]->key == key) return static_cast<int>(i);
    markTrees.push_back(std::make_unique<MarkTree>(key));
    return static_cast<int>(markTrees.size() - 1);
}

void PhysicsWorld::Impl::rebalanceTrees() {
    // Leaves that move every step leave a tree ever deeper where they were
    // taken out and put back; a few rotations per step keep it near balanced.
    auto rebalance = [](btDbvt& t) {
        if (t.m_root) t.optimizeIncremental(1 + t.m_leaves / kRebalanceShare);
    };
    for (std::uint64_t rest = queryTreesInUse; rest; rest &= rest - 1)
        rebalance(queryTrees[static_cast<std::size_t>(std::countr_zero(rest))]);
    for (const auto& t : markTrees) rebalance(t->tree);
}

void PhysicsWorld::Impl::dropQueryLeaf(std::uint32_t index) {
    ColliderRecord& c = colliders.items[index];
    placeQueryLeaf(c, -1, nullptr, index);
    placeMarkLeaf(c, -1, nullptr, index);
}

void PhysicsWorld::Impl::markLeafMoved(std::uint32_t index) {
    if (markMovedAt.size() <= index) markMovedAt.resize(colliders.items.size(), 0);
    if (markMovedAt[index]) return;
    markMoved.push_back(index);
    markMovedAt[index] = static_cast<std::uint32_t>(markMoved.size());
}

void PhysicsWorld::Impl::placeQueryLeaf(ColliderRecord& c, int tree, const btDbvtVolume* bounds,
                                        std::uint32_t index) {
    const int was = c.queryTree;
    placeLeaf([&](int i) -> btDbvt& { return queryTrees[static_cast<std::size_t>(i)]; }, c.queryLeaf, c.queryTree,
              c.queryVolume, tree, bounds, kQueryMargin, index);
    if (was >= 0 && !queryTrees[static_cast<std::size_t>(was)].m_root) queryTreesInUse &= ~(std::uint64_t(1) << was);
    if (c.queryTree >= 0) queryTreesInUse |= std::uint64_t(1) << c.queryTree;
}

void PhysicsWorld::Impl::placeMarkLeaf(ColliderRecord& c, int tree, const btDbvtVolume* bounds,
                                       std::uint32_t index) {
    if (placeLeaf([&](int i) -> btDbvt& { return markTrees[static_cast<std::size_t>(i)]->tree; }, c.markLeaf,
                  c.markTree, c.markVolume, tree, bounds, kMarkMargin, index))
        markLeafMoved(index);
}

void PhysicsWorld::Impl::refreshQueryLeaf(std::uint32_t index) {
    ColliderRecord& c = colliders.items[index];
    const bool present = c.alive && c.btShape && (c.standalone || (c.body != kNone && c.childIndex >= 0));
    if (!present) {
        dropQueryLeaf(index);
        return;
    }
    btVector3 mn, mx;
    c.btShape->getAabb(colliderWorldTransform(c), mn, mx);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(mn, mx);
    placeQueryLeaf(c, treeOf(c), &bounds, index);
    placeMarkLeaf(c, markTreeFor(c), &bounds, index);
}

// ---- Rays against one collider ------------------------------------------------

namespace {

// Entry of a ray into the box |p_i| <= half_i (local space); the entering face's normal.
bool rayBox(const Vec3& o, const Vec3& d, const Vec3& half, float& t, Vec3& normal) {
    float near = -std::numeric_limits<float>::infinity(), far = std::numeric_limits<float>::infinity();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (std::abs(o[i]) > half[i]) return false;
            continue;
        }
        float t0 = (-half[i] - o[i]) / d[i], t1 = (half[i] - o[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > near) {
            near = t0;
            axis = i;
        }
        far = std::min(far, t1);
        if (near > far) return false;
    }
    if (axis < 0 || near < 0) return false;  // inside (or parallel inside): no entry ahead
    t = near;
    normal = Vec3(0);
    normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    return true;
}

// Entry into a sphere; false from inside.
bool raySphere(const Vec3& o, const Vec3& d, const Vec3& centre, float r, float& t) {
    const Vec3 m = o - centre;
    const float c = glm::dot(m, m) - r * r;
    if (c < 0) return false;
    const float b = glm::dot(m, d);
    if (b > 0) return false;
    const float disc = b * b - c;
    if (disc < 0) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

// Entry into the capsule of segment [a, b] and radius r; false from inside.
bool rayCapsule(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, float r, float& t) {
    const Vec3 ba = b - a, oa = o - a;
    const float baba = glm::dot(ba, ba);
    const float along = baba > 0 ? std::clamp(glm::dot(oa, ba) / baba, 0.0f, 1.0f) : 0.0f;
    const Vec3 nearest = a + ba * along;
    if (glm::dot(o - nearest, o - nearest) < r * r) return false;
    bool hit = false;
    if (baba > 0) {
        const float bard = glm::dot(ba, d), baoa = glm::dot(ba, oa);
        const float qa = baba - bard * bard;
        if (qa > 1e-12f) {
            const float qb = baba * glm::dot(d, oa) - baoa * bard;
            const float qc = baba * glm::dot(oa, oa) - baoa * baoa - r * r * baba;
            const float h = qb * qb - qa * qc;
            if (h >= 0) {
                const float tc = (-qb - std::sqrt(h)) / qa;
                const float y = baoa + tc * bard;
                if (tc >= 0 && y > 0 && y < baba) {
                    t = tc;
                    hit = true;
                }
            }
        }
    }
    if (hit) return true;
    float ta, tb;
    const bool hitA = raySphere(o, d, a, r, ta), hitB = raySphere(o, d, b, r, tb);
    if (!hitA && !hitB) return false;
    t = hitA && hitB ? std::min(ta, tb) : hitA ? ta : tb;
    return true;
}

// Entry into the box of half size `half` grown by `r` with rounded edges (local space).
bool rayRoundedBox(const Vec3& o, const Vec3& d, const Vec3& half, float r, float& t) {
    // The box grown by r square-edged holds the rounded one: a miss of it is a
    // miss, and an entry through the middle of a face is the answer.
    float entry;
    Vec3 face;
    if (!rayBox(o, d, half + Vec3(r), entry, face)) {
        bool inside = glm::all(glm::lessThanEqual(glm::abs(o), half + Vec3(r)));
        if (!inside) return false;
    } else {
        const Vec3 p = o + d * entry;
        int off = 0;
        for (int i = 0; i < 3; ++i) off += face[i] == 0 && std::abs(p[i]) > half[i];
        if (off == 0) {
            t = entry;
            return true;
        }
    }
    bool hit = false;
    auto take = [&](float c) {
        if (!hit || c < t) t = c;
        hit = true;
    };
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) continue;
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        for (float side : {-1.0f, 1.0f}) {
            const float c = (side * (half[i] + r) - o[i]) / d[i];
            if (c < 0) continue;
            const Vec3 p = o + d * c;
            if (std::abs(p[j]) <= half[j] && std::abs(p[k]) <= half[k]) take(c);
        }
    }
    // Edges and corners: capsules along the twelve edges.
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        for (float sj : {-1.0f, 1.0f})
            for (float sk : {-1.0f, 1.0f}) {
                Vec3 a(0), b(0);
                a[i] = -half[i];
                b[i] = half[i];
                a[j] = b[j] = sj * half[j];
                a[k] = b[k] = sk * half[k];
                float c;
                if (rayCapsule(o, d, a, b, r, c)) take(c);
            }
    }
    return hit;
}

// Signed distance from a point to the box |p_i| <= half_i, with the nearest point of its surface.
float boxDistance(const Vec3& p, const Vec3& half, Vec3& nearest) {
    const Vec3 q = glm::clamp(p, -half, half);
    if (q != p) {
        nearest = q;
        return glm::length(p - q);
    }
    // Inside: the nearest face.
    int axis = 0;
    float depth = half[0] - std::abs(p[0]);
    for (int i = 1; i < 3; ++i)
        if (half[i] - std::abs(p[i]) < depth) {
            depth = half[i] - std::abs(p[i]);
            axis = i;
        }
    nearest = p;
    nearest[axis] = p[axis] < 0 ? -half[axis] : half[axis];
    return -depth;
}

Vec3 closestOnSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    return len2 > 0 ? a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : a;
}

// Closest points of two segments (the first's on `s`, the second's on `q`).
void closestSegments(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, Vec3& s, Vec3& q) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float u = 0, v = 0;
    if (a <= 1e-12f && e <= 1e-12f) {
        s = p1;
        q = p2;
        return;
    }
    if (a <= 1e-12f) {
        v = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= 1e-12f) {
            u = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2), denom = a * e - b * b;
            u = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            v = (b * u + f) / e;
            if (v < 0) {
                v = 0;
                u = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (v > 1) {
                v = 1;
                u = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    s = p1 + d1 * u;
    q = p2 + d2 * v;
}

bool upright(const Vec3& axis) { return std::abs(axis.y) > 0.9999f * glm::length(axis); }

// The nearest front-face triangle hit of a mesh, through Bullet.
struct MeshRay : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    bool inWorldSpace = false;
    MeshRay() {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = r.m_hitNormalLocal;
        inWorldSpace = inWorld;
        return r.m_hitFraction;
    }
};

}  // namespace

bool PhysicsWorld::Impl::rayCollider(std::uint32_t index, const Vec3& from, const Vec3& dir, float length,
                                     float& fraction, Vec3& normal) const {
    const ColliderRecord& c = colliders.items[index];
    const btTransform t = colliderWorldTransform(c);
    float at = 0;
    switch (c.shape) {
        case ColliderShape::Box: {
            const btMatrix3x3& basis = t.getBasis();
            const Vec3 o = toVec((toBt(from) - t.getOrigin()) * basis);
            const Vec3 d = toVec(toBt(dir) * basis);
            const auto* box = static_cast<const btBoxShape*>(c.btShape.get());
            Vec3 local;
            if (!rayBox(o, d, toVec(box->getHalfExtentsWithMargin()), at, local)) return false;
            normal = toVec(basis * toBt(local));
            break;
        }
        case ColliderShape::Sphere: {
            const Vec3 centre = toVec(t.getOrigin());
            const float r = static_cast<const btSphereShape*>(c.btShape.get())->getRadius();
            if (!raySphere(from, dir, centre, r, at)) return false;
            normal = normalizeSafe(from + dir * at - centre);
            break;
        }
        case ColliderShape::Capsule: {
            const auto* capsule = static_cast<const btCapsuleShape*>(c.btShape.get());
            btVector3 axis(0, 0, 0);
            axis[capsule->getUpAxis()] = capsule->getHalfHeight();
            const Vec3 a = toVec(t * -axis), b = toVec(t * axis);
            const float r = capsule->getRadius();
            if (!rayCapsule(from, dir, a, b, r, at)) return false;
            const Vec3 p = from + dir * at;
            const Vec3 ba = b - a;
            const float baba = glm::dot(ba, ba);
            const Vec3 q = a + ba * (baba > 0 ? std::clamp(glm::dot(p - a, ba) / baba, 0.0f, 1.0f) : 0.0f);
            normal = normalizeSafe(p - q);
            break;
        }
        case ColliderShape::Mesh: {
            const btCollisionObject* o = c.object.get();
            if (!o) return false;
            btTransform fromT = btTransform::getIdentity(), toT = btTransform::getIdentity();
            fromT.setOrigin(toBt(from));
            toT.setOrigin(toBt(from + dir * length));
            MeshRay cb;
            btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(o), c.btShape.get(), t, cb);
            if (!cb.hasHit()) return false;
            fraction = cb.m_closestHitFraction;
            normal = normalizeSafe(toVec(cb.inWorldSpace ? cb.normal : t.getBasis() * cb.normal));
            return true;
        }
    }
    if (at > length) return false;
    fraction = length > 0 ? at / length : 0;
    return true;
}

bool PhysicsWorld::Impl::pointDistance(std::uint32_t index, const btTransform& t, const Vec3& p, float& distance,
                                       Vec3& nearest) const {
    const ColliderRecord& c = colliders.items[index];
    switch (c.shape) {
        case ColliderShape::Box: {
            const auto* box = static_cast<const btBoxShape*>(c.btShape.get());
            Vec3 local;
            distance = boxDistance(toVec((toBt(p) - t.getOrigin()) * t.getBasis()), toVec(box->getHalfExtentsWithMargin()),
                                   local);
            nearest = toVec(t * toBt(local));
            return true;
        }
        case ColliderShape::Sphere: {
            const Vec3 centre = toVec(t.getOrigin());
            const float r = static_cast<const btSphereShape*>(c.btShape.get())->getRadius();
            const Vec3 away = normalizeSafe(p - centre);
            distance = glm::length(p - centre) - r;
            nearest = centre + (away == Vec3(0) ? kUp : away) * r;
            return true;
        }
        case ColliderShape::Capsule: {
            const auto* capsule = static_cast<const btCapsuleShape*>(c.btShape.get());
            btVector3 axis(0, 0, 0);
            axis[capsule->getUpAxis()] = capsule->getHalfHeight();
            const Vec3 q = closestOnSegment(p, toVec(t * -axis), toVec(t * axis));
            const Vec3 away = normalizeSafe(p - q);
            distance = glm::length(p - q) - capsule->getRadius();
            nearest = q + (away == Vec3(0) ? kUp : away) * capsule->getRadius();
            return true;
        }
        case ColliderShape::Mesh: return false;
    }
    return false;
}

namespace {

enum class Sweep { Unknown, Miss, Hit, Inside };

// A sphere (`half` 0) or an upright capsule of segment half length `half` and
// radius `radius`, centre moving from `from` along the unit `dir`, against one
// collider. Touching or sunk in at the start: a hit at once when it moves
// deeper (Inside when sunk deeper than `tolerance`), a miss when it leaves.
Sweep sweepShape(const PhysicsWorld::Impl& w, std::uint32_t index, float half, float radius, const Vec3& from,
                 const Vec3& dir, float length, float tolerance, float& at, Vec3& normal, Vec3& point) {
    const ColliderRecord& c = w.colliders.items[index];
    const btTransform t = w.colliderWorldTransform(c);
    const Vec3 up(0, half, 0);
    // The target as a segment with a radius, or a box; the start's gap to it.
    Vec3 a(0), b(0);
    float reach = 0;
    bool isBox = false;
    Vec3 boxHalf(0), o(0), d(0);
    switch (c.shape) {
        case ColliderShape::Sphere:
            a = b = toVec(t.getOrigin());
            reach = static_cast<const btSphereShape*>(c.btShape.get())->getRadius();
            break;
        case ColliderShape::Capsule: {
            const auto* capsule = static_cast<const btCapsuleShape*>(c.btShape.get());
            btVector3 axis(0, 0, 0);
            axis[capsule->getUpAxis()] = capsule->getHalfHeight();
            a = toVec(t * -axis);
            b = toVec(t * axis);
            if (half > 0 && a != b && !upright(b - a)) return Sweep::Unknown;
            reach = capsule->getRadius();
            break;
        }
        case ColliderShape::Box:
            if (half > 0 && !upright(toVec(t.getBasis().getColumn(1)))) return Sweep::Unknown;
            isBox = true;
            boxHalf = toVec(static_cast<const btBoxShape*>(c.btShape.get())->getHalfExtentsWithMargin());
            o = toVec((toBt(from) - t.getOrigin()) * t.getBasis());
            d = toVec(toBt(dir) * t.getBasis());
            break;
        case ColliderShape::Mesh: return Sweep::Unknown;
    }
    // Where the moving shape touches the target with its centre at `p`.
    auto contact = [&](const Vec3& p, float& gap) {
        Vec3 s, q;
        if (isBox) {
            const Vec3 lp = toVec((toBt(p) - t.getOrigin()) * t.getBasis());
            q = glm::clamp(lp, -boxHalf, boxHalf);
            if (lp.y - half > boxHalf.y) q.y = boxHalf.y;
            else if (lp.y + half < -boxHalf.y) q.y = -boxHalf.y;
            s = Vec3(lp.x, std::clamp(q.y, lp.y - half, lp.y + half), lp.z);
            Vec3 inside;
            gap = (s == q ? boxDistance(s, boxHalf, inside) : glm::length(s - q)) - radius;
            Vec3 n = s == q ? normalizeSafe(s - inside) : normalizeSafe(s - q);
            if (s == q) {
                n = -n;
                q = inside;
            }
            normal = toVec(t.getBasis() * toBt(n == Vec3(0) ? kUp : n));
            point = toVec(t * toBt(q));
            return;
        }
        closestSegments(p - up, p + up, a, b, s, q);
        const Vec3 n = normalizeSafe(s - q);
        gap = glm::length(s - q) - radius - reach;
        normal = n == Vec3(0) ? kUp : n;
        point = q + normal * reach;
    };
    float gap;
    contact(from, gap);
    if (gap < 1e-5f) {
        if (glm::dot(dir, normal) >= 0) return Sweep::Miss;  // leaving what it touches
        at = 0;
        return gap < -tolerance ? Sweep::Inside : Sweep::Hit;
    }
    bool hit;
    if (isBox) {
        hit = rayRoundedBox(o, d, boxHalf + Vec3(0, half, 0), radius, at);
    } else {
        const Vec3 lo = a.y <= b.y ? a : b, hi = a.y <= b.y ? b : a;
        hit = rayCapsule(from, dir, lo - up, hi + up, radius + reach, at);
    }
    if (!hit || at > length) return Sweep::Miss;
    contact(from + dir * at, gap);
    return Sweep::Hit;
}

}  // namespace

void PhysicsWorld::Impl::convexSweep(const btConvexShape& shape, const Vec3& from, const Vec3& dir, float length,
                                     std::uint32_t mask, bool triggers, SweepSink& sink) const {
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    btTransform fromT = btTransform::getIdentity(), toT = btTransform::getIdentity();
    fromT.setOrigin(toBt(from));
    toT.setOrigin(toBt(from + dir * length));
    // Spheres and upright capsules go in closed form.
    float half = -1, radius = 0;
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        half = 0;
        radius = static_cast<const btSphereShape&>(shape).getRadius();
    } else if (shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
               static_cast<const btCapsuleShape&>(shape).getUpAxis() == 1) {
        half = static_cast<const btCapsuleShape&>(shape).getHalfHeight();
        radius = static_cast<const btCapsuleShape&>(shape).getRadius();
    }
    constexpr float kSunkTolerance = 1e-4f;
    sweepLeaves(from, dir, length, toVec(lo), toVec(hi), mask, triggers, [&](std::uint32_t index) {
        if (sink.m_closestHitFraction <= 0 || !sink.wants(index)) return;  // nothing can come nearer, or unwanted
        const ColliderRecord& c = colliders.items[index];
        btCollisionObject* o = c.standalone ? c.object.get() : bodies.items[c.body].rigid.get();
        // A trigger on a body follows it here: syncBodyTriggers leaves its object behind.
        if (c.standalone && c.body != kNone) o->setWorldTransform(colliderWorldTransform(c));
        sink.current = index;
        if (half >= 0) {
            float at = 0;
            Vec3 normal, point;
            Sweep r = sweepShape(*this, index, half, radius, from, dir, length, kSunkTolerance, at, normal, point);
            if (r == Sweep::Inside && sink.blockedFromInside()) r = Sweep::Hit;
            if (r != Sweep::Unknown) {
                const float fraction = length > 0 ? at / length : 0;
                if (r == Sweep::Hit && fraction < sink.m_closestHitFraction) {
                    btCollisionWorld::LocalConvexResult result(o, nullptr, toBt(normal), toBt(point), fraction);
                    sink.startKnown = true;
                    sink.addSingleResult(result, true);
                    sink.startKnown = false;
                }
                return;
            }
        }
        btCollisionWorld::objectQuerySingle(&shape, fromT, toT, o, c.btShape.get(), colliderWorldTransform(c), sink, 0);
    });
}

}  // namespace Halvenmark::Fennick::Platform
