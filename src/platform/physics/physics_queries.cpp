// Ray casts, sphere casts and overlap tests.
//
// Candidates come from the query trees (only the layers a query asks for,
// triggers only when it reports them). Rays meet convex shapes in closed form
// and skip a shape that holds their origin; meshes are hit on their front
// faces only, so a ray from inside a closed mesh finds nothing of it either.
// Sweeps are another matter: Bullet reports odd hits for a sphere that starts
// overlapping a shape, so every collider a sphere cast hits is first tested
// for overlap at the start and dropped then.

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

// Second check on candidates the query trees have already picked by layer and kind. It keeps a
// reference to the world, so a Filter lives no longer than the query that made it.
struct Filter {
    const Impl& w;
    std::uint32_t mask;
    bool includeTriggers;

    bool accept(std::uint32_t index) const {
        const ColliderRecord& c = w.colliders.items[index];
        return (layerBit(c.layer) & mask) && (!c.trigger || includeTriggers);
    }
};

// Length of a query along `dir`, clipped to the world's bounds when huge.
bool queryLength(const Impl& w, const Vec3& origin, const Vec3& dir, float maxDistance, float inflate,
                 float& length) {
    // Written as a negated comparison so that NaN fails here along with zero and negative
    // distances.
    if (!(maxDistance > 0)) return false;
    // Ordinary ranges are used as given and skip the look at the tree roots below.
    if (maxDistance <= kClipDistance) {
        length = maxDistance;
        return true;
    }
    btVector3 mn(0, 0, 0), mx(0, 0, 0);
    bool any = false;
    for (const btDbvt& tree : w.queryTrees) {
        if (!tree.m_root) continue;
        // The first tree with a root seeds the box. Without this the point (0,0,0) would count as
        // part of the world and stretch the bounds towards it.
        if (!any) {
            mn = tree.m_root->volume.Mins();
            mx = tree.m_root->volume.Maxs();
        }
        mn.setMin(tree.m_root->volume.Mins());
        mx.setMax(tree.m_root->volume.Maxs());
        any = true;
    }
    // Slab test: [tMin, tMax] is the stretch of the ray inside the box, narrowed one axis at a
    // time. An empty stretch means the ray never meets the world.
    float tMin = 0, tMax = maxDistance;
    for (int i = 0; i < 3; ++i) {
        // A sphere can touch something while its centre is still a radius outside the bounds, so
        // the box grows by `inflate`. The extra unit keeps hits on the very edge of the bounds
        // within the clipped length.
        float lo = mn[i] - inflate - 1.0f, hi = mx[i] + inflate + 1.0f;
        // Dividing by a component this small would give huge or undefined values. The ray runs
        // along this slab, so it either stays between the two planes all the way or misses.
        if (std::abs(dir[i]) < 1e-12f) {
            if (origin[i] < lo || origin[i] > hi) return false;
            continue;
        }
        float t0 = (lo - origin[i]) / dir[i], t1 = (hi - origin[i]) / dir[i];
        // A negative direction component reaches the upper plane first, so the two crossings swap.
        if (t0 > t1) std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax) return false;
    }
    // The length still counts from the origin, not from where the ray enters the box. With bounds
    // from -20 to 30 on x, a ray from x = -50 along +x crosses the grown planes at 29 and 81 and
    // gets length 81. A unit direction has at least one axis that is not skipped, so an infinite
    // maxDistance also ends up finite.
    length = tMax;
    return length > 0;
}

// Shared last step of ray and sphere casts. `distance` is in world units, so callers have already
// multiplied their fraction by the query length; the normal may come in at any length.
void fillHit(const Impl& w, std::uint32_t index, const Vec3& point, const Vec3& normal, float distance,
             RaycastHit& hit) {
    const ColliderRecord& c = w.colliders.items[index];
    hit.point = point;
    hit.normal = normalizeSafe(normal);
    hit.distance = distance;
    hit.collider = w.colliderHandle(index);
    // kNone is no record index, so it must not reach the handle lookup; a collider without a body
    // or mover reports an empty handle instead.
    hit.body = c.body != kNone ? w.bodyHandle(c.body) : BodyHandle{};
    hit.mover = c.mover != kNone ? w.moverHandle(c.mover) : MoverHandle{};
    hit.userData = c.userData;
}

