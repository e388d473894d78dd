// Bare-handed punches with their clips, timing and hand colliders; the
// follow-up after a hand grenade has been thrown; the fading of the flash.

#include "inventory/inventory_manager.hpp"

#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "platform/render_scene/motion.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {
using CameraType = CharacterHelper::CameraType;
// Below this weight the weapon layer counts as faded out, and a third-person punch is played on
// the body layer.
constexpr float kHandsLayerFaded = 0.1f;
constexpr float kFlashHold = 2;        // seconds the flash stays before it fades
constexpr float kFlashFade = 0.5f;     // per-second fade factor
// The fade takes a share of what is left each frame and so only approaches zero; this threshold
// ends it.
constexpr float kFlashGone = 0.01f;
constexpr float kBlurKept = 0.1f;      // frame blending at or below this: the blur is removed
}  // namespace

// ---- Punches ------------------------------------------------------------------------------------

void InventoryManager::DisablePunchAttack() {
    const Scripts::Controller* c = Controller.get();
    if (P::AnimationController* anim = c ? c->anim.get() : nullptr) {
        anim->setBool("Attack", false);
        anim->setBool("Pause", false);
    }
}

void InventoryManager::DisableColliders() {
    if (LeftHandCollider) LeftHandCollider->setEnabled(false);
    if (RightHandCollider) RightHandCollider->setEnabled(false);
}

// Starts a punch if the item in hand is the fists, nothing is paused and the attack interval has
// passed. It only opens the strike: MeleeAttackTimeout later clears the attack flag and switches
// the colliders off.
void InventoryManager::Punch() {
    Scripts::Controller* c = Controller.get();
    const CharacterHelper::Weapon* item = currentItem();
    if (!c || !item || !item->fistAttack || c->isPause) return;
    if (c->CameraController && c->CameraController->cameraPause) return;
    // The counter is advanced by MeleeAttackTimeout and set to zero when a punch starts, so it
    // holds the seconds since the last one.
    if (_rateOfAttack < RateOfAttack) return;
    DisablePunchAttack();

    P::AnimationController* anim = c->anim.get();
    P::Runtime& rt = runtime();
    const bool thirdPerson = c->TypeOfCamera == CameraType::ThirdPerson;
    const auto& clips = thirdPerson ? fistAttackFullBodyAnimations : fistAttackHandsAnimations;
    // With an empty list the bounds check below yields no clip, and the punch goes on with
    // whatever the override slot already holds.
    animationIndex = WeaponsHelper::GetRandomIndex(clips, lastAttackAnimationIndex, random());
    const P::AnimationClipAsset* clip =
        animationIndex < static_cast<int>(clips.size()) ? clips[static_cast<std::size_t>(animationIndex)].get() : nullptr;
    if (!thirdPerson) {
        if (clip) c->ClipOverrides.set("_WeaponAttack", WeaponsHelper::clipOf(clip, rt));
    } else {
        // A crouched or rising third-person character does not punch. The return comes before the
        // counter is reset, so the next attempt need not wait out another interval.
        if (c->isCrouch || (anim && (anim->isPlaying(WeaponsHelper::kBodyLayer, "Crouch->Idle") ||
                                     anim->isPlaying(WeaponsHelper::kBodyLayer, "Crouch_Idle"))))
            return;
        if (clip) c->ClipOverrides.set("_FullbodyMeleeAttack", WeaponsHelper::clipOf(clip, rt));
    }
    // The overrides are applied before the cross-fades below, so that the states start with the
    // clip just chosen.
    if (c->newController) c->newController->applyOverrides(c->ClipOverrides);

    if (anim && thirdPerson && anim->layerWeight(WeaponsHelper::kWeaponLayer) < kHandsLayerFaded) {
        const bool idle = anim->isPlaying(WeaponsHelper::kBodyLayer, "Main Idle") ||
                          anim->isPlaying(WeaponsHelper::kBodyLayer, "Crouch_Idle");
        // The fade length follows the pose being left: 0.02 from an idle, 0.3 while moving, and an
        // immediate cut otherwise.
        anim->crossFade("Melee", idle ? 0.02f : anim->getBool("Move") ? 0.3f : 0.0f, WeaponsHelper::kBodyLayer);
    }
    if (LeftHandCollider) LeftHandCollider->setEnabled(true);
    if (RightHandCollider) RightHandCollider->setEnabled(true);
    _rateOfAttack = 0;
    activateMeleeTimer = true;
    if (anim) {
        anim->setBool("Attack", true);
        anim->crossFade("Attack", 0, WeaponsHelper::kHandsLayer);
    }
}

