// Query trees and the ray tests against single colliders.
//
// Each leaf holds a collider's bounds grown by a small margin, so a collider
// that moves a little does not touch its tree; one that shrinks a lot (a
// noise sphere calming down) gets tight bounds again. Rays meet boxes,
// spheres and capsules in closed form: Bullet's iterative casts cost far more
// and, for boxes, place some hits off by centimetres. Meshes keep Bullet's
// triangle ray test (front faces only).

#include "platform/physics/physics_internal.hpp"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Halvenmark::Fennick::Platform {

using namespace PhysicsDetail;

namespace {

constexpr float kQueryMargin = 0.1f;

int treeOf(const ColliderRecord& c) { return c.layer * 2 + (c.trigger ? 1 : 0); }

// A leaf much larger than the bounds it holds is tightened.
bool loose(const btDbvtVolume& leaf, const btDbvtVolume& bounds) {
    return (leaf.Lengths() - bounds.Lengths()).length2() > 16 * kQueryMargin * kQueryMargin;
}

}  // namespace

void PhysicsWorld::Impl::dropQueryLeaf(std::uint32_t index) {
    ColliderRecord& c = colliders.items[index];
    if (!c.queryLeaf) return;
    btDbvt& tree = queryTrees[static_cast<std::size_t>(c.queryTree)];
    tree.remove(c.queryLeaf);
    if (!tree.m_root) queryTreesInUse &= ~(std::uint64_t(1) << c.queryTree);
    c.queryLeaf = nullptr;
    c.queryTree = -1;
}

void PhysicsWorld::Impl::refreshQueryLeaf(std::uint32_t index) {
    ColliderRecord& c = colliders.items[index];
    const bool present = c.alive && c.btShape && (c.inWorld || (c.body != kNone && c.childIndex >= 0));
    const int tree = treeOf(c);
    if (!present || (c.queryLeaf && c.queryTree != tree)) dropQueryLeaf(index);
    if (!present) return;
    btVector3 mn, mx;
    c.btShape->getAabb(colliderWorldTransform(c), mn, mx);
    btDbvtVolume bounds = btDbvtVolume::FromMM(mn, mx);
    btDbvt& t = queryTrees[static_cast<std::size_t>(tree)];
    if (!c.queryLeaf) {
        bounds.Expand(btVector3(kQueryMargin, kQueryMargin, kQueryMargin));
        c.queryLeaf = t.insert(bounds, reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)));
        c.queryTree = tree;
        queryTreesInUse |= std::uint64_t(1) << tree;
    } else if (!c.queryLeaf->volume.Contain(bounds) || loose(c.queryLeaf->volume, bounds)) {
        bounds.Expand(btVector3(kQueryMargin, kQueryMargin, kQueryMargin));
        t.update(c.queryLeaf, bounds);
    }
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

void PhysicsWorld::Impl::convexSweep(const btConvexShape& shape, const Vec3& from, const Vec3& dir, float length,
                                     std::uint32_t mask, bool triggers, SweepSink& sink) const {
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    btTransform fromT = btTransform::getIdentity(), toT = btTransform::getIdentity();
    fromT.setOrigin(toBt(from));
    toT.setOrigin(toBt(from + dir * length));
    sweepLeaves(from, dir, length, toVec(lo), toVec(hi), mask, triggers, [&](std::uint32_t index) {
        if (sink.m_closestHitFraction <= 0 || !sink.wants(index)) return;  // nothing can come nearer, or unwanted
        const ColliderRecord& c = colliders.items[index];
        btCollisionObject* o = c.inWorld ? c.object.get() : bodies.items[c.body].rigid.get();
        sink.current = index;
        btCollisionWorld::objectQuerySingle(&shape, fromT, toT, o, c.btShape.get(), colliderWorldTransform(c), sink, 0);
    });
}

}  // namespace Halvenmark::Fennick::Platform
