#pragma once
// The enemy's attack component: performs the attacks of the enemy's first
// attack record (hitscan bullets with tracers, rockets, flames) and switches
// its damage volumes (fists, flames).

#include "ai/ai_helper.hpp"

namespace Halvenmark::Fennick::Scripts {

class EnemyController;

class EnemyAttack : public P::Component {
public:
    bool attackAudioPlay = false;
    P::Ref<Scripts::EnemyController> EnemyController;
    P::Ref<P::SoundSource> _audio;
    bool FlashEffectTimeout = false;
    bool disableColliders = false;
    float disableCollidersTimeout = 0;
    FENNICK_FIELDS(FENNICK_STATE(attackAudioPlay), FENNICK_STATE(EnemyController), FENNICK_STATE(_audio),
                   FENNICK_STATE(FlashEffectTimeout), FENNICK_STATE(disableColliders),
                   FENNICK_STATE(disableCollidersTimeout))

    // Seconds a muzzle flash stays; width of a bullet's tracer; the push a hit gives.
    static constexpr float kMuzzleFlashTime = 0.17f;
    static constexpr float kTracerWidth = 0.1f;
    static constexpr float kPushForce = 500;
    static constexpr float kRocketSpeed = 20;

    void onStart() override;
    void onFrame() override;

    // ---- Attacks ---------------------------------------------------------------------
    // The owner's current attack: its first record, in place, so what an
    // attack spends (rounds, flame seconds) is what the reload test sees.
    AIHelper::EnemyAttack* _attack();
    // Dispatches by the attack's kind; blows act through the damage volumes.
    void Attack(AIHelper::EnemyAttack& attack);
    void BulletsAttack(AIHelper::EnemyAttack& attack);
    void RocketsAttack(AIHelper::EnemyAttack& attack);
    void FireAttack(AIHelper::EnemyAttack& attack);

    // ---- Damage volumes ----------------------------------------------------------------
    void MeleeAttack();
    // "on" enables every damage volume, anything else disables them.
    void MeleeColliders(const std::string& status);
    // Every damage volume off and the flame sound stopped (at death).
    void StopAll();

    P::Routine ReloadTimeout();
    P::Routine FlashGrenadeEffect();

private:
    void disableVolumes();
    // One bullet from `muzzle` toward the player's upper body.
    void shoot(const AIHelper::EnemyAttack& attack, const P::Transform& muzzle, const AIHelper::Player& target);
    // The aim point: the player's upper body with the attack's scatter.
    P::Vec3 aimPoint(const AIHelper::EnemyAttack& attack, const AIHelper::Player& target);
};

}  // namespace Halvenmark::Fennick::Scripts