// Bullet says with each result whether its normal is already in world space. If not, only the
// object's rotation applies, since a direction has no position.
Vec3 worldNormal(const btCollisionObject* o, const btVector3& n, bool inWorld) {
    return toVec(inWorld ? n : o->getWorldTransform().getBasis() * n);
}

bool startsInside(const Impl& w, const btConvexShape& query, const btTransform& qt, std::uint32_t index);

// ---- Rays -------------------------------------------------------------------

// The nearest collider the ray enters; ties go to the one created first.
bool nearestRay(const Impl& w, const Filter& filter, const Vec3& from, const Vec3& dir, float length, RawHit& best) {
    // The caller passes `best` uninitialised. The collider field alone marks "no hit yet", and the
    // fraction is read only once that field is set.
    best.collider = kNone;
    w.sweepLeaves(from, dir, length, Vec3(0), Vec3(0), filter.mask, filter.includeTriggers, [&](std::uint32_t index) {
        if (!filter.accept(index)) return;
        float fraction;
        Vec3 normal;
        // Every candidate is tested over the full length, so the fractions compare directly with
        // one another.
        if (!w.rayCollider(index, from, dir, length, fraction, normal)) return;
        // The order in which leaves arrive depends on the shape of the trees, so equal fractions
        // are settled by creation sequence. If colliders with sequences 4 and 9 are both hit at
        // 0.25, the first one wins whichever is visited first.
        if (best.collider != kNone &&
            (fraction > best.fraction ||
             (fraction == best.fraction && w.colliders.items[index].sequence > w.colliders.items[best.collider].sequence)))
            return;
        // The point stays empty: ray callers work it out from the fraction.
        best = {index, fraction, normal, {}};
    });
    return best.collider != kNone;
}

void allRays(const Impl& w, const Filter& filter, const Vec3& from, const Vec3& dir, float length,
             std::vector<RawHit>& hits) {
    w.sweepLeaves(from, dir, length, Vec3(0), Vec3(0), filter.mask, filter.includeTriggers, [&](std::uint32_t index) {
        if (!filter.accept(index)) return;
        float fraction;
        Vec3 normal;
        if (w.rayCollider(index, from, dir, length, fraction, normal)) hits.push_back({index, fraction, normal, {}});
    });
}

// Keeps the nearest hit of each collider, sorted nearest first (ties by creation).
void sortUnique(const Impl& w, std::vector<RawHit>& hits) {
    auto seq = [&](std::uint32_t i) { return w.colliders.items[i].sequence; };
    // Groups the hits by collider with the nearest first, because std::unique keeps the first of
    // each run. With A created before B, (A 0.6), (B 0.3), (A 0.2) becomes A 0.2, A 0.6, B 0.3,
    // and then A 0.2, B 0.3.
    std::sort(hits.begin(), hits.end(), [&](const RawHit& a, const RawHit& b) {
        return a.collider != b.collider ? seq(a.collider) < seq(b.collider) : a.fraction < b.fraction;
    });
    hits.erase(std::unique(hits.begin(), hits.end(),
                           [](const RawHit& a, const RawHit& b) { return a.collider == b.collider; }),
               hits.end());
    // The first sort left the list in creation order, so the survivors are sorted again by
    // distance.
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
    // Distance measures between the cores without their margins, and a sphere's core is just its
    // centre with the radius as margin. A sphere of radius 0.5 whose centre is 0.7 from a box core
    // with margin 0.04 has a gap of 0.7 - 0.5 - 0.04 = 0.16. The -1 is a marker rather than a
    // depth; it lies below both tolerances used in this file.
    btGjkEpaSolver2::sResults r;
    if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, tb.getOrigin() - ta.getOrigin(), r)) return -1.0f;
    return r.distance - a.getMargin() - b.getMargin();
}

// Tests the query shape against each triangle Bullet hands over. The vertices arrive in the mesh's
// own space, hence the separate mesh transform. The references point at the arguments of
// touchesCollider, so the callback must not outlive that call.
struct TriangleTouch : btTriangleCallback {
    const btConvexShape& query;
    const btTransform& queryTransform;
    const btTransform& meshTransform;
    float tolerance;
    bool touching = false;
    TriangleTouch(const btConvexShape& q, const btTransform& qt, const btTransform& mt, float tol)
        : query(q), queryTransform(qt), meshTransform(mt), tolerance(tol) {}
    void processTriangle(btVector3* v, int, int) override {
        // Bullet goes on calling for the remaining triangles after a touch, so these calls return
        // at once.
        if (touching) return;
        btTriangleShape triangle(v[0], v[1], v[2]);
        // A triangle shape comes with a default margin, which would thicken the surface and report
        // touches too early.
        triangle.setMargin(0);
        touching = convexGap(query, queryTransform, triangle, meshTransform) <= tolerance;
    }
};

