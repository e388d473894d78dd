// Weapons in hand:
//   - the per-frame work of a held weapon and its idle inventory (the weapon's
//     frame, the inventory's frame and its inverse-kinematics step), per
//     character, for 1, 10, 100 and 1,000 armed demo soldiers, with the heap
//     allocations of a frame in steady state;
//   - one shot, effects included (sound, muzzle flash, case, tracer, ray,
//     sparks, hole), of the rifle and of the shotgun (a main ray and 4 to 6
//     pellets), with 0 and 500 spark decals of the weapon alive;
//   - one weapon step across an inventory of eight slots holding three
//     weapons each (hide all, show and enable the next, take it);
//   - the frame's work while aiming a hand grenade: its 50-point path line
//     and the pickup ray.

#include "character/controller.hpp"
#include "character/surface.hpp"
#include "inventory/inventory_manager.hpp"
#include "platform/render_scene/lines.hpp"
#include "session/game_manager.hpp"
#include "session/spawn_zone.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <benchmark/benchmark.h>

#include "support/armed_soldiers.hpp"
#include "support/counting_allocator.hpp"

#include <memory>
#include <string>
#include <vector>

namespace {
using Halvenmark::Fennick::Testing::allocations;
}  // namespace

namespace {

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;

constexpr float kDt = 1.0f / 60;

// A floor, a concrete wall ahead and `count` armed soldiers (one loadout for all).
struct Range : Halvenmark::Fennick::Testing::ArmedSoldiers {
    P::SceneObject* wall = nullptr;

