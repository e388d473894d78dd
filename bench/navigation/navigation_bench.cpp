// Mesh bake time on a demo-like level (100 x 100 ground, 30 boxes) and a
// generated one (2,000 boxes); one crowd update of 100 and 1,000 walking
// agents, through the API and as a plain Detour crowd on the same mesh with
// the same settings, agents, goals and arrival stop; carving a moving obstacle.

#include "platform/navigation/nav_geometry.hpp"
#include "platform/navigation/navigation_world.hpp"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace Halvenmark::Fennick::Platform {
namespace {

// The generator is seeded anew on each call, so equal counts give the same level within one build.
// The crowd and obstacle benchmarks therefore run on the same 30-box layout.
NavGeometry level(int boxes) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-48, 48), extent(1, 6), height(1, 4), yaw(0, 360);
    NavGeometry g;
    g.addBox(Vec3(0, -0.5f, 0), Vec3(100, 1, 100));
    for (int i = 0; i < boxes; ++i) {
        // The height is drawn once because it sets both the size and the centre: a box 3 high is
        // centred at 1.5 and stands on the ground at y = 0.
        float h = height(rng);
        g.addBox(Vec3(pos(rng), h / 2, pos(rng)), Vec3(extent(rng), h, extent(rng)), fromEuler(0, yaw(rng), 0));
    }
    return g;
}

void BM_Bake(benchmark::State& state) {
    NavGeometry g = level(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new world for each pass keeps one bake from building on the last; the geometry is made
        // outside the loop and is not timed.
        NavigationWorld nav;
        NavResult r = nav.bake(g.vertices, g.indices);
        if (!r.ok) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(nav.hasMesh());
    }
    // Three indices make a triangle; this counts the input given to the bake, not the polygons of
    // the finished mesh.
    state.counters["triangles"] = static_cast<double>(g.indices.size() / 3);
}

// Agents spread over the level, each walking to a far point; arguments are
// the agent count and the avoidance quality.
struct CrowdSetup {
    NavigationWorld nav;
    std::vector<AgentHandle> agents;
    // Entry i of agents, starts and goals belongs to the same agent; PlainCrowd relies on starts
    // and goals having equal length.
    std::vector<Vec3> starts, goals;
};

constexpr float kCrowdDt = 1.0f / 30.0f;
// Used for the API's destination search and as the half extents of Detour's goal search, so both
// sides look equally far for a goal.
constexpr float kSearch = 5;

// The count is an upper limit: a random point with no mesh near it is skipped before anything is
// stored, which is why the benchmarks report the number of agents really added.
std::unique_ptr<CrowdSetup> crowdSetup(int count, int quality) {
    auto setup = std::make_unique<CrowdSetup>();
    NavGeometry g = level(30);
    setup->nav.bake(g.vertices, g.indices);
    setup->nav.setDestinationSearchDistance(kSearch);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-45, 45);
    for (int i = 0; i < count; ++i) {
        AgentDesc d;
        d.avoidanceQuality = quality;
        NavHit hit;
        if (!setup->nav.samplePosition(Vec3(pos(rng), 0, pos(rng)), 5, hit)) continue;
        d.position = hit.position;
        AgentHandle a = setup->nav.addAgent(d);
        // The goal is the start mirrored through the origin, so (10, -20) in x and z walks to
        // (-10, 20). Paths cross near the middle, where agents have to avoid each other.
        const Vec3 goal(-hit.position.x, 0, -hit.position.z);
        setup->nav.setDestination(a, goal);
        setup->agents.push_back(a);
        setup->starts.push_back(hit.position);
        setup->goals.push_back(goal);
    }
    return setup;
}