// Whether the query shape comes within `tolerance` of collider `index` (negative: must sink in that deep).
// `t` is the collider's world transform.
bool touchesCollider(const Impl& w, const btConvexShape& query, const btTransform& qt, std::uint32_t index,
                     const btTransform& t, float tolerance) {
    const ColliderRecord& c = w.colliders.items[index];
    if (c.shape == ColliderShape::Mesh) {
        btVector3 mn, mx;
        // The triangle search runs in mesh space, so the query's bounds are taken relative to the
        // mesh.
        query.getAabb(t.inverse() * qt, mn, mx);
        // Only a positive tolerance widens the search. A negative one must not shrink the box; the
        // depth it asks for is judged per triangle.
        btVector3 pad(std::max(tolerance, 0.0f), std::max(tolerance, 0.0f), std::max(tolerance, 0.0f));
        TriangleTouch cb(query, qt, t, tolerance);
        // The cast relies on ColliderShape::Mesh records holding a concave Bullet shape; the one
        // at the end of this function relies on all others being convex.
        static_cast<const btConcaveShape*>(c.btShape.get())->processAllTriangles(&cb, mn - pad, mx + pad);
        return cb.touching;
    }
    if (query.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        // A sphere against a box, sphere or capsule: the distance of its centre.
        float distance;
        Vec3 nearest;
        if (w.pointDistance(index, t, toVec(qt.getOrigin()), distance, nearest))
            return distance - static_cast<const btSphereShape&>(query).getRadius() <= tolerance;
    }
    return convexGap(query, qt, *static_cast<const btConvexShape*>(c.btShape.get()), t) <= tolerance;
}

// The negative tolerance lets a sphere that merely rests against a collider still hit it. With
// radius 0.5 and the surface 0.49995 from the centre the gap is -0.00005, which is not deep
// enough; at 0.4 it is -0.1 and counts as inside.
bool startsInside(const Impl& w, const btConvexShape& query, const btTransform& qt, std::uint32_t index) {
    return touchesCollider(w, query, qt, index, w.colliderWorldTransform(w.colliders.items[index]),
                           -kStartOverlapTolerance);
}

}  // namespace

// The query side of touchesCollider must be convex, so a non-mesh collider takes that role, and
// the transforms swap along with the indices. The caller supplies both transforms, so one collider
// tested in many pairs needs its transform worked out only once.
bool PhysicsWorld::Impl::collidersTouch(std::uint32_t a, std::uint32_t b, float tolerance, const btTransform& ta,
                                        const btTransform& tb) const {
    const ColliderRecord& ca = colliders.items[a];
    const ColliderRecord& cb = colliders.items[b];
    if (ca.shape != ColliderShape::Mesh)
        return touchesCollider(*this, *static_cast<const btConvexShape*>(ca.btShape.get()), ta, b, tb, tolerance);
    if (cb.shape != ColliderShape::Mesh)
        return touchesCollider(*this, *static_cast<const btConvexShape*>(cb.btShape.get()), tb, a, ta, tolerance);
    return false;  // two meshes: static geometry never meets itself
}

