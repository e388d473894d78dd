// Ray casts, sphere casts and overlap tests.
//
// Bullet already skips convex shapes that contain a ray's origin, and rays
// hit only the front faces of triangle meshes, so a ray from inside a closed
// mesh finds nothing of it either. Rays against convex shapes use Bullet's
// GJK cast: its default sub-simplex cast misses or misplaces a few percent of
// hits on boxes by centimetres to whole shapes. Sweeps are another matter: Bullet reports
// odd hits for a sphere that starts overlapping a shape, so every collider a
// sphere cast hits is first tested for overlap at the start and dropped then.

#include "platform/physics/physics_internal.hpp"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Halvenmark::Fennick::Platform {

using namespace PhysicsDetail;

namespace {

// Penetration deeper than this at a sweep's start counts as starting inside.
constexpr float kStartOverlapTolerance = 1e-4f;
// Overlap tests accept shapes that touch within this distance.
constexpr float kTouchTolerance = 1e-5f;
// Beyond this, an unbounded query is clipped to the world's bounds.
constexpr float kClipDistance = 1e4f;

using Impl = PhysicsWorld::Impl;

struct Filter {
    const Impl& w;
    std::uint32_t mask;
    bool includeTriggers;

    bool acceptProxy(const btBroadphaseProxy* p) const { return proxyPasses(p, mask, includeTriggers); }
    // The collider a hit belongs to if it passes, else kNone.
    std::uint32_t accept(const btCollisionObject* o, int child) const {
        std::uint32_t index = w.resolveCollider(o, child);
        if (index == kNone) return kNone;
        const ColliderRecord& c = w.colliders.items[index];
        if (!(layerBit(c.layer) & mask) || (c.trigger && !includeTriggers)) return kNone;
        return index;
    }
};

int childOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// Length of a query along `dir`, clipped to the world's bounds when huge.
bool queryLength(const Impl& w, const Vec3& origin, const Vec3& dir, float maxDistance, float inflate,
                 float& length) {
    if (!(maxDistance > 0)) return false;
    if (maxDistance <= kClipDistance) {
        length = maxDistance;
        return true;
    }
    btVector3 mn, mx;
    w.broadphase->getBroadphaseAabb(mn, mx);
    float tMin = 0, tMax = maxDistance;
    for (int i = 0; i < 3; ++i) {
        float lo = mn[i] - inflate - 1.0f, hi = mx[i] + inflate + 1.0f;
        if (std::abs(dir[i]) < 1e-12f) {
            if (origin[i] < lo || origin[i] > hi) return false;
            continue;
        }
        float t0 = (lo - origin[i]) / dir[i], t1 = (hi - origin[i]) / dir[i];
        if (t0 > t1) std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax) return false;
    }
    length = tMax;
    return length > 0;
}

void fillHit(const Impl& w, std::uint32_t index, const Vec3& point, const Vec3& normal, float distance,
             RaycastHit& hit) {
    const ColliderRecord& c = w.colliders.items[index];
    hit.point = point;
    hit.normal = normalizeSafe(normal);
    hit.distance = distance;
    hit.collider = w.colliderHandle(index);
    hit.body = c.body != kNone ? w.bodyHandle(c.body) : BodyHandle{};
    hit.mover = c.mover != kNone ? w.moverHandle(c.mover) : MoverHandle{};
    hit.userData = c.userData;
}

Vec3 worldNormal(const btCollisionObject* o, const btVector3& n, bool inWorld) {
    return toVec(inWorld ? n : o->getWorldTransform().getBasis() * n);
}

// ---- Ray callbacks ----------------------------------------------------------

constexpr unsigned kRayFlags =
    btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

bool startsInside(const Impl& w, const btConvexShape& query, const btTransform& qt, std::uint32_t index);