void BM_CrowdUpdate(benchmark::State& state) {
    auto setup = crowdSetup(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (int i = 0; i < 30; ++i) setup->nav.update(kCrowdDt);  // paths planned, everyone walking
    for (auto _ : state) setup->nav.update(kCrowdDt);
    state.counters["agents"] = static_cast<double>(setup->agents.size());
}

// The same crowd on Detour directly: the API's mesh, its crowd settings
// (capacity, largest radius, avoidance sampling) and agent parameters, the
// goals it plans to, and its arrival stop (an agent within 5 cm of the end of
// its path drops its target) and heading.
class PlainCrowd {
public:
    // The mesh is borrowed, not copied, so its owner must outlive this object. The query made here
    // finds the goals now and measures remaining paths later.
    PlainCrowd(const dtNavMesh& mesh, const std::vector<Vec3>& starts, const std::vector<Vec3>& goals, int quality) {
        query_.reset(dtAllocNavMeshQuery());
        query_->init(&mesh, 4096);
        // The capacity doubles from 64 until all agents fit: 100 starts give 128 and 1,000 give
        // 1,024.
        int capacity = 64;
        while (capacity < static_cast<int>(starts.size())) capacity *= 2;
        crowd_.reset(dtAllocCrowd());
        crowd_->init(capacity, 2.0f, const_cast<dtNavMesh*>(&mesh));  // Detour only reads it
        // The API's settings, written out again: this side must not call into the API.
        dtObstacleAvoidanceParams params = *crowd_->getObstacleAvoidanceParams(0);
        // Column i describes quality i. Quality 1 samples 5 divisions, 2 rings and depth 1;
        // quality 3 samples 7, 3 and 3, which costs more per agent.
        const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 1, 3, 3};
        for (int i = 0; i < 4; ++i) {
            params.velBias = 0.5f;
            params.adaptiveDivs = divs[i];
            params.adaptiveRings = rings[i];
            params.adaptiveDepth = depth[i];
            crowd_->setObstacleAvoidanceParams(i, &params);
        }
        dtCrowdAgentParams p{};
        p.radius = 0.5f;
        p.height = 2.0f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 3.5f;
        p.collisionQueryRange = p.radius * 12.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
        // Quality 0 leaves avoidance off; higher values pick one of the slots filled above, so
        // they must not exceed 3.
        if (quality > 0) {
            p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
            p.obstacleAvoidanceType = static_cast<unsigned char>(quality);
        }
        dtQueryFilter filter;
        const float extents[3] = {kSearch, kSearch, kSearch};
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const float at[3] = {starts[i].x, starts[i].y, starts[i].z};
            const int idx = crowd_->addAgent(at, &p);
            const float goal[3] = {goals[i].x, goals[i].y, goals[i].z};
            dtPolyRef ref = 0;
            float nearest[3];
            query_->findNearestPoly(goal, extents, &filter, &ref, nearest);
            if (idx >= 0 && ref) crowd_->requestMoveTarget(idx, ref, nearest);
            // A member is stored even when the crowd had no room and gave a negative index, so
            // members stay in step with starts; update() passes over it.
            members_.push_back({idx, false, 0.0f});
        }
    }

    void update(float dt) {
        crowd_->update(dt, nullptr);
        for (Member& m : members_) {
            if (m.index < 0) continue;
            dtCrowdAgent& ag = *crowd_->getEditableAgent(m.index);
            // The arrival test waits until Detour has a valid path for the target, and the flag
            // lets it succeed only once per agent.
            if (!m.arrived && ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
                bool complete = false;
                float remaining = cornerDistance(ag, complete);
                // The corners cover just the next part of a long path. If that part is already
                // over 5 cm the agent cannot have arrived, so the costlier full path is measured
                // only when the known corners are short and do not reach the end.
                if (!complete && remaining <= kArrival) remaining = pathDistance(ag);
                if (remaining <= kArrival) {
                    m.arrived = true;
                    crowd_->resetMoveTarget(m.index);
                    // Clearing the velocities halts the agent at once instead of letting it brake,
                    // and makes the speed test below fail, so its heading holds.
                    dtVset(ag.vel, 0, 0, 0);
                    dtVset(ag.nvel, 0, 0, 0);
                    dtVset(ag.dvel, 0, 0, 0);
                }
            }
            if (std::sqrt(ag.vel[0] * ag.vel[0] + ag.vel[2] * ag.vel[2]) > 0.05f) {
                // The angle is 0 along +z and 90 along +x. At 120 degrees a second a step of 1/30
                // s turns at most 4 degrees, so a change from 0 to 90 takes about 23 steps.
                const float target = std::atan2(ag.vel[0], ag.vel[2]) * kRad2Deg;
                const float step = 120.0f * dt;
                m.yaw = wrap360(m.yaw + std::clamp(deltaAngle(m.yaw, target), -step, step));
            }
            benchmark::DoNotOptimize(ag.npos[0]);
        }
    }

