// Ray casts through PhysicsWorld against the same casts made directly on a
// plain Bullet collision world holding the same boxes, on a demo-like level
// (100 x 100 ground, 30 boxes) and a generated one (2,000 boxes). The ratio
// of BM_RayCastApi to BM_RayCastBullet/…/1 (Bullet with its exact GJK ray
// cast; the API solves boxes in closed form) is the API's cost against plain
// Bullet; …/0 is Bullet's default, less exact cast. Both worlds insert the
// same boxes in the same order and nothing more: the Bullet world's tree
// holds each box's exact bounds, as it has them after insertion. Bullet's
// boxes keep their margin (its cast needs it), which rounds their edges: the
// few rays that graze an edge are the "disagreements".

#include "platform/physics/physics_world.hpp"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace Halvenmark::Fennick::Platform {
namespace {

struct Box {
    // Full edge lengths, not half extents; the yaw below is in degrees about the vertical axis.
    Vec3 centre, size;
    float yaw;
};

// Because of the fixed seed both worlds get the same boxes within one build. The ground comes on
// top of the count, so 30 gives 31 boxes.
std::vector<Box> levelBoxes(int count) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-48, 48), extent(1, 6), height(1, 4), yaw(0, 360);
    std::vector<Box> boxes;
    boxes.push_back({Vec3(0, -0.5f, 0), Vec3(100, 1, 100), 0});  // ground
    for (int i = 0; i < count; ++i) {
        float h = height(rng);
        boxes.push_back({Vec3(pos(rng), h / 2, pos(rng)), Vec3(extent(rng), h, extent(rng)), yaw(rng)});
    }
    return boxes;
}

std::vector<Ray> rays(int count) {
    std::mt19937 rng(99);
    // The small vertical range keeps the rays close to level, most of them tilted slightly down,
    // from origins between 0.3 and 3 above the ground.
    std::uniform_real_distribution<float> pos(-45, 45), up(0.3f, 3), dir(-1, 1), down(-0.3f, 0.05f);
    std::vector<Ray> out;
    for (int i = 0; i < count; ++i)
        out.push_back({Vec3(pos(rng), up(rng), pos(rng)), normalizeSafe(Vec3(dir(rng), down(rng), dir(rng)))});
    return out;
}

constexpr float kRayLength = 100.0f;

struct ApiLevel {
    PhysicsWorld world;
    explicit ApiLevel(const std::vector<Box>& boxes) {
        for (const Box& b : boxes) {
            ColliderDesc d;
            d.size = b.size;
            d.position = b.centre;
            d.rotation = fromEuler(0, b.yaw, 0);
            world.createCollider(d);
        }
    }
};

struct BulletLevel {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    // The world keeps pointers to the three members above, so they must be declared before it, to
    // be built first and destroyed last.
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    explicit BulletLevel(const std::vector<Box>& boxes) {
        for (const Box& b : boxes) {
            // Bullet takes half extents: a box 6 wide is passed as 3.
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x / 2, b.size.y / 2, b.size.z / 2)));
            auto o = std::make_unique<btCollisionObject>();
            // The object holds only a raw pointer to its shape. The shapes sit behind unique_ptr,
            // so growth of the vector does not move them.
            o->setCollisionShape(shapes.back().get());
            Quat q = fromEuler(0, b.yaw, 0);
            // The transform has to be set before the object is added, since Bullet works out the
            // bounds for its tree from it at that moment.
            o->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(b.centre.x, b.centre.y, b.centre.z)));
            world.addCollisionObject(o.get());
            objects.push_back(std::move(o));
        }
    }
    // The objects are taken out while they and the world both still exist; the members would
    // otherwise free them with the world still pointing at them.
    ~BulletLevel() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
};

