#pragma once
// A body-part hit volume on a bone of a character or an enemy: which part it
// is and how much more (or less) damage a hit there does. Bullets read it when
// their ray hits the bone; the fire and melee contacts it records and the
// set-up of the volumes come with health and damage.

#include "platform/engine.hpp"

#include <string>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class Controller;
class EnemyController;

class BodyPartCollider : public P::Component {
public:
    FENNICK_NESTED_ENUM(BodyPart, Head, Hands, Legs, Body)

    P::Ref<Scripts::EnemyController> EnemyController;  // owner, on an enemy
    P::Ref<Scripts::Controller> Controller;            // owner, on a playable character
    BodyPart bodyPart = BodyPart::Head;
    bool checkColliders = false;
    bool gettingDamage = false;
    std::string attackType;
    float damageMultiplayer = 2;
    P::Ref<P::SceneObject> attacking;
    bool registerDeath = false;
    FENNICK_FIELDS(EnemyController, Controller, bodyPart, checkColliders, gettingDamage, attackType,
                   damageMultiplayer, attacking, registerDeath)
};

}  // namespace Halvenmark::Fennick::Scripts