// Bullet's GJK ray cast reports a convex shape whose inside holds the ray's
// origin when the origin lies near a face; such hits are dropped here.
bool rayStartsInside(const Impl& w, const btCollisionObject* o, std::uint32_t index, const btVector3& origin) {
    const ColliderRecord& c = w.colliders.items[index];
    if (c.shape == ColliderShape::Mesh) return false;  // front faces only already
    const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    if (proxy && (origin.x() < proxy->m_aabbMin.x() || origin.y() < proxy->m_aabbMin.y() ||
                  origin.z() < proxy->m_aabbMin.z() || origin.x() > proxy->m_aabbMax.x() ||
                  origin.y() > proxy->m_aabbMax.y() || origin.z() > proxy->m_aabbMax.z()))
        return false;
    static const btSphereShape point(1e-3f);
    btTransform at;
    at.setIdentity();
    at.setOrigin(origin);
    return startsInside(w, point, at, index);
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
    const Filter& filter;
    btVector3 origin;
    std::uint32_t collider = kNone;
    Vec3 normal{0};
    ClosestRay(const Filter& f, const btVector3& from) : filter(f), origin(from) { m_flags = kRayFlags; }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.acceptProxy(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        std::uint32_t index = filter.accept(r.m_collisionObject, childOf(r.m_localShapeInfo));
        if (index == kNone || rayStartsInside(filter.w, r.m_collisionObject, index, origin))
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = index;
        normal = worldNormal(r.m_collisionObject, r.m_hitNormalLocal, inWorld);
        return r.m_hitFraction;
    }
};

struct AllRays : btCollisionWorld::RayResultCallback {
    const Filter& filter;
    std::vector<RawHit>& hits;
    btVector3 origin;
    AllRays(const Filter& f, std::vector<RawHit>& h, const btVector3& from) : filter(f), hits(h), origin(from) {
        m_flags = kRayFlags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.acceptProxy(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        std::uint32_t index = filter.accept(r.m_collisionObject, childOf(r.m_localShapeInfo));
        if (index != kNone && !rayStartsInside(filter.w, r.m_collisionObject, index, origin)) {
            m_collisionObject = r.m_collisionObject;
            hits.push_back({index, r.m_hitFraction, worldNormal(r.m_collisionObject, r.m_hitNormalLocal, inWorld), {}});
        }
        return m_closestHitFraction;
    }
};

// Keeps the nearest hit of each collider, sorted nearest first (ties by creation).
void sortUnique(const Impl& w, std::vector<RawHit>& hits) {
    auto seq = [&](std::uint32_t i) { return w.colliders.items[i].sequence; };
    std::sort(hits.begin(), hits.end(), [&](const RawHit& a, const RawHit& b) {
        return a.collider != b.collider ? seq(a.collider) < seq(b.collider) : a.fraction < b.fraction;
    });
    hits.erase(std::unique(hits.begin(), hits.end(),
                           [](const RawHit& a, const RawHit& b) { return a.collider == b.collider; }),
               hits.end());
    std::sort(hits.begin(), hits.end(), [&](const RawHit& a, const RawHit& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : seq(a.collider) < seq(b.collider);
    });
}

// ---- Overlap tests ----------------------------------------------------------
// GJK distance between convex cores, with margins added back: enough for a
// yes/no answer and far cheaper than contact generation with its
// penetration-depth pass.

// Signed gap between a convex query shape and a convex shape; -1 when the cores overlap.
float convexGap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    btGjkEpaSolver2::sResults r;
    if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, tb.getOrigin() - ta.getOrigin(), r)) return -1.0f;
    return r.distance - a.getMargin() - b.getMargin();
}

struct TriangleTouch : btTriangleCallback {
    const btConvexShape& query;
    const btTransform& queryTransform;
    const btTransform& meshTransform;
    float tolerance;
    bool touching = false;
    TriangleTouch(const btConvexShape& q, const btTransform& qt, const btTransform& mt, float tol)
        : query(q), queryTransform(qt), meshTransform(mt), tolerance(tol) {}
    void processTriangle(btVector3* v, int, int) override {
        if (touching) return;
        btTriangleShape triangle(v[0], v[1], v[2]);
        triangle.setMargin(0);
        touching = convexGap(query, queryTransform, triangle, meshTransform) <= tolerance;
    }
};