namespace {

// Runs an overlap of `shape` at `transform`; the colliders land in queryFound, in creation order.
void overlap(Impl& w, const btConvexShape& shape, const btTransform& transform, const Filter& filter) {
    // The result sits in scratch storage shared by the overlap queries of this world, so it has to
    // be read or copied out before the next one starts.
    w.queryFound.clear();
    btVector3 mn, mx;
    shape.getAabb(transform, mn, mx);
    // The search box grows by the same tolerance the exact test allows; otherwise a collider just
    // within touching distance could be left out before it is tested.
    const Vec3 pad(kTouchTolerance);
    w.boundsLeaves(toVec(mn) - pad, toVec(mx) + pad, filter.mask, filter.includeTriggers, [&](std::uint32_t index) {
        if (filter.accept(index) &&
            touchesCollider(w, shape, transform, index, w.colliderWorldTransform(w.colliders.items[index]),
                            kTouchTolerance))
            w.queryFound.push_back(index);
    });
    // Trees hand out leaves in no useful order. Sorting makes the result repeatable and decides
    // which colliders fit when the caller's span is short.
    std::sort(w.queryFound.begin(), w.queryFound.end(), [&](std::uint32_t a, std::uint32_t b) {
        return w.colliders.items[a].sequence < w.colliders.items[b].sequence;
    });
}

// Returns how many handles were written, not how many colliders were found. With five found and
// room for three, the three created first are written and 3 is returned; unused entries of the
// span keep their old values.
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

// A zero radius passes; the queries raise it to 1e-4 before building the shape.
bool validSphere(const Vec3& c, float r) { return finite(c) && std::isfinite(r) && r >= 0; }
bool validBox(const Vec3& c, const Vec3& half, const Quat& q) { return finite(c) && finite(half) && finite(q); }

// Negative extents count by their size and flat axes get a minimal thickness: (-0.5, 0, 2) becomes
// (0.5, 0.0001, 2).
btVector3 queryHalfExtents(const Vec3& halfExtents) { return toBt(glm::max(glm::abs(halfExtents), Vec3(1e-4f))); }

// ---- Sphere sweeps ----------------------------------------------------------

struct SweepCallback : SweepSink {
    // The filter, the shape and the hit list belong to the casting function, so this callback is
    // good for a single cast only.
    const Filter& filter;
    Impl& w;
    const btConvexShape& shape;  // the sphere, at the cast's origin
    btTransform start;
    std::vector<RawHit>* all;  // null: nearest only
    // Used together with the normal and point in nearest-only mode; kNone after the sweep means
    // nothing was hit.
    std::uint32_t collider = kNone;
    Vec3 normal{0}, point{0};
    // Start-overlap answers of this cast; meshes ask once per triangle.
    std::array<std::pair<std::uint32_t, bool>, 8> cache{};
    // Number of cache entries in use. Once all eight are taken, further colliders are simply
    // tested again on each hit: slower, with the same answer.
    std::size_t cached = 0;

