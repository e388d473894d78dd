#pragma once
// Short-lived objects: timed removal (muzzle flashes, dropped magazines,
// effects) and ejected cartridge cases that land with a sound and freeze.

#include "platform/audio_scene/sound.hpp"
#include "platform/engine.hpp"
#include "platform/physics_scene/physics.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

// Removes its object `DestroyTime` seconds after its start.
class DestroyObject : public P::Component {
public:
    float DestroyTime = 0;
    FENNICK_FIELDS(DestroyTime)

    void onStart() override;
    P::Routine CheckIfAlive();
};

// A case thrown out of the weapon: flies from its ejection point, lands on a
// surface with a drop sound, lies still after 0.5 s and goes 10 s later.
class ShellControll : public P::Component {
public:
    P::Ref<P::SoundSource> _audio;
    P::Ref<P::RigidBody> _rigidbody;
    P::Ref<P::Transform> ShellPoint;  // the weapon's ejection point
    FENNICK_FIELDS(_audio, FENNICK_STATE(_rigidbody), ShellPoint)

    void onStart() override;
    void onTriggerEnter(P::Collider& other) override;
    P::Routine RigidbodyTimeout();

private:
    P::Ref<P::BoxCollider> trigger_;
};

}  // namespace Halvenmark::Fennick::Scripts
