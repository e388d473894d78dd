/*
 * Loads the scene named in the component's own field, on a bound interface call or when a tagged
 * collider enters.
 */
#include "levelflow/scene_flow.hpp"
#include "platform/registration.hpp"

#include "platform/interface_calls.hpp"
#include "platform/physics_scene/colliders.hpp"

namespace {
constexpr const char* kPlayerTag = "Player";
}

void MenuManagerSc::OyunaBasla() { runtime().app().loadScene(gidilecekLevel); }

// The tag is read from the object that holds the collider.
void LevelManagerSc::onTriggerEnter(FennickPlatform::Collider& other) {
    // Every spawned character carries the tag, the inactive ones too.
    if (other.object().tag() == kPlayerTag) runtime().app().loadScene(gidileceklevel);
}

FENNICK_COMPONENT(MenuManagerSc)
FENNICK_COMPONENT(LevelManagerSc)
FENNICK_INTERFACE_OPERATION(MenuManagerSc, OyunaBasla)
