// Per-frame cost of alerted enemies around the player: N = 10, 100 and 1,000
// demo enemies (humanoid hit volumes, path agent, enemy animation controller)
// that know where the player is and fight from where they stand, run by the
// runtime's frame phases. Reported per enemy and frame: game logic
// (physics contacts, perception, states and the enemies' agents), animation,
// and the whole frame. `Seen` puts every enemy in front of the player's
// camera; `Behind` puts them all behind it, where the enemies' animation
// controllers cull what no logic reads. The player stands still with its
// own animation off, so the animation phase is the enemies' alone; it cannot
// die, so the enemies keep shooting at it. `AttackStep` times the attack step
// alone per enemy, with the cover search on (no cover qualifies) or off, and
// `EnemyShot` one rifle shot: ray, tracer, muzzle flash, damage, hit marker.

#include "ai/enemy_attack.hpp"
#include "ai/enemy_controller.hpp"
#include "character/controller.hpp"
#include "platform/animation_scene/animation_system.hpp"
#include "platform/engine.hpp"
#include "platform/navigation_scene/navigation.hpp"
#include "platform/physics_scene/physics.hpp"
#include "session/game_manager.hpp"
#include "session/project_settings.hpp"
#include "session/spawn_zone.hpp"
#include "ui/ui_manager.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace P = Halvenmark::Fennick::Platform;
namespace S = Halvenmark::Fennick::Scripts;

namespace {

constexpr float kDt = 1.0f / 60;

struct Fight {
    std::unique_ptr<P::Runtime> runtime;
    P::Scene* scene = nullptr;
    std::vector<S::EnemyController*> enemies;
    S::Controller* player = nullptr;
};

void box(P::Scene& scene, const char* name, P::Vec3 at, P::Vec3 size) {
    P::SceneObject* o = scene.createObject(name);
    o->transform().setPosition(at);
    o->addComponent<P::BoxCollider>()->setSize(size);
}

// One frame as the runtime runs it, with the phases timed.
struct Timing {
    double logic = 0, animation = 0, total = 0, physics = 0, perFrame = 0, agents = 0;
};

void frame(Fight& f, Timing& t) {
    using Clock = std::chrono::steady_clock;
    P::Time& time = f.runtime->time();
    time.unscaledDeltaTime = kDt;
    time.deltaTime = kDt * time.timeScale;
    time.time += time.deltaTime;
    time.unscaledTime += kDt;
    ++time.frameCount;
    f.runtime->log().setFrame(time.frameCount);
    P::Scene& s = *f.scene;
    const auto a = Clock::now();
    s.physicsPhase();
    const auto a1 = Clock::now();
    s.framePhase();
    const auto a2 = Clock::now();
    s.system<P::NavigationSystem>().animate(time.deltaTime);
    const auto b = Clock::now();
    t.physics += std::chrono::duration<double>(a1 - a).count();
    t.perFrame += std::chrono::duration<double>(a2 - a1).count();
    t.agents += std::chrono::duration<double>(b - a2).count();
    s.system<P::AnimationSystem>().animate(time.deltaTime);
    const auto c = Clock::now();
    s.latePhase();
    s.routinePhase();
    s.endOfFrame();
    const auto d = Clock::now();
    t.logic += std::chrono::duration<double>(b - a + (d - c)).count();
    t.animation += std::chrono::duration<double>(c - b).count();
    t.total += std::chrono::duration<double>(d - a).count();
}

// The soldier at the origin through a game manager with `ui` as its interface.
S::Controller* spawnPlayer(P::Runtime& rt, P::Scene& scene, S::ProjectSettings& settings, P::SceneObject& soldier,
                           P::SceneObject& ui) {
    P::SceneObject* zone = scene.createObject("Spawn");
    zone->transform().setLocalScale({0, 1, 0});
    P::SceneObject* gmObject = scene.newDetachedObject("Game Manager");
    auto* gm = gmObject->addComponent<S::GameManager>();
    gm->projectSettings = &settings;
    gm->UIManager = ui.getComponent<S::UIManager>();
    gm->Characters.push_back({&soldier, zone->addComponent<S::SpawnZone>()});
    scene.attach({gmObject});
    rt.frame(kDt);
    return gm->controllers.empty() ? nullptr : gm->controllers[0].get();
}

std::unique_ptr<Fight> makeFight(int count, bool behind, bool covers = false) {
    auto f = std::make_unique<Fight>();
    P::RuntimeOptions options;
    options.assetsRoot = std::string(FENNICK_SOURCE_DIR) + "/assets";
    f->runtime = std::make_unique<P::Runtime>(options);
    P::Runtime& rt = *f->runtime;
    P::LoadError error;
    auto* settings = rt.assets().load<S::ProjectSettings>("settings/project.json", error);
    P::SceneObject* soldier = rt.assets().loadTemplate("templates/soldier.json", error);
    P::SceneObject* enemy = rt.assets().loadTemplate("templates/enemy.json", error);
    if (!settings || !soldier || !enemy) return nullptr;
    // Alerted enemies that see far and fight from where they stand.
    P::Scene& store = rt.assets().templateStore();
    P::SceneObject* fighter = store.copyDetached(*enemy);
    store.attach({fighter});
    auto* e = fighter->getComponent<S::EnemyController>();
    e->DistanceToSee = 90;
    e->attackDistancePercent = 100;
    e->peripheralHorizontalAngle = 360;
    e->UseHealthBar = false;
    e->useCovers = covers;

    P::Scene& scene = rt.newEmptyScene("fight");
    f->scene = &scene;
    box(scene, "Floor", {0, -0.5f, 0}, {200, 1, 200});
    P::SceneObject* ui = store.newDetachedObject("Interface");
    ui->addComponent<S::UIManager>();
    store.attach({ui});
    f->player = spawnPlayer(rt, scene, *settings, *soldier, *ui);
    if (!f->player) return nullptr;

    // A wedge of enemies 1.5 apart in front of the player's camera, or behind it.
    int placed = 0;
    for (float z = 6; placed < count; z += 1.5f) {
        const float half = z * 0.7f;
        for (float x = -half; x <= half && placed < count; x += 1.5f, ++placed) {
            const P::Vec3 at(x, 0, behind ? -z : z);
            P::SceneObject* o = scene.instantiate(*fighter, at, P::lookRotation(-at));
            f->enemies.push_back(o->getComponent<S::EnemyController>());
        }
    }
    Timing warm;
    for (int i = 0; i < 150; ++i) frame(*f, warm);  // the enemies find the player and alert
    for (S::EnemyController* x : f->enemies) {
        x->warning = x->attack = true;
        x->IKnowWherePlayerIs = true;
        if (!x->Players.empty()) x->Players[0].warningValue = x->Players[0].attackValue = 1;
    }
    for (int i = 0; i < 30; ++i) frame(*f, warm);
    // The player stands still, its own animation off: the animation phase is the enemies'.
    if (f->player->anim) f->player->anim->setEnabled(false);
    return f;
}

// Keeps the player alive however often it is hit.
void heal(Fight& f) { f.player->PlayerHealth = 1e9f; }

void run(benchmark::State& state, bool behind) {
    const int n = static_cast<int>(state.range(0));
    auto f = makeFight(n, behind);
    if (!f) {
        state.SkipWithError("the demo templates did not load");
        return;
    }
    Timing t;
    std::int64_t frames = 0;
    for (auto _ : state) {
        heal(*f);
        frame(*f, t);
        ++frames;
    }
    int fighting = 0;
    for (S::EnemyController* x : f->enemies) fighting += x->State == S::AIHelper::EnemyStates::Attack;
    const double perEnemyFrame = 1e6 / (static_cast<double>(frames) * n);
    state.counters["logic_us_per_enemy"] = t.logic * perEnemyFrame;
    state.counters["animation_us_per_enemy"] = t.animation * perEnemyFrame;
    state.counters["frame_ms"] = t.total * 1e3 / static_cast<double>(frames);
    state.counters["fighting"] = fighting;
    state.counters["physics_us_per_enemy"] = t.physics * perEnemyFrame;
    state.counters["perframe_us_per_enemy"] = t.perFrame * perEnemyFrame;
    state.counters["agents_us_per_enemy"] = t.agents * perEnemyFrame;
}

void BM_EnemiesSeen(benchmark::State& state) { run(state, false); }
void BM_EnemiesBehind(benchmark::State& state) { run(state, true); }

// The attack step of every enemy once more after each frame, timed alone.
void BM_AttackStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool covers = state.range(1) != 0;
    auto f = makeFight(n, false, covers);
    if (!f) {
        state.SkipWithError("the demo templates did not load");
        return;
    }
    Timing t;
    double step = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        heal(*f);
        frame(*f, t);
        const auto a = std::chrono::steady_clock::now();
        for (S::EnemyController* x : f->enemies)
            if (x->State == S::AIHelper::EnemyStates::Attack) x->Attack();
        step += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
        ++frames;
    }
    state.counters["attack_step_us_per_enemy"] = step * 1e6 / (static_cast<double>(frames) * n);
    state.counters["logic_us_per_enemy"] = t.logic * 1e6 / (static_cast<double>(frames) * n);
}

