// Reloading: the request and its checks, the automatic path, the timings of
// the transfer and the animation, and the magazine copies the reload clips
// take out and drop.

#include "weapons/weapon_controller.hpp"

#include "character/controller.hpp"
#include "camera/camera_controller.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Scripts {

namespace {
using CameraType = CharacterHelper::CameraType;
using Type = WeaponsHelper::TypeOfAttack;
// The ammunition arrives this long before the reload clip ends.
constexpr float kTransferBeforeEnd = 0.3f;
}  // namespace

// A refused request returns silently and changes no state. An accepted one reaches startReloadNow
// either directly or through ReloadTimeout, and ReloadProcess later moves the ammunition.
void WeaponController::Reload() {
    Scripts::Controller* c = holder();
    const WeaponsHelper::Attack* attack = currentAttackRecord();
    if (!c || !attack || attack->AttackType == Type::Grenade) return;
    // The two flags cover different spans: reloadProcessHasBeenStarted is already set while
    // ReloadTimeout waits, isReloadEnabled only once startReloadNow has run.
    if (weaponLayersIn("Attack") || isReloadEnabled || reloadProcessHasBeenStarted) return;
    P::AnimationController* anim = c->anim.get();
    // A crouching third-person holder may reload only while the body layer plays one of these two
    // idle clips; without an animator the request is refused.
    if (c->TypeOfCamera == CameraType::ThirdPerson && c->isCrouch &&
        !(anim && (anim->isPlaying(WeaponsHelper::kBodyLayer, "Crouch_Idle") ||
                   anim->isPlaying(WeaponsHelper::kBodyLayer, "Crouch_Aim_Idle"))))
        return;
    if (attack->inventoryAmmo <= 0 || attack->curAmmo >= attack->maxAmmo || DetectObject) return;
    if (c->isPause && c->CameraController && c->CameraController->cameraPause) return;

    // Both are set before any routine starts, so a repeated request is rejected during the wait,
    // and the ammunition goes to this attack even if currentAttack changes meanwhile.
    reloadProcessHasBeenStarted = true;
    reloadAttack_ = currentAttack;
    if (c->TypeOfCamera == CameraType::FirstPerson && isAimEnabled) {
        Aim(false, false, false);
        startRoutine("ReloadTimeout", ReloadTimeout());
    } else {
        startReloadNow();
    }
}

void WeaponController::startReloadNow() {
    isReloadEnabled = true;
    if (P::AnimationController* anim = holderAnimator()) anim->setBool("Reload", true);
    PlayReloadAudio();
    // A timer left from an earlier reload would clear "Reload" in the middle of the new clip, so
    // it is stopped before a fresh one starts.
    stopRoutine("DisableAnimation");
    startRoutine("DisableAnimation", DisableAnimation());
    startRoutine("ReloadProcess", ReloadProcess());
}

P::Routine WeaponController::ReloadTimeout() {
    // The automatic path checks the current attack when it schedules the reload.
    if (!reloadProcessHasBeenStarted) reloadAttack_ = currentAttack;
    while (!setHandsPositionsAim) co_await P::NextFrame{};
    // The pause begins only after the loop above has seen setHandsPositionsAim become true.
    co_await P::WaitSeconds{autoReload ? 0.5f : 0.1f};
    startReloadNow();
}

// Waits until shortly before the clip ends, then moves ammunition from the reserve into the
// weapon. A 2 s clip delivers after 1.7 s; a missing clip has length 0 and is not waited for.
P::Routine WeaponController::ReloadProcess() {
    const int index = reloadAttack_;
    const WeaponsHelper::Attack* attack = index >= 0 && index < static_cast<int>(Attacks.size())
                                              ? &Attacks[static_cast<std::size_t>(index)]
                                              : nullptr;
    const float length = attack ? WeaponsHelper::clipLength(attack->WeaponReload.get(), runtime()) : 0;
    // A clip shorter than the lead time delivers at once.
    co_await P::WaitSeconds{std::max(0.0f, length - kTransferBeforeEnd)};
    // The flags are cleared before the index is checked, so an index that is no longer valid
    // cannot block later reloads.
    isReloadEnabled = false;
    reloadProcessHasBeenStarted = false;
    if (index >= 0 && index < static_cast<int>(Attacks.size())) {
        // The entry is looked up again by index because the list may have changed during the wait,
        // which could leave the earlier pointer dangling.
        WeaponsHelper::Attack& a = Attacks[static_cast<std::size_t>(index)];
        // With 5 of 12 loaded, need is 7. A reserve of 24 gives 12 loaded and 17 left; a reserve
        // of 4 gives 9 loaded and 0 left. The total stays the same either way.
        const float need = a.maxAmmo - a.curAmmo;
        if (a.inventoryAmmo < need) {
            a.curAmmo += a.inventoryAmmo;
            a.inventoryAmmo = 0;
        } else {
            a.inventoryAmmo -= need;
            a.curAmmo = a.maxAmmo;
        }
    }
    attackAudioPlay = false;
    startReload = false;
}

// Runs for the full clip length, so the "Reload" flag drops about 0.3 s after ReloadProcess
// delivers the ammunition of the same clip.
P::Routine WeaponController::DisableAnimation() {
    const WeaponsHelper::Attack* attack = currentAttackRecord();
    co_await P::WaitSeconds{attack ? WeaponsHelper::clipLength(attack->WeaponReload.get(), runtime()) : 0.0f};
    // The animator is fetched after the wait, not before, since the holder may have changed or
    // gone by then.
    if (P::AnimationController* anim = holderAnimator()) {
        anim->setBool("CanWalkWithWeapon", false);
        anim->setBool("Reload", false);
    }
    startRoutine("WalkWithWeaponTimeout", WalkWithWeaponTimeout());
}

void WeaponController::PlayReloadAudio() {
    const WeaponsHelper::Attack* attack = currentAttackRecord();
    // A missing sound only skips playback; the reload itself continues.
    if (!attack || !attack->ReloadAudio) {
        log().warning("(Weapon) <color=yellow>Missing component</color> [ReloadAudio]. Add it, otherwise the sound of "
                      "reloading won't be played.",
                      &object());
        return;
    }
    if (P::SoundSource* source = soundSource()) source->playOnce(attack->ReloadAudio.get());
}

void WeaponController::HideAndCreateNewMagazine() {
    WeaponsHelper::Attack* attack = currentAttackRecord();
    if (!attack || !attack->magazine) return;
    P::SceneObject& magazine = *attack->magazine;
    // The original stays in place as the hidden template, and each call leaves one more copy in
    // TempMagazine.
    magazine.setActive(false);
    if (attack->AttackType == Type::Rockets)
        for (const P::Ref<P::ParticleSystem>& effect : attack->attackEffects)
            if (effect && effect->emissionEnabled) effect->emissionEnabled = false;
    P::Transform* parent = magazine.transform().parent();
    P::SceneObject* copy = scene()->instantiate(magazine, parent);
    // The copy takes the original's local pose under the same parent, so it appears exactly where
    // the hidden magazine sits.
    copy->transform().setLocalPosition(magazine.transform().localPosition());
    copy->transform().setLocalEulerAngles(magazine.transform().localEulerAngles());
    // The original was switched off before it was copied, so the copy is switched on explicitly.
    copy->setActive(true);
    attack->TempMagazine.push_back(copy);
}

}  // namespace Halvenmark::Fennick::Scripts
