// Projectiles and explosions:
//   - one explosion (the demo template copied, the damage pass, bodies
//     pushed) that sets off a chain of three projectiles, with 10, 40, 100
//     and 1,000 loose crates within its radius and 5 enemies;
//   - one physics step of N grenades and N / 5 rockets in flight (each
//     grenade's contact test and swept move, each rocket's swept move and
//     proximity ray), for N = 10, 100 and 1,000.

#include "ai/enemy_controller.hpp"
#include "projectiles/flying_projectile.hpp"

#include <benchmark/benchmark.h>

#include "support/bare_projectile.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;

constexpr float kDt = 1.0f / 60;

struct Field {
    std::unique_ptr<P::Runtime> runtime;
    P::Scene* scene = nullptr;
    P::SceneObject* blast = nullptr;
    P::SceneObject* enemyTemplate = nullptr;

    Field() {
        P::RuntimeOptions options;
        options.assetsRoot = std::string(FENNICK_SOURCE_DIR) + "/assets";
        runtime = std::make_unique<P::Runtime>(options);
        P::LoadError error;
        blast = runtime->assets().loadTemplate("templates/effects/explosion.json", error);
        enemyTemplate = runtime->assets().loadTemplate("templates/enemy.json", error);
        scene = &runtime->newEmptyScene("field");
        P::SceneObject* floor = scene->createObject("Floor");
        floor->transform().setPosition({0, -0.5f, 0});
        floor->addComponent<P::BoxCollider>()->setSize({400, 1, 400});
    }
    bool ok() const { return blast && enemyTemplate; }
    void frame() {
        runtime->frame(kDt);
        runtime->input().beginFrame();
    }
    FlyingProjectile* projectile(const P::Vec3& at, bool grenade) {
        return Halvenmark::Fennick::Testing::bareProjectile(*scene, at, grenade, blast, 20);
    }
};

// ---- One explosion with a chain of three ------------------------------------------------------

void BM_ExplosionChain(benchmark::State& state) {
    const int crates = static_cast<int>(state.range(0));
    Field field;
    if (!field.ok()) {
        state.SkipWithError("demo assets failed to load");
        return;
    }
    // Crates first: the pass visits colliders in creation order and ends at the first enemy.
    std::vector<P::RigidBody*> bodies;
    std::vector<P::Vec3> places;
    for (int i = 0; i < crates; ++i) {
        const float a = static_cast<float>(i) * 2.39996f, r = 0.3f + 1.5f * static_cast<float>(i) / static_cast<float>(crates);
        const P::Vec3 at(r * std::cos(a), 0.15f + 0.01f * static_cast<float>(i % 10), r * std::sin(a));
        P::SceneObject* crate = field.scene->createObject("Crate");
        crate->transform().setPosition(at);
        crate->addComponent<P::BoxCollider>()->setSize(P::Vec3(0.1f));
        bodies.push_back(crate->addComponent<P::RigidBody>());
        places.push_back(at);
    }
    const P::Vec3 chainAt[3] = {{0, 0.5f, 0}, {0.8f, 0.5f, 0}, {-0.8f, 0.5f, 0.3f}};
    // The enemies come after the projectiles (made anew each round) for the same reason.
    std::vector<EnemyController*> enemies;
    auto placeEnemies = [&] {
        for (EnemyController* e : enemies) field.scene->destroy(&e->object());
        enemies.clear();
        for (int i = 0; i < 5; ++i) {
            const float a = static_cast<float>(i) * 1.2566f;
            P::SceneObject* e = field.scene->instantiate(
                *field.enemyTemplate, P::Vec3(1.2f * std::cos(a), 0, 1.2f * std::sin(a)), P::identityQuat());
            enemies.push_back(e->getComponent<EnemyController>());
        }
    };
    field.frame();

    long chained = 0, rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FlyingProjectile* first = field.projectile(chainAt[0], true);
        field.projectile(chainAt[1], true);
        field.projectile(chainAt[2], false);
        placeEnemies();
        state.ResumeTiming();

        // What the engine does at the explosions' start, chain included.
        first->Explosion();
        std::vector<Explosion*> done;
        for (bool more = true; more;) {
            more = false;
            for (Explosion* e : field.scene->findObjectsOfType<Explosion>()) {
                if (std::find(done.begin(), done.end(), e) != done.end()) continue;
                done.push_back(e);
                e->ExplosionProcess();
                more = true;
            }
        }

        state.PauseTiming();
        chained += static_cast<long>(done.size());
        ++rounds;
        for (Explosion* e : done) {
            e->setEnabled(false);  // processed above: no second pass at its start
            field.scene->destroy(&e->object());
        }
        field.frame();  // the explosions and projectiles go
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->setVelocity(P::Vec3(0));
            bodies[i]->transform().setPosition(places[i]);
        }
        state.ResumeTiming();
    }
    state.counters["colliders_in_range"] = crates;
    state.counters["explosions_per_round"] = static_cast<double>(chained) / static_cast<double>(rounds);
}
BENCHMARK(BM_ExplosionChain)->Arg(10)->Arg(40)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// ---- Projectiles in flight, one physics step ------------------------------------------------------

void BM_FlightStep(benchmark::State& state) {
    const int grenades = static_cast<int>(state.range(0)), rockets = grenades / 5;
    Field field;
    if (!field.ok()) {
        state.SkipWithError("demo assets failed to load");
        return;
    }
    // Walls far off, so the sweeps and rays have a world to look through.
    for (int i = 0; i < 20; ++i) {
        P::SceneObject* wall = field.scene->createObject("Wall");
        wall->transform().setPosition({static_cast<float>(i) * 20 - 200, 60, 20});
        wall->addComponent<P::BoxCollider>()->setSize({10, 6, 1});
    }
    std::vector<FlyingProjectile*> flying;
    std::vector<P::Vec3> starts;
    for (int i = 0; i < grenades + rockets; ++i) {
        const bool grenade = i < grenades;
        const P::Vec3 at(static_cast<float>(i % 40) * 4 - 80, 60 + static_cast<float>(i / 40) * 2, -100);
        FlyingProjectile* p = field.projectile(at, grenade);
        p->Speed = 40;
        p->m_CurrentVelocity = P::Vec3(0, 5, 20);
        p->GrenadeExplosionTime = 1e6f;
        p->transform().setRotation(P::lookRotation(P::kForward));
        p->Particles.clear();
        flying.push_back(p);
        starts.push_back(at);
    }
    field.frame();
    field.runtime->time().fixedDeltaTime = 0.02f;
    long steps = 0;
    for (auto _ : state) {
        for (FlyingProjectile* p : flying) p->onPhysicsStep();
        if (++steps % 100 == 0) {
            state.PauseTiming();  // back to the start before anything lands or times out
            for (std::size_t i = 0; i < flying.size(); ++i) {
                flying[i]->transform().setPosition(starts[i]);
                flying[i]->m_CurrentVelocity = P::Vec3(0, 5, 20);
                flying[i]->lifetimeout = 0;
            }
            state.ResumeTiming();
        }
    }
    int live = 0;
    for (FlyingProjectile* p : flying) live += !p->detonated() && !p->touchGround;
    if (live != grenades + rockets) state.SkipWithError("a projectile landed or went off while measured");
    state.counters["grenades"] = grenades;
    state.counters["rockets"] = rockets;
}
BENCHMARK(BM_FlightStep)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
