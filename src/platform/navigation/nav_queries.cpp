// Mesh queries and the debug view.

#include "platform/navigation/nav_internal.hpp"

#include <DetourCommon.h>

#include <cmath>

namespace Halvenmark::Fennick::Platform {

using namespace NavDetail;

namespace {

Vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Looks for the closest polygon in a box around the point. On failure nearest is not written.
bool NavigationWorld::Impl::nearestPoly(const Vec3& point, const Vec3& halfExtents, dtPolyRef& ref,
                                        Vec3& nearest) const {
    ref = 0;
    if (!mesh.query || !finite(point)) return false;
    const float p[3] = {point.x, point.y, point.z};
    const float e[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    float n[3];
    // Detour reports success with a ref of 0 when the box holds no polygon, so both have to be
    // tested.
    if (dtStatusFailed(mesh.query->findNearestPoly(p, e, &filter, &ref, n)) || !ref) return false;
    nearest = toVec(n);
    return true;
}

bool NavigationWorld::samplePosition(const Vec3& point, float maxDistance, NavHit& hit) const {
    if (!(maxDistance >= 0) || !std::isfinite(maxDistance)) return false;
    dtPolyRef ref;
    Vec3 nearest;
    if (!impl_->nearestPoly(point, Vec3(maxDistance), ref, nearest)) return false;
    float d = glm::length(nearest - point);
    // The search volume is a box, whose corners lie farther away than maxDistance. With a distance
    // of 1, a hit offset by (0.9, 0, 0.9) is about 1.27 away and is dropped here.
    if (d > maxDistance) return false;
    hit.position = nearest;
    hit.distance = d;
    return true;
}

// Snaps both ends to the mesh, finds the chain of polygons between them and pulls a straight path
// through that chain. The corners are cleared first, so a result of None comes with an empty list.
NavPathStatus NavigationWorld::findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
    corners.clear();
    const Impl& w = *impl_;
    if (!w.mesh.query) return NavPathStatus::None;
    const NavBuildSettings& s = w.mesh.settings;
    // The start is searched close by, at least 2 units sideways: an agent radius of 0.5 gives 2, a
    // radius of 1 gives 4. The goal uses the wider destination search distance.
    Vec3 reach(std::max(2.0f, 4 * s.agentRadius), s.agentHeight, std::max(2.0f, 4 * s.agentRadius));
    dtPolyRef startRef, endRef;
    Vec3 start, end;
    if (!w.nearestPoly(from, reach, startRef, start)) return NavPathStatus::None;
    if (!w.nearestPoly(to, Vec3(w.destinationSearch), endRef, end)) return NavPathStatus::None;
    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    const float a[3] = {start.x, start.y, start.z};
    float b[3] = {end.x, end.y, end.z};
    dtStatus status = w.mesh.query->findPath(startRef, endRef, a, b, &w.filter, polys, &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return NavPathStatus::None;
    // When the goal cannot be reached or the polygon buffer is full, the chain ends in another
    // polygon. The end point then moves to the spot on that last polygon closest to the goal, so
    // the straight path stays inside the chain.
    bool complete = polys[count - 1] == endRef;
    if (!complete) w.mesh.query->closestPointOnPoly(polys[count - 1], b, b, nullptr);
    float straight[kMaxPathPolys * 3];
    unsigned char flags[kMaxPathPolys];
    dtPolyRef refs[kMaxPathPolys];
    int n = 0;
    w.mesh.query->findStraightPath(a, b, polys, count, straight, flags, refs, &n, kMaxPathPolys);
    for (int i = 0; i < n; ++i) corners.push_back(toVec(&straight[i * 3]));
    return complete && !dtStatusDetail(status, DT_PARTIAL_RESULT) ? NavPathStatus::Complete : NavPathStatus::Partial;
}

// Searches a thin column, 0.05 to each side, and accepts a polygon only if the point lies over or
// under it.
bool NavigationWorld::isOnMesh(const Vec3& point, float verticalTolerance) const {
    const Impl& w = *impl_;
    if (!w.mesh.query || !finite(point) || !(verticalTolerance >= 0)) return false;
    const float p[3] = {point.x, point.y, point.z};
    const float e[3] = {0.05f, verticalTolerance, 0.05f};
    dtPolyRef ref = 0;
    float n[3];
    bool over = false;
    if (dtStatusFailed(w.mesh.query->findNearestPoly(p, e, &w.filter, &ref, n, &over)) || !ref || !over) return false;
    // The box search alone does not settle the height, so the found point is measured against the
    // tolerance again.
    return std::abs(n[1] - point.y) <= verticalTolerance;
}

void NavigationWorld::debugView(NavDebugView& out) const {
    const Impl& w = *impl_;
    out.triangles.clear();
    out.obstacles.clear();
    for (const ObstacleRecord& o : w.obstacles.items)
        if (o.alive) out.obstacles.push_back(o.shape);
    // Obstacles are listed even when there is no mesh to show them on.
    if (!w.mesh.navMesh) return;
    const dtNavMesh& nav = *w.mesh.navMesh;
    for (int t = 0; t < nav.getMaxTiles(); ++t) {
        const dtMeshTile* tile = nav.getTile(t);
        // The mesh keeps a fixed array of tile slots, and a slot without a header holds no tile.
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            // Off-mesh connections are links between two points and have no surface to draw.
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            const dtPolyDetail& detail = tile->detailMeshes[i];
            for (int j = 0; j < detail.triCount; ++j) {
                // Each detail triangle takes four bytes: three corner indices and one byte of edge
                // flags.
                const unsigned char* tri = &tile->detailTris[(detail.triBase + static_cast<unsigned int>(j)) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Indices below vertCount name the polygon's own corners, higher ones the
                    // extra detail vertices. With vertCount 4 and vertBase 10, index 5 reads
                    // detail vertex 11.
                    const float* v = tri[k] < poly.vertCount
                                         ? &tile->verts[poly.verts[tri[k]] * 3]
                                         : &tile->detailVerts[(detail.vertBase + tri[k] - poly.vertCount) * 3];
                    out.triangles.push_back(toVec(v));
                }
            }
        }
    }
}

}  // namespace Halvenmark::Fennick::Platform
