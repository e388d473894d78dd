// The capsule mover: collide-and-slide on Bullet's convex sweeps.
//
// A move tries a step first when the mover stands on ground and moves
// sideways: up by the step offset, across, then down onto what lies there.
// The step is kept only when it lands on walkable ground no higher than the
// step offset; otherwise the move is done flat: across, then up or down.
// Sweeps use the capsule grown by the skin width, so the mover keeps that gap
// to everything it touches. A steep surface (beyond the slope limit) blocks
// sideways motion like a wall; landing on the edge of a step counts as ground
// when a short probe just inside the edge finds walkable ground.

#include "platform/physics/physics_internal.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace Halvenmark::Fennick::Platform {

using namespace PhysicsDetail;

namespace {

constexpr int kSlideIterations = 5;
// The edge probe starts 0.02 inside the edge and 0.05 above the contact. It runs twice the lift,
// so it ends 0.05 below the contact.
constexpr float kEdgeProbeInset = 0.02f;
constexpr float kEdgeProbeLift = 0.05f;
// The step's downward pass reaches this far below where the move started, so
// it finds the floor the mover stood on across the contact gap.
constexpr float kGroundSnap = 0.01f;

using Impl = PhysicsWorld::Impl;



// What may block the mover: solid colliders of its mask, never its own capsule.
struct Blockers {
    const Impl& w;
    std::uint32_t self;
    std::uint32_t mask;

