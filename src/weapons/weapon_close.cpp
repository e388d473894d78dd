// Close-range attacks: the flamethrower, which burns fuel and shows its flame
// while held and damages through its "Fire" volume, and melee weapons, which
// swing a clip and damage through their "Melee Collider".

#include "weapons/weapon_controller.hpp"

#include "character/controller.hpp"
#include "projectiles/timed_removal.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Scripts {

namespace {
using CameraType = CharacterHelper::CameraType;
constexpr float kWholeBodyStrikeScale = 1.7f;  // a whole-body strike ends this much sooner than its clip
constexpr float kHandsLayerFaded = 0.1f;
}  // namespace

// Draws a clip index that differs from the last one when there are at least two clips: with 3
// clips and a last index of 2, a draw of 2 becomes 0. An empty list also returns 0 and leaves
// lastIndex alone, so callers must check the result against the list size.
int WeaponsHelper::GetRandomIndex(const std::vector<P::Ref<P::AnimationClipAsset>>& clips, int& lastIndex,
                                  P::Random& random) {
    const int count = static_cast<int>(clips.size());
    if (count == 0) return 0;
    int i = random.range(0, count);
    if (i == lastIndex) i = (i + 1) % count;
    lastIndex = i;
    return i;
}

// ---- Flamethrower ---------------------------------------------------------------------------------

void WeaponController::FireAttack() {
    WeaponsHelper::Attack* attack = currentAttackRecord();
    Scripts::Controller* c = holder();
    if (!attack || !c || isReloadEnabled) return;
    P::AnimationController* anim = c->anim.get();
    if (anim) anim->setBool("Attack", true);

    P::SoundSource* source = soundSource();
    // The flag tells that the flame's own loop was started, isPlaying that nothing has stopped it
    // since. Both are needed, because other sounds use the same source; while both hold, neither
    // the loop nor the animation is restarted.
    if (!(attackAudioPlay && source && source->isPlaying())) {
        if (anim) anim->crossFade("Attack", 0, WeaponsHelper::kHandsLayer);
        if (attack->AttackAudio && source) {
            source->clip = attack->AttackAudio;
            source->loop = true;
            source->play();
            attackAudioPlay = true;
        } else if (!flameWarned_) {
            log().warning("(Weapon) <color=yellow>Missing component</color> [AttackAudio].", &object());
        }
    }

    // The list may hold empty references, so its size alone does not prove that a flame can be
    // shown.
    const bool anyEffect = std::any_of(attack->attackEffects.begin(), attack->attackEffects.end(),
                                       [](const P::Ref<P::ParticleSystem>& e) { return static_cast<bool>(e); });
    if (attack->AttackSpawnPoint && anyEffect) {
        // Ammo is counted in seconds of flame here: a 0.02 s frame takes 0.02 from it. Stopping at
        // zero keeps the remaining fuel from going negative, and acceptsAttack then refuses the
        // next frame.
        attack->curAmmo = std::max(0.0f, attack->curAmmo - time().deltaTime);
        const P::Transform& muzzle = *attack->AttackSpawnPoint;
        // One burst per frame, removed once its particles are gone.
        for (const P::Ref<P::ParticleSystem>& effect : attack->attackEffects)
            if (effect) SpawnEffect(*scene(), *effect, muzzle.position(), muzzle.rotation());
    } else if (!flameWarned_) {
        log().error("(Weapon) <color=red>Missing components</color>: [AttackSpawnPoint] and/or [Fire_prefab]. Add it, "
                    "otherwise the flamethrower won't attack.",
                    &object());
    }

    if (attack->AttackCollider) attack->AttackCollider->setEnabled(true);
    else if (!flameWarned_)
        log().error("(Weapon) <color=red>Missing components</color>: [FireCollider]. Add it, otherwise the "
                    "flamethrower won't attack.",
                    &object());
    // Set after all three checks, so each missing part is reported on the first frame of a burst
    // and not on those that follow. FireAttackOff clears it.
    flameWarned_ = true;
}

void WeaponController::FireAttackOff() {
    flameWarned_ = false;
    // Attack calls this on each frame without an accepted automatic attack, not just on the first.
    // Without the flag it would keep stopping the shared source and could cut off the
    // empty-magazine sound.
    if (attackAudioPlay) {
        if (P::SoundSource* source = soundSource()) {
            source->stop();
            source->loop = false;
        }
        attackAudioPlay = false;
    }
    if (WeaponsHelper::Attack* attack = currentAttackRecord(); attack && attack->AttackCollider)
        attack->AttackCollider->setEnabled(false);
}

// ---- Melee ------------------------------------------------------------------------------------------

