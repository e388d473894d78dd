// Carving obstacles on the tile cache.

#include "platform/navigation/nav_internal.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Platform {

using namespace NavDetail;

namespace {

constexpr int kMaxTileCacheUpdates = 1 << 16;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Works off all queued add and remove requests by calling update until it reports that nothing is
// left. A failed update ends the loop early, and without a mesh there is nothing to do.
void NavigationWorld::Impl::flushTileCache() {
    if (!mesh.tileCache) return;
    bool upToDate = false;
    // Each call rebuilds at most one tile; a bound keeps a broken cache from spinning.
    for (int i = 0; i < kMaxTileCacheUpdates && !upToDate; ++i)
        if (dtStatusFailed(mesh.tileCache->update(0, mesh.navMesh.get(), &upToDate))) break;
}

// Queues the record's wanted shape as an add request; the mesh itself changes only in
// flushTileCache. A failure leaves ref as it was, and with ref at 0 moveObstacle tries again. The
// record must not hold a ref on entry, since success overwrites it.
bool NavigationWorld::Impl::carve(ObstacleRecord& o) {
    if (!mesh.tileCache) return false;
    const NavDebugObstacle& s = o.shape;
    // The tile cache cuts the shape itself; grown by the agent radius it keeps
    // agents' bodies clear of it, as the baked walls do.
    const float grow = mesh.settings.agentRadius;
    auto add = [&](dtObstacleRef* ref) {
        if (s.shape == NavDebugObstacle::Shape::Cylinder) {
            // Detour wants the foot of the cylinder, while the record stores its centre: centre y
            // 1 with height 2 gives base y 0.
            const float base[3] = {s.centre.x, s.centre.y - s.height * 0.5f, s.centre.z};
            return mesh.tileCache->addObstacle(base, s.radius + grow, s.height, ref);
        }
        const float centre[3] = {s.centre.x, s.centre.y, s.centre.z};
        // Only the horizontal sides grow: half extents of 1 with an agent radius of 0.5 become 1.5
        // in x and z, and y stays 1.
        const float half[3] = {s.halfExtents.x + grow, s.halfExtents.y, s.halfExtents.z + grow};
        // Detour's box yaw turns +z toward +x for positive angles, as ours does.
        return mesh.tileCache->addBoxObstacle(centre, half, s.yaw * kDeg2Rad, ref);
    };
    dtObstacleRef ref = 0;
    dtStatus status = add(&ref);
    if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
        // The request queue is full: work it off and try again.
        flushTileCache();
        status = add(&ref);
    }
    // This tests the newest status, so a retry after a full queue that now finds no free obstacle
    // gets a flush of its own.
    if (dtStatusDetail(status, DT_OUT_OF_MEMORY)) {
        // No free obstacle: slots of removed ones come back once their removal is worked off.
        flushTileCache();
        status = add(&ref);
    }
    o.noRoom = dtStatusDetail(status, DT_OUT_OF_MEMORY);
    if (dtStatusFailed(status)) return false;
    o.ref = ref;
    // The move thresholds are measured from this copy and not from the last shape handed in.
    o.carved = o.shape;
    return true;
}

// Queues the removal and forgets the ref, which makes the record ready for carve. A full request
// queue is worked off once before the second attempt.
void NavigationWorld::Impl::uncarve(ObstacleRecord& o) {
    if (!mesh.tileCache || !o.ref) return;
    if (dtStatusDetail(mesh.tileCache->removeObstacle(o.ref), DT_BUFFER_TOO_SMALL)) {
        flushTileCache();
        mesh.tileCache->removeObstacle(o.ref);
    }
    o.ref = 0;
}

