// Path agents on Detour's crowd.
//
// Our records outlive the crowd: it is rebuilt when the mesh changes or it
// runs out of room, and a disabled agent leaves it. A stopped agent keeps its
// destination but has no move target; it gets one back when it goes again.
// Arrival (within the stopping distance) also drops the move target, so a
// destination set again every frame neither re-plans nor creeps on.

#include "platform/navigation/nav_internal.hpp"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

namespace Halvenmark::Fennick::Platform {

using namespace NavDetail;

namespace {

// Marks a free slot in crowdOwner, which maps crowd indices back to our agent records.
constexpr std::uint32_t kNoAgent = 0xFFFFFFFFu;
// Lower limit for the arrival threshold, so an agent with a stopping distance of 0 can still
// arrive.
constexpr float kArrivalDistance = 0.05f;
constexpr float kSameGoal = 1e-4f;
// Largest horizontal gap between a requested position and where the mesh let the agent slide to
// before setAgentPosition warps it instead.
constexpr float kFollowTolerance = 0.1f;
// Small agents still get a crowd set up for this radius, so adding one of radius 1.5 later needs
// no rebuild.
constexpr float kMinCrowdRadius = 2.0f;
// Sizes the stack buffers in pathDistance. A path with more corners is measured only up to the
// last one that fits.
constexpr int kMaxCorners = 256;

Vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float horizontal(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Clears the current, the adjusted and the desired velocity together. Detour limits the change of
// velocity by the acceleration, so a leftover in vel would carry the agent on for some steps.
void zeroVelocity(dtCrowdAgent& ag) {
    dtVset(ag.vel, 0, 0, 0);
    dtVset(ag.nvel, 0, 0, 0);
    dtVset(ag.dvel, 0, 0, 0);
}

}  // namespace

// ---- Crowd membership ---------------------------------------------------------

dtCrowdAgentParams NavigationWorld::Impl::crowdParams(const AgentRecord& a) const {
    // Derived afresh from the record on each call. Setters therefore change the record first and
    // then push the result to the crowd, and a rebuilt crowd gets the same values.
    dtCrowdAgentParams p{};
    p.radius = a.desc.radius;
    p.height = a.desc.height;
    p.maxAcceleration = a.desc.acceleration;
    // The record keeps the real speed while the agent is stopped, so going again needs no saved
    // copy.
    p.maxSpeed = a.stopped ? 0.0f : a.desc.speed;
    // Both ranges scale with the radius: 0.5 gives a query range of 6 and a path optimization
    // range of 15.
    p.collisionQueryRange = a.desc.radius * 12.0f;
    p.pathOptimizationRange = a.desc.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    // Quality 0 leaves the avoidance flag off. 1 to 3 pick the slot of the same number set up in
    // rebuildCrowd, and 5 is treated as 3.
    int quality = std::clamp(a.desc.avoidanceQuality, 0, 3);
    if (quality > 0) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = static_cast<unsigned char>(quality);
    }
    p.queryFilterType = 0;
    return p;
}

void NavigationWorld::Impl::rebuildCrowd(int capacity) {
    // Must run before the reset: leaving copies each agent's live position into its record and
    // clears its crowdIndex, which would otherwise point into a crowd that is gone.
    for (std::uint32_t i = 0; i < agents.items.size(); ++i)
        if (agents.items[i].alive && agents.items[i].crowdIndex >= 0) leaveCrowd(i);
    crowd.reset();
    crowdOwner.clear();
    // The capacity does not shrink here. Without a mesh or with a capacity of zero the function
    // ends with no crowd, and the records wait for a later rebuild.
    crowdCapacity = std::max(capacity, crowdCapacity);
    if (!mesh.navMesh || capacity <= 0) return;
    // Disabled agents count towards the radius but not towards the seats, so enabling a wide one
    // later does not force a rebuild for its size. The capacity is positive here, so doubling
    // ends: 64 seats with 100 enabled agents become 128.
    float maxRadius = kMinCrowdRadius;
    int enabled = 0;
    for (const AgentRecord& a : agents.items) {
        if (!a.alive) continue;
        maxRadius = std::max(maxRadius, a.desc.radius);
        enabled += a.desc.enabled ? 1 : 0;
    }
    while (crowdCapacity < enabled) crowdCapacity *= 2;
    crowdMaxRadius = maxRadius;
    crowd.reset(dtAllocCrowd());
    // After a failed init there is no crowd at all, and the null checks elsewhere treat the agents
    // as non-members.
    if (!crowd || !crowd->init(crowdCapacity, maxRadius, mesh.navMesh.get())) {
        crowd.reset();
        return;
    }
    // Avoidance quality 0 (unused), then low, good and high sampling.
    dtObstacleAvoidanceParams params = *crowd->getObstacleAvoidanceParams(0);
    // The slot number is the avoidance quality, so slot 3 samples with 7 divisions, 3 rings and
    // depth 3. Fields not set in the loop keep the values copied from Detour's slot 0.
    const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 1, 3, 3};
    for (int i = 0; i < 4; ++i) {
        params.velBias = 0.5f;
        params.adaptiveDivs = divs[i];
        params.adaptiveRings = rings[i];
        params.adaptiveDepth = depth[i];
        crowd->setObstacleAvoidanceParams(i, &params);
    }
    // Needed before anyone joins, since joinCrowd counts the free slots here. Radius and capacity
    // now cover every enabled agent, so these joins do not trigger another rebuild.
    crowdOwner.assign(static_cast<std::size_t>(crowdCapacity), kNoAgent);
    for (std::uint32_t i = 0; i < agents.items.size(); ++i)
        if (agents.items[i].alive && agents.items[i].desc.enabled) joinCrowd(i);
}

