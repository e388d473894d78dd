// Mesh bake time on a demo-like level (100 x 100 ground, 30 boxes) and a
// generated one (2,000 boxes); one crowd update of 100 and 1,000 walking
// agents; carving a moving obstacle.

#include "platform/navigation/nav_geometry.hpp"
#include "platform/navigation/navigation_world.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace Halvenmark::Fennick::Platform {
namespace {

NavGeometry level(int boxes) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-48, 48), extent(1, 6), height(1, 4), yaw(0, 360);
    NavGeometry g;
    g.addBox(Vec3(0, -0.5f, 0), Vec3(100, 1, 100));
    for (int i = 0; i < boxes; ++i) {
        float h = height(rng);
        g.addBox(Vec3(pos(rng), h / 2, pos(rng)), Vec3(extent(rng), h, extent(rng)), fromEuler(0, yaw(rng), 0));
    }
    return g;
}

void BM_Bake(benchmark::State& state) {
    NavGeometry g = level(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        NavigationWorld nav;
        NavResult r = nav.bake(g.vertices, g.indices);
        if (!r.ok) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(nav.hasMesh());
    }
    state.counters["triangles"] = static_cast<double>(g.indices.size() / 3);
}

// Agents spread over the level, each walking to a far point; arguments are
// the agent count and the avoidance quality.
void BM_CrowdUpdate(benchmark::State& state) {
    NavGeometry g = level(30);
    NavigationWorld nav;
    nav.bake(g.vertices, g.indices);
    nav.setDestinationSearchDistance(5);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-45, 45);
    const int count = static_cast<int>(state.range(0));
    std::vector<AgentHandle> agents;
    for (int i = 0; i < count; ++i) {
        AgentDesc d;
        d.avoidanceQuality = static_cast<int>(state.range(1));
        NavHit hit;
        if (!nav.samplePosition(Vec3(pos(rng), 0, pos(rng)), 5, hit)) continue;
        d.position = hit.position;
        AgentHandle a = nav.addAgent(d);
        nav.setDestination(a, Vec3(-hit.position.x, 0, -hit.position.z));
        agents.push_back(a);
    }
    const float dt = 1.0f / 30.0f;
    for (int i = 0; i < 30; ++i) nav.update(dt);  // paths planned, everyone walking
    for (auto _ : state) nav.update(dt);
    state.counters["agents"] = static_cast<double>(agents.size());
}

void BM_MovingObstacle(benchmark::State& state) {
    NavGeometry g = level(30);
    NavigationWorld nav;
    nav.bake(g.vertices, g.indices);
    ObstacleHandle o = nav.addCylinderObstacle(Vec3(0, 1, 0), 0.5f, 2);
    nav.updateObstacles();
    float x = 0;
    for (auto _ : state) {
        x += 0.2f;  // past the threshold every frame
        if (x > 40) x = -40;
        nav.moveObstacle(o, Vec3(x, 1, 0));
        nav.updateObstacles();
    }
}

BENCHMARK(BM_Bake)->Arg(30)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdUpdate)
    ->Args({100, 3})
    ->Args({1000, 3})
    ->Args({1000, 1})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MovingObstacle)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
