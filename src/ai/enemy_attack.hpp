#pragma once
// The enemy's attack component: performs the attacks of the enemy's first
// attack record and switches its damage volumes (fists, flames).

#include "ai/ai_helper.hpp"

namespace Halvenmark::Fennick::Scripts {

class EnemyController;

class EnemyAttack : public P::Component {
public:
    bool attackAudioPlay = false;
    P::Ref<Scripts::EnemyController> EnemyController;
    P::Ref<P::SoundSource> _audio;
    AIHelper::EnemyAttack _attack;
    bool FlashEffectTimeout = false;
    bool disableColliders = false;
    float disableCollidersTimeout = 0;
    FENNICK_FIELDS(FENNICK_STATE(attackAudioPlay), FENNICK_STATE(EnemyController), FENNICK_STATE(_audio),
                   FENNICK_STATE(_attack), FENNICK_STATE(FlashEffectTimeout), FENNICK_STATE(disableColliders),
                   FENNICK_STATE(disableCollidersTimeout))

    void onStart() override;
    void onFrame() override;

    // Dispatches by the attack's kind; blows act through the damage volumes.
    void Attack(const AIHelper::EnemyAttack& attack);
    void BulletsAttack(const AIHelper::EnemyAttack& attack);
    void RocketsAttack(const AIHelper::EnemyAttack& attack);
    void FireAttack(const AIHelper::EnemyAttack& attack);
    void MeleeAttack();
    // "on" enables every damage volume, anything else disables them.
    void MeleeColliders(const std::string& status);
    // Every damage volume off and the flame sound stopped (at death).
    void StopAll();

    P::Routine ReloadTimeout();
    P::Routine FlashGrenadeEffect();

private:
    // The owner's first attack, where the damage volumes live.
    AIHelper::EnemyAttack* ownerAttack();
    void disableVolumes();
};

}  // namespace Halvenmark::Fennick::Scripts