    // Unit direction of the cast. A mesh triangle counts only when its face normal points against
    // it; edge-on and back faces are dropped.
    Vec3 dir;
    SweepCallback(const Filter& f, Impl& impl, const btConvexShape& s, const btTransform& from, const Vec3& d,
                  std::vector<RawHit>* a)
        : filter(f), w(impl), shape(s), start(from), all(a), dir(d) {}
    // Answers can be reused because neither the start transform nor the colliders change during a
    // cast.
    bool startedInside(std::uint32_t index) {
        for (std::size_t i = 0; i < cached; ++i)
            if (cache[i].first == index) return cache[i].second;
        bool inside = startsInside(w, shape, start, index);
        if (cached < cache.size()) cache[cached++] = {index, inside};
        return inside;
    }
    bool wants(std::uint32_t index) const override { return filter.accept(index); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
        // convexSweep names the candidate in `current`, so the collider need not be looked up from
        // Bullet's object.
        std::uint32_t index = current;
        // Returning the closest fraction unchanged discards the hit without shortening the sweep,
        // so colliders behind this one can still be found.
        if (!startKnown && startedInside(index)) return m_closestHitFraction;
        // Like rays, casts meet only the front faces of meshes.
        if (w.colliders.items[index].shape == ColliderShape::Mesh && r.m_localShapeInfo &&
            glm::dot(w.meshFaceNormal(index, r.m_localShapeInfo->m_triangleIndex), dir) >= 0)
            return m_closestHitFraction;
        Vec3 n = worldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, inWorld);
        // When collecting, the closest fraction is never lowered, so farther colliders keep being
        // reported. A mesh can add one entry per triangle; sortUnique later reduces them to the
        // nearest.
        if (all) {
            all->push_back({index, r.m_hitFraction, n, toVec(r.m_hitPointLocal)});
            return m_closestHitFraction;
        }
        // Only ties are settled here. A farther hit is not compared, so this relies on the sweep
        // not reporting anything beyond m_closestHitFraction.
        if (collider != kNone && r.m_hitFraction == m_closestHitFraction &&
            w.colliders.items[index].sequence > w.colliders.items[collider].sequence)
            return m_closestHitFraction;
        // Lowering the fraction limits the rest of the sweep to what lies nearer than this hit.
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
    // A zero direction has no ray to follow. `length` is set only when queryLength succeeds, so
    // nothing below may run without this check.
    if (dir == Vec3(0) || !queryLength(w, ray.origin, dir, maxDistance, 0, length)) return false;
    Filter filter{w, mask, triggers == QueryTriggers::Include};
    RawHit best;
    if (!nearestRay(w, filter, ray.origin, dir, length, best)) return false;
    // The fraction refers to the clipped length, not to maxDistance: a ray cut to 81 and hit at
    // 0.5 gives 40.5.
    float distance = best.fraction * length;
    fillHit(w, best.collider, ray.origin + dir * distance, best.normal, distance, hit);
    return true;
}

std::size_t PhysicsWorld::rayCastAll(const Ray& ray, std::vector<RaycastHit>& out, float maxDistance,
                                     std::uint32_t mask, QueryTriggers triggers) const {
    // Cleared before the checks, so a rejected ray leaves an empty list rather than the last
    // call's hits. The vector's capacity is kept for callers that cast repeatedly.
    out.clear();
    const Impl& w = *impl_;
    Vec3 dir = normalizeSafe(ray.direction);
    float length;
    if (dir == Vec3(0) || !queryLength(w, ray.origin, dir, maxDistance, 0, length)) return 0;
    Filter filter{w, mask, triggers == QueryTriggers::Include};
    // Shared scratch of the world, cleared here because it still holds the previous call's hits.
    std::vector<RawHit>& raw = w.rawHits;
    raw.clear();
    allRays(w, filter, ray.origin, dir, length, raw);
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
    // Fails for coincident end points and for NaN, before the division below.
    if (!(length > 0)) return false;
    // The segment's length doubles as the maximum distance, so nothing past `to` is reported. From
    // (0,0,0) to (3,0,4) the direction is (0.6, 0, 0.8) and the distance limit 5.
    return rayCast(Ray{from, (to - from) / length}, hit, length, mask, triggers);
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, std::uint32_t mask, QueryTriggers triggers) const {
    Impl& w = *impl_;
    Vec3 dir = normalizeSafe(direction);
    float length;
    // The sphere is checked before its radius is used to widen the world's bounds.
    if (dir == Vec3(0) || !validSphere(origin, radius) || !queryLength(w, origin, dir, maxDistance, radius, length))
        return false;
    btSphereShape shape(std::max(radius, 1e-4f));
    Filter filter{w, mask, triggers == QueryTriggers::Include};
    // The callback keeps references to `filter` and `shape`, so both are declared before it and
    // outlive the sweep.
    SweepCallback cb(filter, w, shape, toBt(origin, identityQuat()), dir, nullptr);
    w.convexSweep(shape, origin, dir, length, mask, filter.includeTriggers, cb);
    if (cb.collider == kNone) return false;
    // The distance is how far the centre travels, while the point lies on the surface touched. A
    // sphere of radius 0.5 cast from x = 0 at a wall at x = 10 reports a distance of about 9.5 and
    // a point near x = 10.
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
    // Passing the list switches the callback from keeping the nearest hit to collecting them all.
    SweepCallback cb(filter, w, shape, toBt(origin, identityQuat()), dir, &raw);
    w.convexSweep(shape, origin, dir, length, mask, filter.includeTriggers, cb);
    sortUnique(w, raw);
    for (const RawHit& r : raw) fillHit(w, r.collider, r.point, r.normal, r.fraction * length, out.emplace_back());
    return out;
}

std::size_t PhysicsWorld::overlapSphere(const Vec3& centre, float radius, std::span<ColliderHandle> out,
                                        std::uint32_t mask, QueryTriggers triggers) const {
    // Invalid input returns before the overlap runs, so `out` is left untouched.
    if (!validSphere(centre, radius)) return 0;
    btSphereShape shape(std::max(radius, 1e-4f));
    // The temporary Filter lives until overlap returns, which is as long as it is needed.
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
    // The rotation need not be unit length: toBt normalises it.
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
    // The overlap gathers every match rather than stopping at the first, so this costs as much as
    // overlapSphere without the copying of handles.
    return !impl_->queryFound.empty();
}

}  // namespace Halvenmark::Fennick::Platform