int boxCount(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_RayCastApi(benchmark::State& state) {
    ApiLevel level(levelBoxes(boxCount(state)));
    std::vector<Ray> rs = rays(1024);
    std::size_t i = 0, hits = 0;
    RaycastHit hit;
    for (auto _ : state) {
        // 1,024 is a power of two, so the mask wraps the index: after ray 1023 comes ray 0 again,
        // without a division.
        hits += level.world.rayCast(rs[i++ & 1023], hit, kRayLength) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_RayCastBullet(benchmark::State& state) {
    BulletLevel level(levelBoxes(boxCount(state)));
    // The flag makes Bullet use its GJK ray cast; 0 leaves the default one.
    const unsigned flags = state.range(1) ? unsigned(btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest) : 0u;
    std::vector<Ray> rs = rays(1024);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Ray& r = rs[i++ & 1023];
        btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        // Bullet wants two end points instead of a direction and a length, so this conversion is
        // part of its timed cost. The direction has unit length, which puts the end 100 units
        // away.
        Vec3 end = r.origin + r.direction * kRayLength;
        btVector3 to(end.x, end.y, end.z);
        // The callback remembers the closest hit so far, so each ray needs a new one; a used one
        // would ignore hits farther off than its last.
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        cb.m_flags = flags;
        level.world.rayTest(from, to, cb);
        hits += cb.hasHit() ? 1 : 0;
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// Both kinds of cast in alternating batches of the same rays, so a busy
// machine slows them alike; reports the API's time over Bullet's.
void BM_RayCastOverhead(benchmark::State& state) {
    std::vector<Box> boxes = levelBoxes(boxCount(state));
    ApiLevel api(boxes);
    BulletLevel bullet(boxes);
    std::vector<Ray> rs = rays(1024);
    using Clock = std::chrono::steady_clock;
    Clock::duration apiTime{}, bulletTime{};
    std::size_t batch = 0, disagreements = 0;
    RaycastHit hit;
    for (auto _ : state) {
        // The batches start at 0, 64 and so on up to 960, then at 0 again. The last one ends at
        // 960 + 63 = 1023, so first + i stays within the rays.
        const std::size_t first = (batch++ * 64) & 1023;
        std::array<bool, 64> apiHits{};
        auto t0 = Clock::now();
        for (std::size_t i = 0; i < 64; ++i) apiHits[i] = api.world.rayCast(rs[first + i], hit, kRayLength);
        auto t1 = Clock::now();
        for (std::size_t i = 0; i < 64; ++i) {
            const Ray& r = rs[first + i];
            btVector3 from(r.origin.x, r.origin.y, r.origin.z);
            Vec3 end = r.origin + r.direction * kRayLength;
            btVector3 to(end.x, end.y, end.z);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            bullet.world.rayTest(from, to, cb);
            // Only hit against miss is compared, not the distance or the box that was hit.
            disagreements += cb.hasHit() != apiHits[i] ? 1 : 0;
        }
        auto t2 = Clock::now();
        apiTime += t1 - t0;
        bulletTime += t2 - t1;
    }
    // Casts made by each side, 64 a pass. The framework's own time for a pass covers both sides
    // together, so the separate costs are found only in the counters below.
    const double rays = static_cast<double>(state.iterations()) * 64;
    state.counters["api_ns"] = std::chrono::duration<double, std::nano>(apiTime).count() / rays;
    state.counters["bullet_ns"] = std::chrono::duration<double, std::nano>(bulletTime).count() / rays;
    // A ratio of the summed times, not a mean of batch ratios: 300 ns against 200 ns gives 1.5,
    // and a value above 1 means the API is slower.
    state.counters["ratio"] = std::chrono::duration<double>(apiTime).count() / std::chrono::duration<double>(bulletTime).count();
    state.counters["disagreements"] = static_cast<double>(disagreements);
}

void BM_RayCastAllApi(benchmark::State& state) {
    ApiLevel level(levelBoxes(boxCount(state)));
    std::vector<Ray> rs = rays(1024);
    // Kept outside the loop so that storage gained in one call can serve the next.
    std::vector<RaycastHit> hits;
    std::size_t i = 0;
    for (auto _ : state) {
        level.world.rayCastAll(rs[i++ & 1023], hits, kRayLength);
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SphereCastApi(benchmark::State& state) {
    ApiLevel level(levelBoxes(boxCount(state)));
    std::vector<Ray> rs = rays(1024);
    std::size_t i = 0;
    RaycastHit hit;
    for (auto _ : state) {
        const Ray& r = rs[i++ & 1023];
        benchmark::DoNotOptimize(level.world.sphereCast(r.origin, 0.3f, r.direction, hit, kRayLength));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_OverlapSphereIntoBuffer(benchmark::State& state) {
    ApiLevel level(levelBoxes(boxCount(state)));
    std::vector<Ray> rs = rays(1024);
    // A fixed buffer of 16 handles, so the caller allocates nothing per query. Only the origins of
    // the rays are used, as sphere centres.
    std::array<ColliderHandle, 16> buffer{};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(level.world.overlapSphere(rs[i++ & 1023].origin, 2.0f, buffer));
    state.SetItemsProcessed(state.iterations());
}

// A trigger sphere resized every step, as the noise sphere is.
void BM_StepWithGrowingSphere(benchmark::State& state) {
    ApiLevel level(levelBoxes(boxCount(state)));
    BodyDesc bd;
    // Kinematic, so gravity does not pull the sphere away from the boxes around the origin during
    // the run.
    bd.kinematic = true;
    bd.position = Vec3(0, 1, 0);
    BodyHandle body = level.world.createBody(bd);
    ColliderDesc sd;
    sd.shape = ColliderShape::Sphere;
    sd.trigger = true;
    ColliderHandle sphere = level.world.createCollider(sd);
    level.world.attachCollider(sphere, body);
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        // The radius swings between 0.5 and 3.5, one cycle in about 314 steps. It is set before
        // the step, so each step works with a changed sphere.
        level.world.setSphereRadius(sphere, 2 + 1.5f * std::sin(t));
        level.world.step(0.02f);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RayCastApi)->Arg(30)->Arg(2000);
// The first argument is the number of boxes, the second picks the GJK cast (1) or the default (0).
BENCHMARK(BM_RayCastBullet)->Args({30, 1})->Args({2000, 1})->Args({30, 0})->Args({2000, 0});
BENCHMARK(BM_RayCastOverhead)->Arg(30)->Arg(2000);
BENCHMARK(BM_RayCastAllApi)->Arg(30)->Arg(2000);
BENCHMARK(BM_SphereCastApi)->Arg(30)->Arg(2000);
BENCHMARK(BM_OverlapSphereIntoBuffer)->Arg(30)->Arg(2000);
BENCHMARK(BM_StepWithGrowingSphere)->Arg(30)->Arg(2000);

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