    bool accept(std::uint32_t index) const {
        if (index == self) return false;
        const ColliderRecord& c = w.colliders.items[index];
        return !c.trigger && (layerBit(c.layer) & mask);
    }
};

struct Hit {
    bool hit = false;
    float distance = 0;
    Vec3 normal{0};
    Vec3 point{0};
};

// Keeps the nearest hit that opposes the motion. Returning the unchanged closest fraction for an
// ignored surface leaves the sweep at its current reach, so blockers behind that surface are still
// found.
struct SweepCallback : SweepSink {
    const Blockers& blockers;
    Vec3 dir;
    Hit best;
    SweepCallback(const Blockers& b, const Vec3& d) : blockers(b), dir(d) {}
    bool wants(std::uint32_t index) const override { return blockers.accept(index); }
    bool blockedFromInside() const override { return true; }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
        Vec3 n = normalizeSafe(
            toVec(inWorld ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal));
        // A surface the motion leaves or runs along cannot block it.
        if (glm::dot(n, dir) > -1e-4f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best.hit = true;
        best.normal = n;
        best.point = toVec(r.m_hitPointLocal);
        return r.m_hitFraction;
    }
};

class MoverSolver {
public:
    MoverSolver(Impl& w, MoverRecord& m)
        : w_(w), m_(m), blockers_{w, m.collider, m.desc.collisionMask} {
        // Distance from the capsule's centre to the centre of either end sphere: height 2 and
        // radius 0.5 give 0.5. A height below twice the radius gives 0, a plain sphere.
        halfSegment_ = std::max(0.0f, m.desc.height * 0.5f - m.desc.radius);
        // The limit is capped at 90 degrees because validDesc lets it go up to 180, where the
        // cosine turns negative and overhanging surfaces would pass as walkable.
        cosSlope_ = std::cos(std::clamp(m.desc.slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
    }

    // Returns the new capsule centre and writes the contact flags. Each attempt gathers flags in
    // its own local, so a rejected step leaves no trace in the result.
    Vec3 solve(const Vec3& start, const Vec3& displacement, std::uint8_t& flags) {
        Vec3 across(displacement.x, 0, displacement.z);
        float vertical = displacement.y;
        float stepOffset = m_.desc.stepOffset;
        // A move with any upward part skips the step, so the downward pass cannot pull a rising
        // mover back to the floor.
        if (m_.grounded && stepOffset > 0 && glm::length(across) > 1e-6f && vertical <= 0) {
            std::uint8_t f = 0;
            Hit up = sweep(start, Vec3(0, stepOffset, 0));
            // Under a low ceiling the lift stops short of the contact, and the downward pass then
            // undoes only the height really gained.
            float raise = up.hit ? std::max(0.0f, up.distance - kContactOffset) : stepOffset;
            Vec3 p = slide(start + Vec3(0, raise, 0), across, true, f);
            bool landed = false;
            Hit floor;
            // With a raise of 0.3 and a vertical move of -0.1, the fall covers 0.3 + 0.1 + 0.01 =
            // 0.41, which takes back the lift and adds the requested drop.
            p = fall(p, raise - vertical + kGroundSnap, f, landed, &floor);
            // What it stands on must not be higher above the feet than the step offset.
            float feet = start.y - halfSegment_ - m_.desc.radius - m_.desc.skinWidth;
            // The round bottom can come to rest on an edge above its lowest point, so the contact
            // height is checked as well. With feet at 0 and a step offset of 0.3, a contact at
            // 0.25 is kept and one at 0.35 falls through to the flat move.
            if (landed && floor.point.y - feet <= stepOffset + 1e-3f) {
                flags = f;
                return p;
            }
        }
        std::uint8_t f = 0;
        Vec3 p = slide(start, across, true, f);
        if (vertical < 0) {
            bool landed = false;
            p = fall(p, -vertical, f, landed);
        } else if (vertical > 0) {
            p = slide(p, Vec3(0, vertical, 0), false, f);
        }
        flags = f;
        return p;
    }

private:
    // Reports the first blocking contact, with its distance in world units rather than as a
    // fraction. A delta of almost no length counts as no hit, which also avoids dividing by zero.
    Hit sweep(const Vec3& from, const Vec3& delta) const {
        float length = glm::length(delta);
        if (length < 1e-7f) return {};
        SweepCallback cb(blockers_, delta / length);
        w_.convexSweep(*m_.sweepShape, from, delta / length, length, blockers_.mask, false, cb);
        if (cb.best.hit) cb.best.distance = cb.m_closestHitFraction * length;
        return cb.best;
    }

    bool walkable(const Vec3& n) const { return n.y >= cosSlope_ - 1e-4f; }

    // Ground under the mover: a walkable surface, or the edge of one.
    bool ground(const Hit& h) const {
        // An edge gives a slanted normal between the two faces that meet there, so a steep normal
        // alone does not prove that the surface is steep.
        if (walkable(h.normal)) return true;
        Vec3 outward = normalizeSafe(Vec3(h.normal.x, 0, h.normal.z));
        // Walls and overhangs have no upward part in their normal and are never probed. Without a
        // horizontal part there is no direction in which to move the probe inward.
        if (h.normal.y <= 0.01f || outward == Vec3(0)) return false;
        Vec3 from = h.point - outward * kEdgeProbeInset + Vec3(0, kEdgeProbeLift, 0);
        const float length = 2 * kEdgeProbeLift;
        // Ray fractions that count end at 1, so 2 means nothing was found. The nearest surface
        // decides: walkable ground beneath a steep one does not count.
        float nearest = 2;
        Vec3 normal(0);
        w_.sweepLeaves(from, -kUp, length, Vec3(0), Vec3(0), blockers_.mask, false, [&](std::uint32_t index) {
            float fraction;
            Vec3 n;
            if (blockers_.accept(index) && w_.rayCollider(index, from, -kUp, length, fraction, n) && fraction < nearest) {
                nearest = fraction;
                normal = n;
            }
        });
        return nearest <= 1 && walkable(normal);
    }

    // Sorts a contact by height against the two end-sphere centres. With the centre at 1 and a
    // half segment of 0.5, contacts up to 0.501 are below, those from 1.499 are above, and the
    // rest are sides.
    void classify(const Hit& h, const Vec3& centre, std::uint8_t& flags) const {
        if (h.point.y <= centre.y - halfSegment_ + 1e-3f) flags |= MoverBelow;
        else if (h.point.y >= centre.y + halfSegment_ - 1e-3f) flags |= MoverAbove;
        else flags |= MoverSides;
    }

    // Moves up to the contact, leaving kContactOffset along the normal.
    static float travel(const Hit& h, const Vec3& dir) {
        // Backing off along the path by offset / cosine leaves the offset measured along the
        // normal: head on it is the offset itself, at 60 degrees from the normal twice that. The
        // floor of 0.05 limits it to 20 times the offset at grazing angles.
        float back = kContactOffset / std::max(-glm::dot(dir, h.normal), 0.05f);
        return std::max(0.0f, h.distance - back);
    }

    // Moves to each contact and turns what is left of the motion along the surface, for a limited
    // number of rounds. Motion still left after the last round is dropped.
    Vec3 slide(Vec3 centre, Vec3 delta, bool sideways, std::uint8_t& flags) const {
        Vec3 original = delta;
        for (int i = 0; i < kSlideIterations; ++i) {
            float length = glm::length(delta);
            if (length < 1e-6f) break;
            Vec3 dir = delta / length;
            Hit h = sweep(centre, delta);
            if (!h.hit) {
                centre += delta;
                break;
            }
            float moved = travel(h, dir);
            centre += dir * moved;
            classify(h, centre, flags);
            Vec3 n = h.normal;
            // The full normal of a walkable slope lifts the path: normal (-0.6, 0.8, 0) turns a
            // remaining (1, 0, 0) into (0.64, 0.48, 0). Flattening a steep normal removes that
            // lift, so walking into it cannot climb.
            if (sideways && !walkable(n)) {
                // Too steep to walk up: a wall.
                n = normalizeSafe(Vec3(n.x, 0, n.z));
                if (n == Vec3(0)) break;
            }
            Vec3 remaining = dir * (length - moved);
            delta = remaining - glm::dot(remaining, n) * n;
            // In a corner the deflected motion can point back against the request; stopping here
            // keeps the mover from bouncing between the walls.
            if (glm::dot(delta, original) <= 0) break;
        }
        return centre;
    }

    // Downward motion: stops on ground, slides down steep surfaces.
    Vec3 fall(Vec3 centre, float distance, std::uint8_t& flags, bool& landed, Hit* floor = nullptr) const {
        Vec3 delta(0, -distance, 0);
        for (int i = 0; i < kSlideIterations; ++i) {
            float length = glm::length(delta);
            if (length < 1e-6f) break;
            Vec3 dir = delta / length;
            Hit h = sweep(centre, delta);
            if (!h.hit) {
                centre += delta;
                break;
            }
            centre += dir * travel(h, dir);
            // Tested before classify so that resting on the edge of a step counts as below,
            // whatever height the contact has on the capsule.
            if (ground(h)) {
                flags |= MoverBelow;
                landed = true;
                if (floor) *floor = h;
                break;
            }
            classify(h, centre, flags);
            Vec3 remaining = dir * (length - travel(h, dir));
            // On a surface that is not ground the drop turns into a slide: normal (0.8, 0.6, 0)
            // turns a remaining (0, -1, 0) into (0.48, -0.64, 0).
            delta = remaining - glm::dot(remaining, h.normal) * h.normal;
            if (delta.y >= 0) break;
        }
        return centre;
    }

    Impl& w_;
    MoverRecord& m_;
    Blockers blockers_;
    float halfSegment_ = 0;
    float cosSlope_ = 0;
};

// The range checks are written as negated comparisons so that NaN fails them too. `error` may be
// null, as the setters pass it.
bool validDesc(const MoverDesc& d, std::string* error) {
    if (!finite(d.position) || !finite(d.center)) {
        setError(error, "capsule mover: position or centre is not finite");
        return false;
    }
    if (!(d.radius > 0) || !(d.height >= 0) || !std::isfinite(d.radius) || !std::isfinite(d.height)) {
        setError(error, "capsule mover: radius must be positive and height not negative");
        return false;
    }
    if (!(d.skinWidth >= 0) || !(d.stepOffset >= 0) || !(d.minMoveDistance >= 0) || !(d.slopeLimit >= 0) ||
        !(d.slopeLimit <= 180)) {
        setError(error, "capsule mover: skin width, step offset and minimum move must not be negative, "
                        "slope limit within 0..180");
        return false;
    }
    if (d.layer < 0 || d.layer > 31) {
        setError(error, "capsule mover: layer " + std::to_string(d.layer) + " is outside 0..31");
        return false;
    }
    return true;
}

}  // namespace

// ---- Internal ---------------------------------------------------------------

void PhysicsWorld::Impl::rebuildMoverShape(std::uint32_t index) {
    // Only the radius grows by the skin; the straight part keeps its length. Height 2, radius 0.5
    // and skin 0.08 give radius 0.58 and a straight part of 1, which matches the solver's half
    // segment. Must run again whenever height, radius or skin width changes.
    MoverRecord& m = movers.items[index];
    float radius = m.desc.radius + m.desc.skinWidth;
    m.sweepShape = std::make_unique<btCapsuleShape>(radius, std::max(0.0f, m.desc.height - 2 * m.desc.radius));
}

// The mover's description is the source of the position; this copies it to the collider so that
// the rest of the world sees the capsule there.
void PhysicsWorld::Impl::placeMover(std::uint32_t index) {
    MoverRecord& m = movers.items[index];
    ColliderRecord& c = colliders.items[m.collider];
    c.position = m.desc.position;
    c.center = m.desc.center;
    placeCollider(m.collider);
}

std::uint8_t PhysicsWorld::Impl::moveMover(std::uint32_t index, const Vec3& displacement, float dt) {
    MoverRecord& m = movers.items[index];
    // A rejected move clears velocity and flags but leaves `grounded` alone, so a mover at rest
    // can still take a step on its next real move.
    if (!finite(displacement) || glm::length(displacement) < m.desc.minMoveDistance) {
        m.velocity = Vec3(0);
        m.flags = 0;
        return 0;
    }
    // The solver works on the capsule's centre, while the description stores the object's
    // position; the offset is added here and taken off again afterwards.
    Vec3 start = m.desc.position + m.desc.center;
    std::uint8_t flags = 0;
    Vec3 end = MoverSolver(*this, m).solve(start, displacement, flags);
    m.desc.position = end - m.desc.center;
    m.flags = flags;
    // Read by the next move, which tries a step only from the ground.
    m.grounded = (flags & MoverBelow) != 0;
    // Measured from the distance really covered, so a blocked mover reports less than was asked
    // for.
    m.velocity = dt > 0 ? (end - start) / dt : Vec3(0);
    placeMover(index);
    return flags;
}

// ---- Public API -------------------------------------------------------------

MoverHandle PhysicsWorld::createMover(const MoverDesc& d, std::string* error) {
    // Checked before anything is allocated, so a bad description returns an empty handle and
    // leaves the world unchanged.
    if (!validDesc(d, error)) return {};
    Impl& w = *impl_;
    std::uint32_t index = w.movers.allocate();
    std::uint32_t ci = w.colliders.allocate();
    MoverRecord& m = w.movers.items[index];
    m.desc = d;
    m.collider = ci;
    ColliderRecord& c = w.colliders.items[ci];
    c.shape = ColliderShape::Capsule;
    c.center = d.center;
    c.radius = d.radius;
    c.height = d.height;
    c.axis = 1;
    c.layer = d.layer;
    c.marks = d.marks;
    c.hears = d.hears;
    c.userData = d.userData;
    c.sequence = w.nextSequence++;
    c.position = d.position;
    // Mover and collider refer to each other by index, and destroyMover gives up both slots
    // together.
    c.mover = index;
    w.buildShape(ci, nullptr);
    w.rebuildMoverShape(index);
    // The stamps are indexed by collider, so the list must reach the new index.
    if (w.queryStamps.size() < w.colliders.items.size()) w.queryStamps.resize(w.colliders.items.size(), 0);
    w.insertIntoBullet(ci);
    return w.moverHandle(index);
}

bool PhysicsWorld::destroyMover(MoverHandle h) {
    Impl& w = *impl_;
    MoverRecord* m = w.movers.get(h);
    if (!m) return false;
    // The collider's index is read first because the record is given up below, and the collider
    // leaves Bullet and the query structure while its slot is still held.
    std::uint32_t ci = m->collider;
    w.removeFromBullet(ci);
    w.dropQueryLeaf(ci);
    w.colliders.release(ci);
    w.movers.release(h.index);
    return true;
}

bool PhysicsWorld::isAlive(MoverHandle h) const { return impl_->movers.get(h) != nullptr; }

std::uint8_t PhysicsWorld::move(MoverHandle h, const Vec3& displacement, float dt) {
    if (!impl_->movers.get(h)) return 0;
    return impl_->moveMover(h.index, displacement, dt);
}

// Places the mover without a sweep, so it may end up inside other colliders. Flags, velocity and
// `grounded` stay as the last move left them.
bool PhysicsWorld::setMoverPosition(MoverHandle h, const Vec3& position) {
    MoverRecord* m = impl_->movers.get(h);
    if (!m || !finite(position)) return false;
    m->desc.position = position;
    impl_->placeMover(h.index);
    return true;
}

Vec3 PhysicsWorld::moverPosition(MoverHandle h) const {
    const MoverRecord* m = impl_->movers.get(h);
    return m ? m->desc.position : Vec3(0);
}

bool PhysicsWorld::setMoverShape(MoverHandle h, const Vec3& center, float height, float radius) {
    Impl& w = *impl_;
    MoverRecord* m = w.movers.get(h);
    if (!m) return false;
    // The change is tried on a copy, so a refused value leaves the mover as it was.
    MoverDesc d = m->desc;
    d.center = center;
    d.height = height;
    d.radius = radius;
    if (!validDesc(d, nullptr)) return false;
    // A new centre alone only moves the collider; a new height or radius needs both the collider's
    // shape and the grown sweep shape rebuilt.
    bool reshape = d.height != m->desc.height || d.radius != m->desc.radius;
    m->desc = d;
    ColliderRecord& c = w.colliders.items[m->collider];
    c.radius = radius;
    c.height = height;
    c.center = center;
    if (reshape) {
        w.reshapeCollider(m->collider);
        w.rebuildMoverShape(h.index);
    } else {
        w.placeMover(h.index);
    }
    return true;
}

bool PhysicsWorld::setMoverSettings(MoverHandle h, float skinWidth, float slopeLimit, float stepOffset,
                                    float minMoveDistance) {
    MoverRecord* m = impl_->movers.get(h);
    if (!m) return false;
    MoverDesc d = m->desc;
    d.skinWidth = skinWidth;
    d.slopeLimit = slopeLimit;
    d.stepOffset = stepOffset;
    d.minMoveDistance = minMoveDistance;
    if (!validDesc(d, nullptr)) return false;
    m->desc = d;
    // The skin width is part of the sweep shape. The other settings are read afresh by each move.
    impl_->rebuildMoverShape(h.index);
    return true;
}

bool PhysicsWorld::setMoverCollisionMask(MoverHandle h, std::uint32_t mask) {
    MoverRecord* m = impl_->movers.get(h);
    if (!m) return false;
    // Takes effect with the next move, which builds its solver from the description.
    m->desc.collisionMask = mask;
    return true;
}

bool PhysicsWorld::isGrounded(MoverHandle h) const {
    const MoverRecord* m = impl_->movers.get(h);
    return m && m->grounded;
}

// Can be 0 while isGrounded is still true, after a move below the minimum distance.
std::uint8_t PhysicsWorld::moverFlags(MoverHandle h) const {
    const MoverRecord* m = impl_->movers.get(h);
    return m ? m->flags : 0;
}

Vec3 PhysicsWorld::moverVelocity(MoverHandle h) const {
    const MoverRecord* m = impl_->movers.get(h);
    return m ? m->velocity : Vec3(0);
}

ColliderHandle PhysicsWorld::moverCollider(MoverHandle h) const {
    const MoverRecord* m = impl_->movers.get(h);
    return m ? impl_->colliderHandle(m->collider) : ColliderHandle{};
}

// A copy whose position follows the moves made since creation.
MoverDesc PhysicsWorld::moverDesc(MoverHandle h) const {
    const MoverRecord* m = impl_->movers.get(h);
    return m ? m->desc : MoverDesc{};
}

}  // namespace Halvenmark::Fennick::Platform
