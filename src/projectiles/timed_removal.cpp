/*
 * Gives short-lived scene objects their behaviour and their end. DestroyObject schedules the
 * removal at its start, while the cartridge case and the loose prop wait for a contact and then
 * start a timed routine. Both contact handlers act once: the case gives up its trigger and the
 * prop sets a flag, so later contacts change nothing. LookAtCamera stands apart and turns its
 * object each frame toward a camera that it finds by itself.
 */
#include "projectiles/timed_removal.hpp"
#include "platform/registration.hpp"

#include "character/controller.hpp"
#include "camera/camera_controller.hpp"
#include "character/surface.hpp"
#include "ui/blip.hpp"

namespace Halvenmark::Fennick::Scripts {

// ---- Effect copies --------------------------------------------------------------------------

P::ParticleSystem* SpawnEffect(P::Scene& scene, const P::ParticleSystem& effect, const P::Vec3& position,
                               const P::Quat& rotation) {
    P::ParticleSystem* system = scene.instantiate(effect, position, rotation);
    if (!system) return nullptr;
    system->object().setHideInHierarchy(true);
    // The stop action runs when the system stops, so a looping copy would stay in the scene.
    system->looping = false;
    system->stopAction = P::ParticleStopAction::Destroy;
    return system;
}

// ---- DestroyObject ----------------------------------------------------------------------------

void DestroyObject::onStart() { CheckIfAlive(); }

void DestroyObject::CheckIfAlive() {
    // The blip's image is an object of its own and would outlive this one, so it gets a removal
    // with the same delay.
    if (const auto* blip = getComponent<Blip>(); blip && blip->blipImage)
        destroy(&blip->blipImage->object(), DestroyTime);
    destroy(&object(), DestroyTime);
}

// ---- ShellControll ----------------------------------------------------------------------------

void ShellControll::onStart() {
    P::SceneObject& o = object();
    auto* body = o.addComponent<P::RigidBody>();
    auto* source = o.addComponent<P::SoundSource>();
    source->playOnEnable = false;
    source->spatialBlend = 1;
    source->volume = 0.5f;
    source->minDistance = 1;
    source->maxDistance = 100;
    _rigidbody = body;
    _audio = source;

    auto* box = o.addComponent<P::BoxCollider>();  // fitted to the case's mesh
    // As a trigger the box reports contacts without blocking the case, and at five times the size
    // it reports a surface before the case itself touches it.
    box->setTrigger(true);
    box->setSize(box->size * 5.0f);
    trigger_ = box;

    // Detached before the throw, so the case no longer follows the weapon's movement.
    transform().setParent(nullptr);
    P::Random& rng = random();
    // Without an ejection point the case flies along its own forward axis.
    const P::Vec3 out = ShellPoint ? ShellPoint->forward() : transform().forward();
    body->setUseGravity(true);
    body->setKinematic(false);
    body->setVelocity(out * rng.range(1.0f, 3.0f));
    // Both turns pivot on the case's own position, so they change its orientation and not its
    // place. The second uses the up axis as the first turn left it.
    const P::Vec3 at = transform().position();
    transform().rotateAround(at, transform().right(), static_cast<float>(rng.range(-30, 30)));
    transform().rotateAround(at, transform().up(), static_cast<float>(rng.range(-20, 20)));
}

void ShellControll::onTriggerEnter(P::Collider& other) {
    // Contacts with objects that carry no Surface are ignored and leave the trigger armed for the
    // next one.
    const Surface* surface = other.getComponent<Surface>();
    if (!surface || !trigger_) return;
    destroy(trigger_.get());
    // The empty reference marks the landing as handled, so another surface contact returns above
    // instead of scheduling a second sound and removal.
    trigger_.reset();
    if (_rigidbody) _rigidbody->setKinematic(false);
    startRoutine("RigidbodyTimeout", RigidbodyTimeout());
    const auto& sounds = surface->ShellDropSounds;
    if (!sounds.empty() && _audio) {
        // Every entry but the last (the only one when there is one).
        const int pick = sounds.size() == 1 ? 0 : random().range(0, static_cast<int>(sounds.size()) - 1);
        if (const P::SoundClip* clip = sounds[static_cast<std::size_t>(pick)].get()) _audio->playOnce(clip);
    }
    destroy(&object(), 10);
}

P::Routine ShellControll::RigidbodyTimeout() {
    co_await P::WaitSeconds{0.5f};
    // The body is tested again because it may have gone during the wait.
    if (_rigidbody) _rigidbody->setKinematic(true);
}

// ---- ActivateOnCollision -----------------------------------------------------------------------

void ActivateOnCollision::onCreate() {
    hitClips.clear();
    P::LoadError error;
    // When the folder fails to load the list stays empty: no sound source is made and the prop
    // falls silently.
    if (auto clips = P::SoundClip::loadFolder(runtime().assets(), "HitClips", error))
        for (P::SoundClip* clip : *clips) hitClips.emplace_back(clip);
    if (!hitClips.empty()) {
        auto* source = object().addComponent<P::SoundSource>();
        source->playOnEnable = false;
        source->spatialBlend = 1;
        aSource = source;
    }
    // An assigned body comes first, then one already on the object, then a new one.
    if (!rBody) rBody = getComponent<P::RigidBody>();
    if (!rBody) rBody = object().addComponent<P::RigidBody>();
    rBody->setUseGravity(false);
    rBody->setKinematic(false);
    rBody->sleep();
}

void ActivateOnCollision::onCollisionEnter(const P::Collision&) {
    // Later contacts, such as the prop landing after the hit, must not replay the sound or start a
    // second removal.
    if (active) return;
    active = true;
    if (rBody) {
        rBody->setKinematic(false);
        rBody->setUseGravity(true);
        rBody->wakeUp();
    }
    if (!hitClips.empty() && aSource) {
        // The upper bound is exclusive, so three clips give a pick of 0, 1 or 2.
        const int pick = random().range(0, static_cast<int>(hitClips.size()));
        if (const P::SoundClip* clip = hitClips[static_cast<std::size_t>(pick)].get()) aSource->playOnce(clip);
    }
    startRoutine("SelfDestruct", SelfDestruct());
}

P::Routine ActivateOnCollision::SelfDestruct() {
    co_await P::WaitSeconds{kLifetime};
    destroy(holder ? holder.get() : &object());
}

// ---- LookAtCamera ------------------------------------------------------------------------------

void LookAtCamera::onFrame() {
    // The search repeats each frame until a local character has a camera; turning starts on the
    // frame after it is found.
    if (!characterCamera) {
        for (const Controller* c : scene()->findObjectsOfType<Controller>())
            if (!c->isMultiplayerCharacter && c->CameraController && c->CameraController->MainCamera)
                characterCamera = c->CameraController->MainCamera;
        return;
    }
    transform().lookAt(characterCamera->position(), P::kUp);
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::DestroyObject)
FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::ShellControll)
FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::ActivateOnCollision)
FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::LookAtCamera)