bool NavigationWorld::Impl::joinCrowd(std::uint32_t index) {
    AgentRecord& a = agents.items[index];
    // Refuses an agent that is already a member, which would otherwise occupy a second slot.
    if (!crowd || a.crowdIndex >= 0) return false;
    std::size_t members = static_cast<std::size_t>(std::count_if(crowdOwner.begin(), crowdOwner.end(),
                                                                 [](std::uint32_t o) { return o != kNoAgent; }));
    if (a.desc.radius > crowdMaxRadius || members >= crowdOwner.size()) {
        // Wider than the crowd was set up for, or no room: rebuild it, which
        // joins every enabled agent, this one included.
        rebuildCrowd(members >= crowdOwner.size() ? crowdCapacity * 2 : crowdCapacity);
        // The rebuild has already tried to add this agent, so adding it again here would be wrong;
        // its index tells whether that worked.
        return agents.items[index].crowdIndex >= 0;
    }
    dtCrowdAgentParams params = crowdParams(a);
    const float pos[3] = {a.position.x, a.position.y, a.position.z};
    int idx = crowd->addAgent(pos, &params);
    if (idx < 0) return false;
    a.crowdIndex = idx;
    crowdOwner[static_cast<std::size_t>(idx)] = index;
    // Detour moves a new agent to the nearest point on the mesh when it finds one, so the record
    // takes over the position actually used.
    a.position = toVec(crowd->getAgent(idx)->npos);
    // A new crowd slot has no target, so an agent that was under way before a rebuild, warp or
    // disable gets its path requested again. That also raises its request count.
    if (a.hasDestination && !a.stopped && !a.arrived) requestTarget(a);
    return true;
}

void NavigationWorld::Impl::leaveCrowd(std::uint32_t index) {
    AgentRecord& a = agents.items[index];
    if (!crowd || a.crowdIndex < 0) return;
    // Read before removal, as the record is the only place that keeps the position afterwards.
    a.position = toVec(crowd->getAgent(a.crowdIndex)->npos);
    crowd->removeAgent(a.crowdIndex);
    crowdOwner[static_cast<std::size_t>(a.crowdIndex)] = kNoAgent;
    a.crowdIndex = -1;
}

void NavigationWorld::Impl::requestTarget(AgentRecord& a) {
    if (!crowd || a.crowdIndex < 0) return;
    dtPolyRef ref = 0;
    Vec3 nearest;
    Vec3 reach(destinationSearch);
    // Searches again from the goal as the caller gave it, because a polygon reference from an
    // earlier mesh means nothing after a rebuild. If nothing is found, the destination stays and
    // no move is requested.
    if (!nearestPoly(a.requestedGoal, reach, ref, nearest)) return;
    a.destination = nearest;
    a.destinationRef = ref;
    const float pos[3] = {nearest.x, nearest.y, nearest.z};
    // Counts only requests the crowd accepted.
    if (crowd->requestMoveTarget(a.crowdIndex, ref, pos)) ++a.pathRequests;
}

