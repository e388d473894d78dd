// The interface's game-side costs on the demo level, with the Soldier's rifle
// in hand:
//   - the interface manager's frame with the pause menu open and a gamepad
//     stick pushing the selection up and down (push, rest, push back, rest);
//   - the heads-up display's refresh per frame while firing: the crosshair
//     and cursor step (spread, easing of the four arms, placement) and the
//     ammunition readout, with a round gone every frame;
//   - refreshing the inventory wheel's weapon part (`ShowImage("weapon")`)
//     with all eight slots holding a weapon.
// Each reports the heap allocations per call in steady state.

#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "session/game_manager.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <benchmark/benchmark.h>

#include "support/counting_allocator.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;
using Halvenmark::Fennick::Testing::allocations;

constexpr float kDt = 1.0f / 60;
constexpr int kSettleFrames = 240;  // the rifle is in hand after about three seconds

struct DemoLevel {
    std::unique_ptr<P::Runtime> runtime;
    GameManager* game = nullptr;
    UIManager* ui = nullptr;
    Controller* soldier = nullptr;
    InventoryManager* inventory = nullptr;
    CameraController* rig = nullptr;

    DemoLevel() {
        P::RuntimeOptions options;
        options.assetsRoot = std::string(FENNICK_SOURCE_DIR) + "/assets";
        runtime = std::make_unique<P::Runtime>(options);
        if (auto error = runtime->loadLevel("levels/demo.json")) {
            std::fprintf(stderr, "%s\n", error->format().c_str());
            std::abort();
        }
        for (int i = 0; i < kSettleFrames; ++i) runtime->frame(kDt);
        P::Scene& scene = *runtime->scene();
        game = scene.findObjectOfType<GameManager>();
        ui = game ? game->CurrentUIManager.get() : nullptr;
        for (Controller* c : scene.findObjectsOfType<Controller>())
            if (c->ActiveCharacter) soldier = c;
        inventory = soldier ? soldier->WeaponManager.get() : nullptr;
        rig = soldier ? soldier->CameraController.get() : nullptr;
        if (!ui || !inventory || !rig || !inventory->weaponInHand()) {
            std::fprintf(stderr, "the demo level has no armed active character with an interface\n");
            std::abort();
        }
    }
};

void reportAllocations(benchmark::State& state, long allocated) {
    state.counters["allocations_per_call"] =
        benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
}

}  // namespace

static void BM_MenuFrameWithGamepadNavigation(benchmark::State& state) {
    DemoLevel level;
    level.game->Pause(true);
    level.runtime->frame(kDt);  // the menu opens and its navigation is set up
    P::InputState& in = level.runtime->input();
    const float stick[] = {-1, 0, 1, 0};
    std::size_t step = 0;
    long allocated = 0;
    for (auto _ : state) {
        in.beginFrame();
        in.setAxis("Gamepad 4th axis", stick[step++ % 4]);
        const long before = allocations.load();
        level.ui->onFrame();
        allocated += allocations.load() - before;
    }
    reportAllocations(state, allocated);
    state.SetLabel(level.ui->currentMenuType);
}
BENCHMARK(BM_MenuFrameWithGamepadNavigation);

static void BM_HudRefreshWhileFiring(benchmark::State& state) {
    DemoLevel level;
    WeaponsHelper::Attack* attack = level.inventory->weaponInHand()->currentAttackRecord();
    P::AnimationController* anim = level.soldier->anim.get();
    anim->setBool("Attack", true);
    long allocated = 0;
    for (auto _ : state) {
        attack->curAmmo = attack->curAmmo > 1 ? attack->curAmmo - 1 : attack->maxAmmo;
        const long before = allocations.load();
        level.rig->CrosshairAnimation();
        level.inventory->refreshAmmoText();
        allocated += allocations.load() - before;
    }
    reportAllocations(state, allocated);
}
BENCHMARK(BM_HudRefreshWhileFiring);

static void BM_ShowImageWeaponEightSlots(benchmark::State& state) {
    DemoLevel level;
    auto& slots = level.inventory->slots;
    // The slots the Soldier leaves empty take the rifle's entry, so every slot has a weapon to show.
    for (auto& slot : slots)
        if (slot.weaponSlotInGame.empty()) slot.weaponSlotInGame = slots[1].weaponSlotInGame;
    const UIHelper::CharacterUI& hud = level.ui->CharacterUI;
    long allocated = 0;
    for (auto _ : state) {
        const long before = allocations.load();
        hud.ShowImage("weapon", *level.inventory);
        allocated += allocations.load() - before;
    }
    reportAllocations(state, allocated);
}
BENCHMARK(BM_ShowImageWeaponEightSlots);