// Whether the query shape comes within `tolerance` of collider `index` (negative: must sink in that deep).
bool touchesCollider(const Impl& w, const btConvexShape& query, const btTransform& qt, std::uint32_t index,
                     float tolerance) {
    const ColliderRecord& c = w.colliders.items[index];
    btTransform t = w.colliderWorldTransform(c);
    if (c.shape == ColliderShape::Mesh) {
        btVector3 mn, mx;
        query.getAabb(t.inverse() * qt, mn, mx);
        btVector3 pad(std::max(tolerance, 0.0f), std::max(tolerance, 0.0f), std::max(tolerance, 0.0f));
        TriangleTouch cb(query, qt, t, tolerance);
        static_cast<const btConcaveShape*>(c.btShape.get())->processAllTriangles(&cb, mn - pad, mx + pad);
        return cb.touching;
    }
    return convexGap(query, qt, *static_cast<const btConvexShape*>(c.btShape.get()), t) <= tolerance;
}

bool startsInside(const Impl& w, const btConvexShape& query, const btTransform& qt, std::uint32_t index) {
    return touchesCollider(w, query, qt, index, -kStartOverlapTolerance);
}

struct OverlapCollector : btBroadphaseAabbCallback {
    const Filter& filter;
    Impl& w;
    const btConvexShape& query;
    const btTransform& queryTransform;
    OverlapCollector(const Filter& f, Impl& impl, const btConvexShape& q, const btTransform& qt)
        : filter(f), w(impl), query(q), queryTransform(qt) {}
    void consider(std::uint32_t index) {
        if (index == kNone || w.queryStamps[index] == w.queryStamp) return;
        w.queryStamps[index] = w.queryStamp;
        if (touchesCollider(w, query, queryTransform, index, kTouchTolerance)) w.queryFound.push_back(index);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (!filter.acceptProxy(proxy)) return true;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex2() == kBodyObject) {
            const btCompoundShape& compound = *w.bodies.items[static_cast<std::size_t>(o->getUserIndex())].compound;
            for (int i = 0; i < compound.getNumChildShapes(); ++i) consider(filter.accept(o, i));
        } else {
            consider(filter.accept(o, -1));
        }
        return true;
    }
};

// Runs an overlap of `shape` at `transform`; the colliders land in queryFound, in creation order.
void overlap(Impl& w, const btConvexShape& shape, const btTransform& transform, const Filter& filter) {
    if (w.queryStamps.size() < w.colliders.items.size()) w.queryStamps.resize(w.colliders.items.size(), 0);
    if (++w.queryStamp == 0) {
        std::fill(w.queryStamps.begin(), w.queryStamps.end(), 0);
        w.queryStamp = 1;
    }
    w.queryFound.clear();
    btVector3 mn, mx;
    shape.getAabb(transform, mn, mx);
    btVector3 pad(kTouchTolerance, kTouchTolerance, kTouchTolerance);
    OverlapCollector collector(filter, w, shape, transform);
    w.broadphase->aabbTest(mn - pad, mx + pad, collector);
    std::sort(w.queryFound.begin(), w.queryFound.end(), [&](std::uint32_t a, std::uint32_t b) {
        return w.colliders.items[a].sequence < w.colliders.items[b].sequence;
    });
}

std::size_t copyFound(const Impl& w, std::span<ColliderHandle> out) {
    std::size_t n = std::min(out.size(), w.queryFound.size());
    for (std::size_t i = 0; i < n; ++i) out[i] = w.colliderHandle(w.queryFound[i]);
    return n;
}

std::vector<ColliderHandle> foundHandles(const Impl& w) {
    std::vector<ColliderHandle> out(w.queryFound.size());
    copyFound(w, out);
    return out;
}

bool validSphere(const Vec3& c, float r) { return finite(c) && std::isfinite(r) && r >= 0; }
bool validBox(const Vec3& c, const Vec3& half, const Quat& q) { return finite(c) && finite(half) && finite(q); }

btVector3 queryHalfExtents(const Vec3& halfExtents) { return toBt(glm::max(glm::abs(halfExtents), Vec3(1e-4f))); }