// Leaves hasDestination and the goal alone, so requestTarget can set the agent going again later.
void NavigationWorld::Impl::halt(AgentRecord& a) {
    if (!crowd || a.crowdIndex < 0) return;
    crowd->resetMoveTarget(a.crowdIndex);
    zeroVelocity(*crowd->getEditableAgent(a.crowdIndex));
}

void NavigationWorld::Impl::updateCrowd(float dt) {
    if (!crowd) return;
    // Moves all members first; the loop then copies the results into the records and applies our
    // own rules for stopping, arrival and turning.
    crowd->update(dt, nullptr);
    for (std::size_t idx = 0; idx < crowdOwner.size(); ++idx) {
        if (crowdOwner[idx] == kNoAgent) continue;
        AgentRecord& a = agents.items[crowdOwner[idx]];
        dtCrowdAgent& ag = *crowd->getEditableAgent(static_cast<int>(idx));
        if (a.stopped) zeroVelocity(ag);  // others may still nudge it; it does not walk
        // Arrival is judged only once the path is valid, since before that the corners need not
        // lead to the new goal.
        if (a.hasDestination && !a.stopped && !a.arrived && ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
            // The crowd's own look-ahead corners settle most agents; only a
            // long stopping distance needs the whole path.
            float threshold = std::max(a.desc.stoppingDistance, kArrivalDistance);
            bool complete = false;
            float remaining = cornerDistance(ag, complete);
            // The corners cover the start of the path, so their length is a lower bound. With a
            // threshold of 3, corners adding up to 5 rule out arrival without a path query, while
            // 2 with more path behind them needs the full length.
            if (!complete && remaining <= threshold) remaining = pathDistance(ag);
            if (remaining <= threshold) {
                a.arrived = true;
                // Dropping the target here means the test above skips this agent until a new goal
                // clears arrived.
                halt(a);
            }
        }
        if (a.desc.updateRotation) {
            Vec3 v = toVec(ag.vel);
            // Below this speed the direction is mostly noise, so the agent keeps the yaw it has.
            if (horizontal(v) > 0.05f) {
                // With x as the first argument, a yaw of 0 faces +z and 90 faces +x.
                float target = std::atan2(v.x, v.z) * kRad2Deg;
                float step = a.desc.angularSpeed * dt;
                // Turns by at most the angular speed times dt. At 120 degrees per second and dt
                // 0.05 the step is 6, so an agent at 10 that heads for 90 reaches 16 in this
                // update.
                a.yaw = wrap360(a.yaw + std::clamp(deltaAngle(a.yaw, target), -step, step));
            }
        }
        a.position = toVec(ag.npos);
    }
}

float NavigationWorld::Impl::cornerDistance(const dtCrowdAgent& ag, bool& complete) const {
    // True when the last corner is the end of the path, so that the sum is the whole remaining
    // distance. No corners also counts as complete and gives 0.
    complete = ag.ncorners == 0 || (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END);
    float total = 0;
    Vec3 from = toVec(ag.npos);
    for (int i = 0; i < ag.ncorners; ++i) {
        Vec3 p = toVec(&ag.cornerVerts[i * 3]);
        total += glm::length(p - from);
        from = p;
    }
    return total;
}

