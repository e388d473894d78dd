#pragma once
// A computer-controlled enemy.

#include "session/helper.hpp"

namespace Halvenmark::Fennick::Scripts {

class MovementBehavior;

class EnemyController : public P::Component {
public:
    int indexInGameManager = -1;
    P::Ref<MovementBehavior> Behaviour;
    float EnemyHealth = 100;
    FENNICK_FIELDS(indexInGameManager, Behaviour, EnemyHealth)
};

}  // namespace Halvenmark::Fennick::Scripts