ObstacleHandle NavigationWorld::addCylinderObstacle(const Vec3& centre, float radius, float height) {
    // The negated comparisons also turn away NaN, which would pass a plain radius <= 0 test.
    if (!finite(centre) || !(radius > 0) || !(height > 0) || !std::isfinite(radius) || !std::isfinite(height))
        return {};
    Impl& w = *impl_;
    std::uint32_t index = w.obstacles.allocate();
    ObstacleRecord& o = w.obstacles.items[index];
    o.shape.shape = NavDebugObstacle::Shape::Cylinder;
    o.shape.centre = centre;
    o.shape.radius = radius;
    o.shape.height = height;
    // The result is ignored on purpose of the handle: a record that could not be carved stays
    // alive and is carved later, by moveObstacle.
    w.carve(o);
    return {index, o.generation};
}

ObstacleHandle NavigationWorld::addBoxObstacle(const Vec3& centre, const Vec3& halfExtents, float yawDegrees) {
    if (!finite(centre) || !finite(halfExtents) || !std::isfinite(yawDegrees) || halfExtents.x <= 0 ||
        halfExtents.y <= 0 || halfExtents.z <= 0)
        return {};
    Impl& w = *impl_;
    std::uint32_t index = w.obstacles.allocate();
    ObstacleRecord& o = w.obstacles.items[index];
    o.shape.shape = NavDebugObstacle::Shape::Box;
    o.shape.centre = centre;
    o.shape.halfExtents = halfExtents;
    o.shape.yaw = yawDegrees;
    w.carve(o);
    return {index, o.generation};
}

bool NavigationWorld::moveObstacle(ObstacleHandle h, const Vec3& centre, float yawDegrees) {
    Impl& w = *impl_;
    ObstacleRecord* o = w.obstacles.get(h);
    if (!o || !finite(centre) || !std::isfinite(yawDegrees)) return false;
    o->shape.centre = centre;
    o->shape.yaw = yawDegrees;
    // Nothing is cut for this record yet, so the thresholds do not apply and each call tries to
    // carve again.
    if (!o->ref) {
        w.carve(*o);
        return true;
    }
    // Slow drift adds up: with a threshold of 0.1, steps of 0.03 re-carve on the fourth, at 0.12.
    bool moved = glm::length(centre - o->carved.centre) > w.obstacleMoveThreshold;
    bool turned = o->shape.shape == NavDebugObstacle::Shape::Box &&
                  std::abs(deltaAngle(o->carved.yaw, yawDegrees)) > w.obstacleTurnThreshold;
    if (moved || turned) {
        // The old cut has to go first, because carve replaces the ref that is needed to remove it.
        w.uncarve(*o);
        w.carve(*o);
    }
    return true;
}

bool NavigationWorld::removeObstacle(ObstacleHandle h) {
    Impl& w = *impl_;
    ObstacleRecord* o = w.obstacles.get(h);
    if (!o) return false;
    // The record holds the ref to the tile cache obstacle, so it is uncarved before its slot is
    // released.
    w.uncarve(*o);
    w.obstacles.release(h.index);
    return true;
}

bool NavigationWorld::isAlive(ObstacleHandle h) const { return impl_->obstacles.get(h) != nullptr; }

ObstacleCarving NavigationWorld::obstacleCarving(ObstacleHandle h) const {
    const ObstacleRecord* o = impl_->obstacles.get(h);
    if (o && o->ref) return ObstacleCarving::Carved;
    return o && o->noRoom ? ObstacleCarving::Full : ObstacleCarving::NoMesh;
}

void NavigationWorld::setObstacleThresholds(float distance, float degrees) {
    if (distance >= 0 && std::isfinite(distance)) impl_->obstacleMoveThreshold = distance;
    if (degrees >= 0 && std::isfinite(degrees)) impl_->obstacleTurnThreshold = degrees;
}

void NavigationWorld::updateObstacles() { impl_->flushTileCache(); }

void NavigationWorld::update(float dt) {
    // Obstacles come first so that the agents steer on the mesh as it is cut in this step. A dt of
    // zero, below zero or NaN still processes the obstacles.
    impl_->flushTileCache();
    if (dt > 0) impl_->updateCrowd(dt);
}

}  // namespace Halvenmark::Fennick::Platform