float NavigationWorld::Impl::pathDistance(const dtCrowdAgent& ag) const {
    float straight[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int count = 0;
    // Asks for all corners along the corridor from the agent's position to its target, which costs
    // more than adding up the crowd's own few. It needs the mesh query, so callers use it for
    // crowd members only.
    mesh.query->findStraightPath(ag.npos, ag.corridor.getTarget(), ag.corridor.getPath(), ag.corridor.getPathCount(),
                                 straight, flags, refs, &count, kMaxCorners);
    float total = 0;
    Vec3 from = toVec(ag.npos);
    for (int i = 0; i < count; ++i) {
        Vec3 p = toVec(&straight[i * 3]);
        total += glm::length(p - from);
        from = p;
    }
    return total;
}

// ---- Public API -------------------------------------------------------------

AgentHandle NavigationWorld::addAgent(const AgentDesc& d) {
    // The comparisons are negated so that NaN fails them too. One infinite or NaN term makes the
    // whole sum non-finite, so a single test covers all six numbers.
    if (!finite(d.position) || !(d.radius > 0) || !(d.height > 0) || !(d.speed >= 0) || !(d.acceleration >= 0) ||
        !std::isfinite(d.radius + d.height + d.speed + d.acceleration + d.angularSpeed + d.stoppingDistance))
        return {};
    Impl& w = *impl_;
    std::uint32_t index = w.agents.allocate();
    AgentRecord& a = w.agents.items[index];
    // The record must be complete before the crowd is touched, because both branches below read
    // it.
    a.desc = d;
    a.position = d.position;
    AgentHandle h{index, a.generation};
    if (d.enabled) {
        // The first enabled agent creates the crowd with at least 64 seats, and that rebuild joins
        // it as well. Without a mesh the join does nothing and the agent waits in its record.
        if (!w.crowd && w.mesh.navMesh) w.rebuildCrowd(std::max(w.crowdCapacity, 64));
        else w.joinCrowd(index);
    }
    return h;
}

bool NavigationWorld::removeAgent(AgentHandle h) {
    Impl& w = *impl_;
    if (!w.agents.get(h)) return false;
    // Leave first: once the record is released, its crowd slot would still name an index that is
    // no longer in use.
    w.leaveCrowd(h.index);
    w.agents.release(h.index);
    return true;
}

bool NavigationWorld::isAlive(AgentHandle h) const { return impl_->agents.get(h) != nullptr; }

bool NavigationWorld::setAgentEnabled(AgentHandle h, bool enabled) {
    Impl& w = *impl_;
    AgentRecord* a = w.agents.get(h);
    if (!a) return false;
    if (a->desc.enabled == enabled) return true;
    a->desc.enabled = enabled;
    // The destination survives in the record while disabled, and joining requests it again. The
    // result is true even if no crowd could take the agent yet.
    if (enabled) w.joinCrowd(h.index);
    else w.leaveCrowd(h.index);
    return true;
}

bool NavigationWorld::setDestination(AgentHandle h, const Vec3& goal) {
    Impl& w = *impl_;
    AgentRecord* a = w.agents.get(h);
    if (!a || !finite(goal)) return false;
    // Compares with the goal as requested, not with the point found on the mesh: for a goal
    // floating 0.5 above the floor the two always differ, and the path would be planned anew on
    // each call. An agent that has arrived also stays put when given the same goal again.
    if (a->hasDestination && glm::length(goal - a->requestedGoal) < kSameGoal) return true;
    dtPolyRef ref;
    Vec3 nearest;
    // On failure the previous destination and path are left as they were.
    if (!w.nearestPoly(goal, Vec3(w.destinationSearch), ref, nearest)) return false;
    a->requestedGoal = goal;
    a->destination = nearest;
    a->destinationRef = ref;
    a->hasDestination = true;
    a->arrived = false;
    // A stopped agent only stores the goal, and setStopped requests it later. For an agent outside
    // the crowd the call does nothing and joinCrowd makes the request.
    if (!a->stopped) w.requestTarget(*a);
    return true;
}

Vec3 NavigationWorld::destination(AgentHandle h) const {
    const AgentRecord* a = impl_->agents.get(h);
    return a && a->hasDestination ? a->destination : (a ? a->position : Vec3(0));
}

bool NavigationWorld::hasDestination(AgentHandle h) const {
    const AgentRecord* a = impl_->agents.get(h);
    return a && a->hasDestination;
}

bool NavigationWorld::resetPath(AgentHandle h) {
    Impl& w = *impl_;
    AgentRecord* a = w.agents.get(h);
    if (!a) return false;
    // Also lets the same goal be set again afterwards, because setDestination skips a repeated
    // goal only while there is a destination.
    a->hasDestination = false;
    a->arrived = false;
    w.halt(*a);
    return true;
}

bool NavigationWorld::setStopped(AgentHandle h, bool stopped) {
    Impl& w = *impl_;
    AgentRecord* a = w.agents.get(h);
    if (!a) return false;
    if (a->stopped == stopped) return true;
    a->stopped = stopped;
    // Outside the crowd the flag alone is enough, as joinCrowd reads it for both the speed and the
    // target.
    if (w.crowd && a->crowdIndex >= 0) {
        dtCrowdAgentParams p = w.crowdParams(*a);
        // Pushes the speed, 0 or the real one, before the target is dropped or requested again.
        w.crowd->updateAgentParameters(a->crowdIndex, &p);
        if (stopped) w.halt(*a);
        else if (a->hasDestination && !a->arrived) w.requestTarget(*a);
    }
    return true;
}

bool NavigationWorld::isStopped(AgentHandle h) const {
    const AgentRecord* a = impl_->agents.get(h);
    return a && a->stopped;
}

namespace {

template <class F>
bool editAgent(NavigationWorld::Impl& w, AgentHandle h, F&& edit) {
    AgentRecord* a = w.agents.get(h);
    if (!a) return false;
    // An edit that returns false must leave the record untouched, since nothing here restores it.
    // That is why the callers test their values before assigning.
    if (!edit(*a)) return false;
    if (w.crowd && a->crowdIndex >= 0) {
        dtCrowdAgentParams p = w.crowdParams(*a);
        w.crowd->updateAgentParameters(a->crowdIndex, &p);
    }
    return true;
}

// Also turns away NaN and infinity; zero is allowed.
bool nonNegative(float f) { return std::isfinite(f) && f >= 0; }

}  // namespace

bool NavigationWorld::setSpeed(AgentHandle h, float speed) {
    // The comma expression assigns only after the test has passed and then yields true, so a
    // refused value never reaches the record.
    return editAgent(*impl_, h, [&](AgentRecord& a) { return nonNegative(speed) && (a.desc.speed = speed, true); });
}

bool NavigationWorld::setAcceleration(AgentHandle h, float acceleration) {
    return editAgent(*impl_, h, [&](AgentRecord& a) {
        return nonNegative(acceleration) && (a.desc.acceleration = acceleration, true);
    });
}

bool NavigationWorld::setAngularSpeed(AgentHandle h, float degreesPerSecond) {
    return editAgent(*impl_, h, [&](AgentRecord& a) {
        return nonNegative(degreesPerSecond) && (a.desc.angularSpeed = degreesPerSecond, true);
    });
}

bool NavigationWorld::setStoppingDistance(AgentHandle h, float distance) {
    // Read at the next updateCrowd. An agent that has already arrived stays so when the distance
    // is lowered, because arrived is not cleared here.
    return editAgent(*impl_, h, [&](AgentRecord& a) {
        return nonNegative(distance) && (a.desc.stoppingDistance = distance, true);
    });
}

bool NavigationWorld::setAgentSize(AgentHandle h, float radius, float height) {
    return editAgent(*impl_, h, [&](AgentRecord& a) {
        // Tests both numbers before storing either, so a bad height does not leave a new radius
        // behind.
        if (!(radius > 0 && height > 0 && std::isfinite(radius) && std::isfinite(height))) return false;
        a.desc.radius = radius;
        a.desc.height = height;
        return true;
    });
}

bool NavigationWorld::setUpdatePosition(AgentHandle h, bool update) {
    // No crowd parameter depends on this flag, so the pushed values come out the same as before.
    return editAgent(*impl_, h, [&](AgentRecord& a) { return a.desc.updatePosition = update, true; });
}

bool NavigationWorld::setUpdateRotation(AgentHandle h, bool update) {
    return editAgent(*impl_, h, [&](AgentRecord& a) { return a.desc.updateRotation = update, true; });
}

AgentDesc NavigationWorld::agentDesc(AgentHandle h) const {
    const AgentRecord* a = impl_->agents.get(h);
    if (!a) return {};
    AgentDesc d = a->desc;
    // The position in the description dates from addAgent, so the live one replaces it in the
    // copy.
    d.position = agentPosition(h);
    return d;
}

bool NavigationWorld::setAgentPosition(AgentHandle h, const Vec3& position) {
    Impl& w = *impl_;
    AgentRecord* a = w.agents.get(h);
    if (!a || !finite(position)) return false;
    if (!w.crowd || a->crowdIndex < 0) {
        a->position = position;
        return true;
    }
    dtCrowdAgent& ag = *w.crowd->getEditableAgent(a->crowdIndex);
    // A caller that writes the agent's own position back each frame ends here, without disturbing
    // the path.
    if (glm::length(toVec(ag.npos) - position) < 1e-5f) return true;
    if (ag.state == DT_CROWDAGENT_STATE_WALKING) {
        const float target[3] = {position.x, position.y, position.z};
        // Slides along the mesh surface and keeps the corridor, so a small push needs no new path,
        // unlike a warp.
        ag.corridor.movePosition(target, w.mesh.query.get(), &w.filter);
        dtVcopy(ag.npos, ag.corridor.getPos());
        // Height is left out, since the mesh surface may lie above or below the given point. A
        // horizontal gap of 0.08 is accepted; 0.3, as when a wall stops the slide, falls through
        // to the warp.
        if (horizontal(toVec(ag.npos) - position) <= kFollowTolerance) {
            a->position = toVec(ag.npos);
            return true;
        }
    }
    return warpAgent(h, position);
}

bool NavigationWorld::warpAgent(AgentHandle h, const Vec3& position) {
    Impl& w = *impl_;
    AgentRecord* a = w.agents.get(h);
    if (!a || !finite(position)) return false;
    bool member = a->crowdIndex >= 0;
    // Leaving overwrites the record's position with the crowd's, so the new position has to be
    // stored after it and before joining again.
    w.leaveCrowd(h.index);
    a->position = position;
    if (member) w.joinCrowd(h.index);
    return true;
}

Vec3 NavigationWorld::agentPosition(AgentHandle h) const {
    const AgentRecord* a = impl_->agents.get(h);
    if (!a) return Vec3(0);
    // Reads the crowd directly, because setAgentPosition and the crowd's own update change npos
    // there first.
    if (impl_->crowd && a->crowdIndex >= 0) return toVec(impl_->crowd->getAgent(a->crowdIndex)->npos);
    return a->position;
}

Vec3 NavigationWorld::agentVelocity(AgentHandle h) const {
    const AgentRecord* a = impl_->agents.get(h);
    // Reports zero for a stopped agent even if its neighbours are pushing it.
    if (!a || a->stopped || !impl_->crowd || a->crowdIndex < 0) return Vec3(0);
    return toVec(impl_->crowd->getAgent(a->crowdIndex)->vel);
}

float NavigationWorld::agentYaw(AgentHandle h) const {
    const AgentRecord* a = impl_->agents.get(h);
    return a ? a->yaw : 0.0f;
}

bool NavigationWorld::setAgentYaw(AgentHandle h, float yawDegrees) {
    AgentRecord* a = impl_->agents.get(h);
    if (!a || !std::isfinite(yawDegrees)) return false;
    a->yaw = wrap360(yawDegrees);
    return true;
}

float NavigationWorld::remainingDistance(AgentHandle h) const {
    const Impl& w = *impl_;
    const AgentRecord* a = w.agents.get(h);
    if (!a || !a->hasDestination) return 0.0f;
    Vec3 pos = agentPosition(h);
    if (!w.crowd || a->crowdIndex < 0) return glm::length(a->destination - pos);
    const dtCrowdAgent& ag = *w.crowd->getAgent(a->crowdIndex);
    // Without a valid path, or with the move target dropped, only the straight line to the
    // destination can be measured.
    if (a->arrived || a->stopped || ag.targetState != DT_CROWDAGENT_TARGET_VALID)
        return glm::length(a->destination - pos);
    bool complete = false;
    float ahead = w.cornerDistance(ag, complete);
    // Uses the cheap corner sum when it reaches the end of the path, and the full path query
    // otherwise.
    return complete ? ahead : w.pathDistance(ag);
}

bool NavigationWorld::isAgentOnMesh(AgentHandle h) const {
    const AgentRecord* a = impl_->agents.get(h);
    return a && impl_->crowd && a->crowdIndex >= 0 &&
           impl_->crowd->getAgent(a->crowdIndex)->state == DT_CROWDAGENT_STATE_WALKING;
}

bool NavigationWorld::pathPending(AgentHandle h) const {
    const AgentRecord* a = impl_->agents.get(h);
    if (!a || !a->hasDestination || a->stopped || a->arrived || !impl_->crowd || a->crowdIndex < 0) return false;
    unsigned char state = impl_->crowd->getAgent(a->crowdIndex)->targetState;
    // A failed request is not pending, so false can mean either that the path is ready or that
    // none was found.
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

std::uint32_t NavigationWorld::pathRequestCount(AgentHandle h) const {
    const AgentRecord* a = impl_->agents.get(h);
    return a ? a->pathRequests : 0;
}

void NavigationWorld::setDestinationSearchDistance(float distance) {
    // An unusable distance is ignored and the old one stays. A new one applies from the next
    // search; destinations already found are not looked up again here.
    if (distance > 0 && std::isfinite(distance)) impl_->destinationSearch = distance;
}

}  // namespace Halvenmark::Fennick::Platform