void InventoryManager::MeleeAttackTimeout() {
    const float dt = time().deltaTime;
    // Time is counted even when no punch is running, since Punch measures its interval with the
    // same counter.
    _rateOfAttack += dt;
    const Scripts::Controller* c = Controller.get();
    if (!activateMeleeTimer || !c) return;
    // The strike's length: half the punch interval in third person, the hands
    // clip in the other views (half the interval when there is none).
    float strike = RateOfAttack / 2;
    if (c->TypeOfCamera != CameraType::ThirdPerson && animationIndex >= 0 &&
        animationIndex < static_cast<int>(fistAttackHandsAnimations.size()))
        if (const P::AnimationClipAsset* clip = fistAttackHandsAnimations[static_cast<std::size_t>(animationIndex)].get())
            strike = WeaponsHelper::clipLength(clip, runtime());
    // True only in the frame that crosses the strike's end. With an interval of 1 in third person
    // the strike is 0.5, so a step of 0.1 from 0.45 to 0.55 clears the flags once and later frames
    // do not.
    if (_rateOfAttack > strike && _rateOfAttack - dt <= strike) DisablePunchAttack();
    // The hands stay able to hit for the whole interval, longer than the attack flag lasts in
    // third person.
    if (_rateOfAttack > RateOfAttack) {
        DisableColliders();
        activateMeleeTimer = false;
    }
}

// ---- After a grenade throw ----------------------------------------------------------------------

P::Routine InventoryManager::TakeGrenade(P::Ref<Scripts::WeaponController> grenade) {
    // The length is read before the wait; without an attack record the wait is zero seconds.
    const WeaponsHelper::Attack* attack = grenade ? grenade->currentAttackRecord() : nullptr;
    co_await P::WaitSeconds{attack ? WeaponsHelper::clipLength(attack->firstAttackClip(), runtime()) : 0.0f};
    // A follow-up whose grenade is no longer the one in hand does nothing.
    if (!grenade || WeaponController.get() != grenade.get() || currentWeapon.get() != &grenade->object()) co_return;
    TakeNewGreande();
}

void InventoryManager::TakeNewGreande() {
    const Scripts::Controller* c = Controller.get();
    P::AnimationController* anim = c ? c->anim.get() : nullptr;
    if (anim) {
        // Pause also keeps the inverse-kinematics pass from holding the weapon, so it is cleared
        // before the next item is taken up.
        anim->setBool("Pause", false);
        anim->setBool("LaunchGrenade", false);
    }
    const Scripts::WeaponController* w = WeaponController.get();
    const WeaponsHelper::Attack* attack = w ? w->currentAttackRecord() : nullptr;
    // With ammunition left the same slot is selected again, which brings up the next grenade.
    if (attack && attack->curAmmo > 0) {
        Switch(currentSlot, true, false);
        return;
    }
    // The last grenade is gone: on to the next usable item, whatever the input gates say.
    if (anim) anim->setBool("Attack", false);
    FindWeapon(true, true);
    SelectWeaponInInventory(currentSlot);
    showImage("weapon");
}

// ---- The flash fading ------------------------------------------------------------------------------

void InventoryManager::FlashEffect() {
    Scripts::Controller* c = Controller.get();
    UIManager* interface = ui();
    P::SpriteImage* image = interface ? interface->CharacterUI.flashPlaceholder.get() : nullptr;
    if (!c || !image) return;
    const float dt = time().deltaTime;
    flashTimeout += dt;
    if (flashTimeout <= kFlashHold || !image->object().activeSelf()) return;
    // An exponential fade: at half the remaining alpha per second, going from 1 to 0.01 takes
    // about 9 seconds after the hold.
    image->color = P::Color(1, 1, 1, P::lerp(image->color.a, 0.0f, kFlashFade * dt));
    if (image->color.a > kFlashGone) return;
    image->color.a = 0;
    image->object().setActive(false);
    // The blur goes together with the flash image; a camera without the motion component just
    // loses the image.
    P::SceneObject* camera = c->thisCamera.get();
    if (auto* blur = camera ? camera->getComponent<P::Motion>() : nullptr) {
        blur->sampleCount = 0;
        blur->frameBlending = 0;
        blur->shutterAngle = 0;
        if (blur->frameBlending <= kBlurKept) destroy(blur);
    }
}

}  // namespace Halvenmark::Fennick::Scripts
