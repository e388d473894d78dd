#include "projectiles/timed_removal.hpp"
#include "platform/registration.hpp"

#include "character/surface.hpp"

namespace Halvenmark::Fennick::Scripts {

// ---- DestroyObject ----------------------------------------------------------------------------

void DestroyObject::onStart() { startRoutine("CheckIfAlive", CheckIfAlive()); }

// Minimap blips come with the minimap; the object alone goes until then.
P::Routine DestroyObject::CheckIfAlive() {
    co_await P::WaitSeconds{DestroyTime};
    destroy(&object());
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
    box->setTrigger(true);
    box->setSize(box->size * 5.0f);
    trigger_ = box;

    transform().setParent(nullptr);
    P::Random& rng = random();
    const P::Vec3 out = ShellPoint ? ShellPoint->forward() : transform().forward();
    body->setUseGravity(true);
    body->setKinematic(false);
    body->setVelocity(out * rng.range(1.0f, 3.0f));
    const P::Vec3 at = transform().position();
    transform().rotateAround(at, transform().right(), static_cast<float>(rng.range(-30, 30)));
    transform().rotateAround(at, transform().up(), static_cast<float>(rng.range(-20, 20)));
}

void ShellControll::onTriggerEnter(P::Collider& other) {
    const Surface* surface = other.getComponent<Surface>();
    if (!surface || !trigger_) return;
    destroy(trigger_.get());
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
    if (_rigidbody) _rigidbody->setKinematic(true);
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::DestroyObject)
FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::ShellControll)