    Range(int count, const std::vector<std::vector<std::string>>& loadout, bool firstPerson)
        : ArmedSoldiers(loadout, firstPerson) {
        block("Floor", {0, -0.5f, 0}, {400, 1, 400});
        wall = block("Wall", {0, 1.5f, 12}, {400, 6, 1});
        P::LoadError error;
        auto* surface = wall->addComponent<Surface>();
        surface->Material = runtime->assets().load<SurfaceParameters>("surfaces/concrete.json", error);
        surface->onCreate();
        std::vector<P::Vec3> places;
        for (int i = 0; i < count; ++i)
            places.push_back({static_cast<float>(i % 20) * 3 - 30, 0, -static_cast<float>(i / 20) * 3});
        spawn(places);
        for (Controller* c : soldiers) c->ActiveCharacter = true;  // all do the work of the player's character
    }
};

// ---- A held weapon and its idle inventory, per character ------------------------------------

void BM_HeldWeaponFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Range range(count, {{"rifle"}}, false);
    if (static_cast<int>(range.soldiers.size()) != count || !range.soldiers[0]->WeaponManager->weaponInHand()) {
        state.SkipWithError("demo assets failed to load");
        return;
    }
    std::vector<WeaponController*> weapons;
    std::vector<InventoryManager*> inventories;
    for (Controller* c : range.soldiers) {
        weapons.push_back(c->WeaponManager->weaponInHand());
        inventories.push_back(c->WeaponManager.get());
    }
    range.runtime->time().deltaTime = kDt;
    for (int warm = 0; warm < 3; ++warm)
        for (int i = 0; i < count; ++i) {
            weapons[static_cast<std::size_t>(i)]->onFrame();
            inventories[static_cast<std::size_t>(i)]->onFrame();
        }
    long allocated = 0, frames = 0;
    for (auto _ : state) {
        const long before = allocations.load();
        range.runtime->time().frameCount += 1;
        for (int i = 0; i < count; ++i) {
            weapons[static_cast<std::size_t>(i)]->onFrame();
            inventories[static_cast<std::size_t>(i)]->onFrame();
            inventories[static_cast<std::size_t>(i)]->onInverseKinematics(2);
        }
        allocated += allocations.load() - before;
        ++frames;
    }
    state.counters["per_character"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
}
BENCHMARK(BM_HeldWeaponFrame)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// ---- One shot with its effects -------------------------------------------------------------------

void BM_Shot(benchmark::State& state) {
    const bool shotgun = state.range(0) == 1;
    const int decals = static_cast<int>(state.range(1));
    Range range(1, {{shotgun ? "shotgun" : "rifle"}}, true);
    WeaponController* w = range.soldiers.empty() ? nullptr : range.soldiers[0]->WeaponManager->weaponInHand();
    if (!w) {
        state.SkipWithError("demo assets failed to load");
        return;
    }
    WeaponsHelper::Attack& attack = *w->currentAttackRecord();
    attack.curAmmo = attack.maxAmmo = 1e9f;
    // Sparks of earlier shots spread over the wall, none near the aim point.
    for (int i = 0; i < decals; ++i) {
        P::SceneObject* spark = range.scene->createObject("Sparks", &range.wall->transform());
        spark->transform().setPosition({static_cast<float>(i % 50) - 25 + 60, 0.2f * static_cast<float>(i / 50), 11.4f});
        w->bulletHitsDecals.push_back(&spark->transform());
    }
    const std::size_t baseline = range.scene->objects().size();
    long shots = 0;
    for (auto _ : state) {
        w->rateOfAttackTimer = 100;
        w->BulletAttack();
        if (++shots % 32 == 0) {
            // What the shots left (tracers, flashes, cases, sparks, holes) goes between measurements.
            state.PauseTiming();
            for (std::size_t i = baseline; i < range.scene->objects().size(); ++i)
                range.scene->destroy(range.scene->objects()[i].get());
            range.frame();
            w->bulletHitsDecals.resize(static_cast<std::size_t>(decals));
            state.ResumeTiming();
        }
    }
    state.counters["decals"] = decals;
}
BENCHMARK(BM_Shot)
    ->ArgNames({"shotgun", "decals"})
    ->Args({0, 0})
    ->Args({0, 500})
    ->Args({1, 0})
    ->Args({1, 500})
    ->Unit(benchmark::kMicrosecond);

// ---- One step across eight slots of three weapons ---------------------------------------------------

void BM_WeaponSwitch(benchmark::State& state) {
    const std::vector<std::string> three{"pistol", "rifle", "shotgun"};
    Range range(1, std::vector<std::vector<std::string>>(8, three), true);
    InventoryManager* inv = range.soldiers.empty() ? nullptr : range.soldiers[0]->WeaponManager.get();
    if (!inv || inv->itemCount() != 24) {
        state.SkipWithError("demo assets failed to load");
        return;
    }
    for (auto _ : state) {
        inv->FindWeapon(true, false);
        benchmark::DoNotOptimize(inv->currentWeapon.get());
    }
    state.counters["items"] = inv->itemCount();
}
BENCHMARK(BM_WeaponSwitch)->Unit(benchmark::kMicrosecond);

// ---- Aiming a hand grenade: the path line and the pickup ray ---------------------------------------

void BM_GrenadeAim(benchmark::State& state) {
    Range range(1, {{"hand_grenade"}}, true);
    InventoryManager* inv = range.soldiers.empty() ? nullptr : range.soldiers[0]->WeaponManager.get();
    WeaponController* w = inv ? inv->weaponInHand() : nullptr;
    if (!w || !inv->LineRenderer || !w->currentAttackIs(WeaponsHelper::TypeOfAttack::Grenade)) {
        state.SkipWithError("demo assets failed to load");
        return;
    }
    P::LineRenderer& line = *inv->LineRenderer;
    const P::Vec3 from = w->transform().position();
    // Level, the path meets the floor early; raised 35 degrees, all 50 points fly.
    if (P::Transform* camera = range.soldiers[0]->cameraTransform(); camera && state.range(0) == 1)
        camera->setRotation(P::fromEuler(-35, 0, 0));
    for (auto _ : state) {
        WeaponsHelper::ShowGrenadeTrajectory(true, from, line, w);
        inv->CheckPickUp();
        benchmark::DoNotOptimize(line.getPosition(49));
    }
    int flown = 1;  // points before the path meets the floor
    while (flown < line.positionCount() && line.getPosition(flown) != line.getPosition(flown - 1)) ++flown;
    state.counters["points"] = line.positionCount();
    state.counters["points_in_flight"] = flown;
}
BENCHMARK(BM_GrenadeAim)->ArgName("raised")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