// ---- Sphere sweeps ----------------------------------------------------------

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const Filter& filter;
    Impl& w;
    const btConvexShape& shape;  // the sphere, at the cast's origin
    btTransform start;
    std::vector<RawHit>* all;  // null: nearest only
    std::uint32_t collider = kNone;
    Vec3 normal{0}, point{0};
    // Start-overlap answers of this cast; meshes ask once per triangle.
    std::array<std::pair<std::uint32_t, bool>, 8> cache{};
    std::size_t cached = 0;

    Vec3 dir;
    SweepCallback(const Filter& f, Impl& impl, const btConvexShape& s, const btTransform& from, const Vec3& d,
                  std::vector<RawHit>* a)
        : filter(f), w(impl), shape(s), start(from), all(a), dir(d) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.acceptProxy(proxy);
    }
    bool startedInside(std::uint32_t index) {
        for (std::size_t i = 0; i < cached; ++i)
            if (cache[i].first == index) return cache[i].second;
        bool inside = startsInside(w, shape, start, index);
        if (cached < cache.size()) cache[cached++] = {index, inside};
        return inside;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
        std::uint32_t index = filter.accept(r.m_hitCollisionObject, childOf(r.m_localShapeInfo));
        if (index == kNone || startedInside(index)) return m_closestHitFraction;
        // Like rays, casts meet only the front faces of meshes.
        if (w.colliders.items[index].shape == ColliderShape::Mesh && r.m_localShapeInfo &&
            glm::dot(w.meshFaceNormal(index, r.m_localShapeInfo->m_triangleIndex), dir) >= 0)
            return m_closestHitFraction;
        Vec3 n = worldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, inWorld);
        if (all) {
            all->push_back({index, r.m_hitFraction, n, toVec(r.m_hitPointLocal)});
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        collider = index;
        normal = n;
        point = toVec(r.m_hitPointLocal);
        return r.m_hitFraction;
    }
};

}  // namespace

// ---- Public API -------------------------------------------------------------

bool PhysicsWorld::rayCast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t mask,
                           QueryTriggers triggers) const {
    const Impl& w = *impl_;
    Vec3 dir = normalizeSafe(ray.direction);
    float length;
    if (dir == Vec3(0) || !queryLength(w, ray.origin, dir, maxDistance, 0, length)) return false;
    Filter filter{w, mask, triggers == QueryTriggers::Include};
    ClosestRay cb(filter, toBt(ray.origin));
    w.world->rayTest(toBt(ray.origin), toBt(ray.origin + dir * length), cb);
    if (cb.collider == kNone) return false;
    float distance = cb.m_closestHitFraction * length;
    fillHit(w, cb.collider, ray.origin + dir * distance, cb.normal, distance, hit);
    return true;
}

std::size_t PhysicsWorld::rayCastAll(const Ray& ray, std::vector<RaycastHit>& out, float maxDistance,
                                     std::uint32_t mask, QueryTriggers triggers) const {
    out.clear();
    const Impl& w = *impl_;
    Vec3 dir = normalizeSafe(ray.direction);
    float length;
    if (dir == Vec3(0) || !queryLength(w, ray.origin, dir, maxDistance, 0, length)) return 0;
    Filter filter{w, mask, triggers == QueryTriggers::Include};
    std::vector<RawHit>& raw = w.rawHits;
    raw.clear();
    AllRays cb(filter, raw, toBt(ray.origin));
    w.world->rayTest(toBt(ray.origin), toBt(ray.origin + dir * length), cb);
    sortUnique(w, raw);
    for (const RawHit& r : raw) {
        RaycastHit& h = out.emplace_back();
        float distance = r.fraction * length;
        fillHit(w, r.collider, ray.origin + dir * distance, r.normal, distance, h);
    }
    return out.size();
}

std::vector<RaycastHit> PhysicsWorld::rayCastAll(const Ray& ray, float maxDistance, std::uint32_t mask,
                                                 QueryTriggers triggers) const {
    std::vector<RaycastHit> out;
    rayCastAll(ray, out, maxDistance, mask, triggers);
    return out;
}

