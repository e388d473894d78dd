#pragma once
// Short-lived objects: timed removal (muzzle flashes, dropped magazines,
// effects, bodies), ejected cartridge cases that land with a sound and
// freeze, loose props that stay put until something hits them, and labels
// that keep facing the player's camera.

#include "platform/audio_scene/sound.hpp"
#include "platform/engine.hpp"
#include "platform/physics_scene/physics.hpp"
#include "platform/render_scene/particles.hpp"

#include <vector>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

// A one-shot copy of `effect` at `position` and `rotation`, hidden from the
// scene listing, that removes itself once its particles are gone.
P::ParticleSystem* SpawnEffect(P::Scene& scene, const P::ParticleSystem& effect, const P::Vec3& position,
                               const P::Quat& rotation);

// Removes its object (and the minimap blip of a Blip on it) `DestroyTime`
// seconds after its start. The removal is the engine's delayed destruction,
// so deactivating the object does not cancel it.
class DestroyObject : public P::Component {
public:
    float DestroyTime = 0;
    FENNICK_FIELDS(DestroyTime)

    void onStart() override;
    // Schedules both removals.
    void CheckIfAlive();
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

// A loose prop: asleep and weightless until its first collision, then it
// falls with a hit sound (from the "HitClips" folder) and is removed 5 s later.
class ActivateOnCollision : public P::Component {
public:
    P::Ref<P::RigidBody> rBody;
    std::vector<P::Ref<P::SoundClip>> hitClips;
    P::Ref<P::SoundSource> aSource;
    P::Ref<P::SceneObject> holder;  // removed instead of this object when set
    bool active = false;            // has been hit
    FENNICK_FIELDS(rBody, FENNICK_STATE(hitClips), FENNICK_STATE(aSource), holder, FENNICK_STATE(active))

    // How long a hit prop stays.
    static constexpr float kLifetime = 5;

    void onCreate() override;
    void onCollisionEnter(const P::Collision& collision) override;
    P::Routine SelfDestruct();
};

// Keeps its object turned toward the camera of the local player's character.
class LookAtCamera : public P::Component {
public:
    P::Ref<P::Transform> characterCamera;
    FENNICK_FIELDS(characterCamera)

    void onFrame() override;
};

}  // namespace Halvenmark::Fennick::Scripts