// One enemy shot at the player ten units away, the player's display showing hit markers.
void BM_EnemyShot(benchmark::State& state) {
    P::RuntimeOptions options;
    options.assetsRoot = std::string(FENNICK_SOURCE_DIR) + "/assets";
    P::Runtime rt(options);
    P::LoadError error;
    auto* settings = rt.assets().load<S::ProjectSettings>("settings/project.json", error);
    P::SceneObject* soldier = rt.assets().loadTemplate("templates/soldier.json", error);
    P::SceneObject* enemy = rt.assets().loadTemplate("templates/enemy.json", error);
    P::SceneObject* ui = rt.assets().loadTemplate("ui/interface.json", error);
    if (!settings || !soldier || !enemy || !ui) {
        state.SkipWithError("the demo templates did not load");
        return;
    }
    P::Scene& scene = rt.newEmptyScene("shot");
    box(scene, "Floor", {0, -0.5f, 0}, {60, 1, 60});
    S::Controller* player = spawnPlayer(rt, scene, *settings, *soldier, *ui);
    if (!player) {
        state.SkipWithError("no player");
        return;
    }
    auto* e = scene.instantiate(*enemy, {0, 0, 10}, P::fromEuler(0, 180, 0))->getComponent<S::EnemyController>();
    for (int i = 0; i < 150; ++i) rt.frame(kDt);
    e->setEnabled(false);  // it holds still; the shots are called directly
    if (e->Players.empty() || e->Attacks.empty()) {
        state.SkipWithError("the enemy does not know the player");
        return;
    }
    S::AIHelper::EnemyAttack& attack = e->Attacks.front();
    attack.UseReload = false;
    double shots = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        player->PlayerHealth = 100;
        const auto a = std::chrono::steady_clock::now();
        e->EnemyAttack->BulletsAttack(attack);
        shots += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
        ++n;
        rt.frame(kDt);  // tracers fly and go, markers merge and fade
    }
    state.counters["shot_us"] = shots * 1e6 / static_cast<double>(n);
    state.counters["hits"] = 100 - player->PlayerHealth;
}

}  // namespace

BENCHMARK(BM_EnemiesSeen)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnemiesBehind)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttackStep)->ArgsProduct({{10, 100, 1000}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnemyShot)->Unit(benchmark::kMicrosecond);
