#pragma once
// A computer-controlled enemy.

#include "session/helper.hpp"

#include <vector>

namespace Halvenmark::Fennick::Scripts {

class MovementBehavior;

class EnemyController : public P::Component {
public:
    int indexInGameManager = -1;
    P::Ref<MovementBehavior> Behaviour;
    float EnemyHealth = 100;
    std::vector<P::Ref<P::Texture>> BloodHoles;  // blood decal pictures of its hit volumes
    FENNICK_FIELDS(indexInGameManager, Behaviour, EnemyHealth, BloodHoles)

    // ---- Reactions to being hit (they come with the enemy's behaviour) ---------------
    // `value` is how much a shot raises its alert (1.1 single shots, 0.7 automatic fire).
    void GetShotFromWeapon(float value);
    void PlayDamageAnimation();
};

}  // namespace Halvenmark::Fennick::Scripts