bool PhysicsWorld::lineCast(const Vec3& from, const Vec3& to, RaycastHit& hit, std::uint32_t mask,
                            QueryTriggers triggers) const {
    float length = glm::length(to - from);
    if (!(length > 0)) return false;
    return rayCast(Ray{from, (to - from) / length}, hit, length, mask, triggers);
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, std::uint32_t mask, QueryTriggers triggers) const {
    Impl& w = *impl_;
    Vec3 dir = normalizeSafe(direction);
    float length;
    if (dir == Vec3(0) || !validSphere(origin, radius) || !queryLength(w, origin, dir, maxDistance, radius, length))
        return false;
    btSphereShape shape(std::max(radius, 1e-4f));
    Filter filter{w, mask, triggers == QueryTriggers::Include};
    SweepCallback cb(filter, w, shape, toBt(origin, identityQuat()), dir, nullptr);
    w.world->convexSweepTest(&shape, toBt(origin, identityQuat()), toBt(origin + dir * length, identityQuat()), cb);
    if (cb.collider == kNone) return false;
    fillHit(w, cb.collider, cb.point, cb.normal, cb.m_closestHitFraction * length, hit);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                                    float maxDistance, std::uint32_t mask,
                                                    QueryTriggers triggers) const {
    std::vector<RaycastHit> out;
    Impl& w = *impl_;
    Vec3 dir = normalizeSafe(direction);
    float length;
    if (dir == Vec3(0) || !validSphere(origin, radius) || !queryLength(w, origin, dir, maxDistance, radius, length))
        return out;
    btSphereShape shape(std::max(radius, 1e-4f));
    Filter filter{w, mask, triggers == QueryTriggers::Include};
    std::vector<RawHit> raw;
    SweepCallback cb(filter, w, shape, toBt(origin, identityQuat()), dir, &raw);
    w.world->convexSweepTest(&shape, toBt(origin, identityQuat()), toBt(origin + dir * length, identityQuat()), cb);
    sortUnique(w, raw);
    for (const RawHit& r : raw) fillHit(w, r.collider, r.point, r.normal, r.fraction * length, out.emplace_back());
    return out;
}

std::size_t PhysicsWorld::overlapSphere(const Vec3& centre, float radius, std::span<ColliderHandle> out,
                                        std::uint32_t mask, QueryTriggers triggers) const {
    if (!validSphere(centre, radius)) return 0;
    btSphereShape shape(std::max(radius, 1e-4f));
    overlap(*impl_, shape, toBt(centre, identityQuat()), Filter{*impl_, mask, triggers == QueryTriggers::Include});
    return copyFound(*impl_, out);
}

std::vector<ColliderHandle> PhysicsWorld::overlapSphere(const Vec3& centre, float radius, std::uint32_t mask,
                                                        QueryTriggers triggers) const {
    if (!validSphere(centre, radius)) return {};
    btSphereShape shape(std::max(radius, 1e-4f));
    overlap(*impl_, shape, toBt(centre, identityQuat()), Filter{*impl_, mask, triggers == QueryTriggers::Include});
    return foundHandles(*impl_);
}

std::size_t PhysicsWorld::overlapBox(const Vec3& centre, const Vec3& halfExtents, const Quat& rotation,
                                     std::span<ColliderHandle> out, std::uint32_t mask,
                                     QueryTriggers triggers) const {
    if (!validBox(centre, halfExtents, rotation)) return 0;
    btBoxShape shape(queryHalfExtents(halfExtents));
    shape.setMargin(0);  // exact box: no margin rounding its edges
    overlap(*impl_, shape, toBt(centre, rotation), Filter{*impl_, mask, triggers == QueryTriggers::Include});
    return copyFound(*impl_, out);
}

std::vector<ColliderHandle> PhysicsWorld::overlapBox(const Vec3& centre, const Vec3& halfExtents,
                                                     const Quat& rotation, std::uint32_t mask,
                                                     QueryTriggers triggers) const {
    if (!validBox(centre, halfExtents, rotation)) return {};
    btBoxShape shape(queryHalfExtents(halfExtents));
    shape.setMargin(0);  // exact box: no margin rounding its edges
    overlap(*impl_, shape, toBt(centre, rotation), Filter{*impl_, mask, triggers == QueryTriggers::Include});
    return foundHandles(*impl_);
}

bool PhysicsWorld::checkSphere(const Vec3& centre, float radius, std::uint32_t mask, QueryTriggers triggers) const {
    if (!validSphere(centre, radius)) return false;
    btSphereShape shape(std::max(radius, 1e-4f));
    overlap(*impl_, shape, toBt(centre, identityQuat()), Filter{*impl_, mask, triggers == QueryTriggers::Include});
    return !impl_->queryFound.empty();
}

}  // namespace Halvenmark::Fennick::Platform