void WeaponController::MeleeAttack() {
    WeaponsHelper::Attack* attack = currentAttackRecord();
    Scripts::Controller* c = holder();
    // The timer must be strictly past RateOfAttack, so a button held down cannot restart the swing
    // each frame.
    if (!attack || !c || !(rateOfAttackTimer > attack->RateOfAttack)) return;
    P::AnimationController* anim = c->anim.get();
    P::Runtime& rt = runtime();
    P::Random& rng = random();
    // The whole-body swing is for third person with the weapon layer faded out (weight under 0.1)
    // or with no animator to ask.
    const bool wholeBody = c->TypeOfCamera == CameraType::ThirdPerson &&
                           (!anim || anim->layerWeight(WeaponsHelper::kWeaponLayer) < kHandsLayerFaded);

    // Turns an index into a clip, or null when it lies outside the list, which is what makes the 0
    // returned for an empty list harmless.
    auto pick = [](const std::vector<P::Ref<P::AnimationClipAsset>>& clips, int index) -> const P::AnimationClipAsset* {
        return index >= 0 && index < static_cast<int>(clips.size()) ? clips[static_cast<std::size_t>(index)].get()
                                                                    : nullptr;
    };
    if (wholeBody) {
        // Both stances get a clip whatever the current one is, each with its own last index, so
        // neither repeats because of the other.
        animationIndex = WeaponsHelper::GetRandomIndex(attack->WeaponAttacksFullBody, lastAttackAnimationIndex, rng);
        crouchAnimationIndex =
            WeaponsHelper::GetRandomIndex(attack->WeaponAttacksFullBodyCrouch, lastCrouchAttackAnimationIndex, rng);
        const P::AnimationClipAsset* standing = pick(attack->WeaponAttacksFullBody, animationIndex);
        const P::AnimationClipAsset* crouched = pick(attack->WeaponAttacksFullBodyCrouch, crouchAnimationIndex);
        if (standing) c->ClipOverrides.set("_FullbodyMeleeAttack", WeaponsHelper::clipOf(standing, rt));
        if (crouched) c->ClipOverrides.set("_FullbodyCrouchMeleeAttack", WeaponsHelper::clipOf(crouched, rt));
        // The limit follows the clip of the current stance: a 1.7 s clip gives 1 s, after which
        // Attack ends the strike.
        rateOfAttackLimit = WeaponsHelper::clipLength(c->isCrouch ? crouched : standing, rt) / kWholeBodyStrikeScale;
    } else {
        animationIndex = WeaponsHelper::GetRandomIndex(attack->WeaponAttacks, lastAttackAnimationIndex, rng);
        const P::AnimationClipAsset* clip = pick(attack->WeaponAttacks, animationIndex);
        if (clip) c->ClipOverrides.set("_WeaponAttack", WeaponsHelper::clipOf(clip, rt));
        rateOfAttackLimit = WeaponsHelper::clipLength(clip, rt);
    }
    // Applied before the cross-fades below, so the state starts with the clip just chosen.
    if (c->newController) c->newController->applyOverrides(c->ClipOverrides);

    if (anim) {
        if (c->TypeOfCamera == CameraType::FirstPerson) {
            anim->crossFade("Attack", 0, WeaponsHelper::kHandsLayer);
        } else if (!wholeBody) {
            // The swing plays on the weapon layer in the other views; its clip's
            // sound event comes from there.
            anim->crossFade("Attack", 0, WeaponsHelper::kWeaponLayer);
        } else {
            const bool idle = anim->isPlaying(WeaponsHelper::kBodyLayer, "Main Idle") ||
                              anim->isPlaying(WeaponsHelper::kBodyLayer, "Crouch_Idle");
            // The blend is 0.02 s from an idle state, 0.3 s while moving and none otherwise.
            const float transition = idle ? 0.02f : anim->getBool("Move") ? 0.3f : 0.0f;
            anim->crossFade(c->isCrouch ? "Crouch Melee" : "Melee", transition, WeaponsHelper::kBodyLayer);
        }
        anim->setBool("Attack", true);
    }
    // Uses up the on-screen press, which CheckButtons would otherwise take as a new attack on the
    // next frame.
    uiButtonAttack = false;
    if (attack->AttackCollider) attack->AttackCollider->setEnabled(true);
    else log().warning("(Weapon) <color=red>Missing component</color> [Melee Collider].", &object());
    // One timer serves two limits: RateOfAttack for the next swing and rateOfAttackLimit for the
    // end of this one.
    rateOfAttackTimer = 0;
    activateMeleeTimer = true;
}

void WeaponController::MeleeAttackOff() {
    if (WeaponsHelper::Attack* attack = currentAttackRecord(); attack && attack->AttackCollider)
        attack->AttackCollider->setEnabled(false);
    // Disarms the end-of-swing check in Attack, so this runs once per swing.
    activateMeleeTimer = false;
    if (P::AnimationController* anim = holderAnimator()) {
        anim->setBool("Attack", false);
        // Aim refuses to act while this parameter is set.
        anim->setBool("Pause", false);
    }
}

}  // namespace Halvenmark::Fennick::Scripts