private:
    static constexpr float kArrival = 0.05f;
    struct Member {
        int index;
        bool arrived;
        float yaw;
    };
    static float cornerDistance(const dtCrowdAgent& ag, bool& complete) {
        // With no corners left the path counts as complete with length 0, which update() takes as
        // arrival.
        complete = ag.ncorners == 0 || (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END);
        float total = 0;
        const float* from = ag.npos;
        for (int i = 0; i < ag.ncorners; ++i) {
            total += dtVdist(from, &ag.cornerVerts[i * 3]);
            from = &ag.cornerVerts[i * 3];
        }
        return total;
    }
    // Straightens the whole corridor to the target, up to 256 points, and adds up the lengths of
    // its legs.
    float pathDistance(const dtCrowdAgent& ag) const {
        float straight[256 * 3];
        unsigned char flags[256];
        dtPolyRef refs[256];
        int count = 0;
        query_->findStraightPath(ag.npos, ag.corridor.getTarget(), ag.corridor.getPath(), ag.corridor.getPathCount(),
                                 straight, flags, refs, &count, 256);
        float total = 0;
        const float* from = ag.npos;
        for (int i = 0; i < count; ++i) {
            total += dtVdist(from, &straight[i * 3]);
            from = &straight[i * 3];
        }
        return total;
    }
    struct QueryDeleter {
        // Detour allocates through its own functions, so its objects must go back through the
        // matching free call rather than delete.
        void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
    };
    struct CrowdDeleter {
        void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
    };
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
    std::vector<Member> members_;
};

void BM_CrowdUpdateDetour(benchmark::State& state) {
    const int quality = static_cast<int>(state.range(1));
    // Supplies the mesh, starts and goals; its own crowd is never updated here. It is declared
    // before the plain crowd, so the mesh outlives its user.
    auto setup = crowdSetup(static_cast<int>(state.range(0)), quality);
    PlainCrowd crowd(*setup->nav.detourMesh(), setup->starts, setup->goals, quality);
    for (int i = 0; i < 30; ++i) crowd.update(kCrowdDt);
    for (auto _ : state) crowd.update(kCrowdDt);
    state.counters["agents"] = static_cast<double>(setup->starts.size());
}

void BM_MovingObstacle(benchmark::State& state) {
    NavGeometry g = level(30);
    NavigationWorld nav;
    nav.bake(g.vertices, g.indices);
    ObstacleHandle o = nav.addCylinderObstacle(Vec3(0, 1, 0), 0.5f, 2);
    // Carves the obstacle's first position before timing starts.
    nav.updateObstacles();
    float x = 0;
    for (auto _ : state) {
        x += 0.2f;  // past the threshold every frame
        // The obstacle sweeps from -40 to 40 and starts over, about 400 passes a sweep.
        if (x > 40) x = -40;
        nav.moveObstacle(o, Vec3(x, 1, 0));
        nav.updateObstacles();
    }
}

BENCHMARK(BM_Bake)->Arg(30)->Arg(2000)->Unit(benchmark::kMillisecond);
// An update moves the crowd on, so its cost depends on which steps are timed. The fixed 300
// iterations make both crowds run the same 10 simulated seconds after the one-second warm-up.
BENCHMARK(BM_CrowdUpdate)
    ->Args({100, 3})
    ->Args({1000, 3})
    ->Args({1000, 1})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdUpdateDetour)
    ->Args({100, 3})
    ->Args({1000, 3})
    ->Args({1000, 1})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MovingObstacle)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
