/*
 * Simulates particle systems on the CPU and hands each one's living particles to the frame as a
 * single batch. Playback calls only set the cycle's state; the late-frame step then moves the
 * particles, emits new ones and checks whether the run is over. A run ends when emission has
 * stopped and no particle is left, and its stop action then runs once. Random values come from the
 * system's own generator, so the order of the draws in spawning decides the result.
 */
#include "platform/render_scene/frame_context.hpp"

#include "platform/registration.hpp"
#include "platform/render_scene/particles.hpp"
#include "platform/runtime.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Platform {
namespace {

constexpr float kGravity = 9.81f;

Color operator*(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

BlendMode blendOf(ParticleBlend b) {
    switch (b) {
        case ParticleBlend::Additive: return BlendMode::Additive;
        case ParticleBlend::Premultiplied: return BlendMode::Premultiplied;
        case ParticleBlend::Alpha: break;
    }
    return BlendMode::Alpha;
}

}  // namespace

// ---- Playback ---------------------------------------------------------------------------
void ParticleSystem::onCreate() {
    // splitmix64 state; the creation index keeps copies of one template apart.
    rng_ = randomSeed != 0 ? static_cast<std::uint64_t>(randomSeed) : 0x51ed27u + creationIndex() * 0x9e3779b97f4a7c15ULL;
}

void ParticleSystem::onEnable() {
    Renderable::onEnable();
    if (playOnEnable) play();
}

void ParticleSystem::onDisable() {
    Renderable::onDisable();
    playing_ = false;
    // Marks the run as finished without its stop action, which is meant for runs that end by
    // themselves.
    finished_ = true;
    particles_.clear();
}

void ParticleSystem::onLateFrame() { simulate(Component::time().deltaTime); }

void ParticleSystem::play() {
    if (playing_) return;
    playing_ = true;
    finished_ = false;
    elapsed_ = 0;
    delayLeft_ = std::max(startDelay, 0.0f);
    emitCarry_ = 0;
    // One flag per burst as the list stands now; the emission loop checks both sizes because the
    // list may change during a run.
    burstFired_.assign(bursts.size(), false);
}

void ParticleSystem::stop(bool clearParticles) {
    // finished_ stays false, so the next simulate() that finds no particles left still runs the
    // stop action.
    playing_ = false;
    if (clearParticles) particles_.clear();
}

void ParticleSystem::emit(int count) {
    // Opens a run even when not playing, so the stop action follows once these particles have
    // died.
    if (count > 0) finished_ = false;
    for (int i = 0; i < count && particleCount() < maxParticles; ++i) spawn();
}

// ---- Simulation ----------------------------------------------------------------------------
float ParticleSystem::random01() {
    std::uint64_t z = (rng_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // The top 24 bits times 2^-24: a float holds them exactly, so the result is at least 0 and
    // always below 1.
    return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

void ParticleSystem::spawn() {
    Vec3 position, direction;
    const float turn = random01() * 2 * kPi;
    if (shape == ParticleShape::Cone) {
        // A point on the base disc; the further out, the more the direction tilts.
        const float out = std::sqrt(random01());
        // With a radius, a point halfway out at 25 degrees tilts by 12.5. Without one all points
        // share the centre, so the tilt is drawn instead.
        const float tilt = shapeAngle * kDeg2Rad * (shapeRadius > 0 ? out : random01());
        position = Vec3(std::cos(turn), std::sin(turn), 0) * (shapeRadius * out);
        direction = Vec3(std::cos(turn) * std::sin(tilt), std::sin(turn) * std::sin(tilt), std::cos(tilt));
    } else {
        const float z = random01() * 2 - 1, ring = std::sqrt(std::max(0.0f, 1 - z * z));
        direction = Vec3(ring * std::cos(turn), ring * std::sin(turn), z);
        // The cube root fills the ball evenly by volume: a draw of 0.125 lands at half the radius.
        position = direction * (shapeRadius * std::cbrt(random01()));
    }
    State p;
    // Kept above zero because sizeAt() and colorAt() divide by it.
    p.lifetime = std::max(startLifetime, 1e-3f);
    if (worldSpace) {
        p.position = transform().transformPoint(position);
        // Only the rotation is applied, so the object's scale does not change the speed.
        p.velocity = transform().rotation() * direction * startSpeed;
    } else {
        p.position = position;
        p.velocity = direction * startSpeed;
    }
    particles_.push_back(p);
}

void ParticleSystem::step(float dt) {
    Vec3 gravity(0, -kGravity * gravityModifier, 0);
    // Particles in object space still have to fall towards the world's down when the object is
    // turned.
    if (!worldSpace) gravity = transform().inverseTransformDirection(gravity);
    for (State& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const State& p) { return p.age >= p.lifetime; });
}

void ParticleSystem::simulate(float seconds) {
    if (seconds > 0) {
        // Runs before emission, so new particles start at age 0 and first move in the next call.
        step(seconds);
        // Emission, split where cycles end so that no burst is skipped.
        const float cycle = std::max(duration, 1e-3f);
        float left = seconds;
        while (playing_ && left > 0) {
            if (delayLeft_ > 0) {
                const float wait = std::min(delayLeft_, left);
                delayLeft_ -= wait;
                left -= wait;
                continue;
            }
            // With a cycle of 5, elapsed 4.9 and 0.3 left, this pass takes 0.1 and the next cycle
            // gets the other 0.2.
            const float part = std::min(left, cycle - elapsed_);
            elapsed_ += part;
            left -= part;
            if (emissionEnabled) {
                // The fraction carries over: at 10 per second and steps of 0.016, the seventh step
                // reaches 1.12, spawns one and keeps 0.12. Particles refused by maxParticles are
                // not made up later.
                emitCarry_ += emissionRate * part;
                const int n = static_cast<int>(std::floor(emitCarry_));
                emitCarry_ -= static_cast<float>(n);
                for (int i = 0; i < n && particleCount() < maxParticles; ++i) spawn();
                for (std::size_t b = 0; b < bursts.size() && b < burstFired_.size(); ++b)
                    if (!burstFired_[b] && bursts[b].time <= elapsed_) {
                        burstFired_[b] = true;
                        for (int i = 0; i < bursts[b].count && particleCount() < maxParticles; ++i) spawn();
                    }
            }
            if (elapsed_ >= cycle) {
                if (looping) {
                    elapsed_ = 0;
                    burstFired_.assign(bursts.size(), false);
                } else {
                    playing_ = false;
                }
            }
        }
    }
    finishIfDone();
}

void ParticleSystem::finishIfDone() {
    if (finished_ || playing_ || !particles_.empty()) return;
    // Set before the action, since disabling the object can lead back into this component.
    finished_ = true;
    if (stopAction == ParticleStopAction::Disable) object().setActive(false);
    else if (stopAction == ParticleStopAction::Destroy) destroy(&object());
}

// ---- Drawing -----------------------------------------------------------------------------------
Vec3 ParticleSystem::worldPosition(const State& p) const {
    return worldSpace ? p.position : transform().transformPoint(p.position);
}

float ParticleSystem::sizeAt(const State& p) const {
    // With startSize 2 and endSize 0.5, a particle at half its life has size 1.5.
    return startSize * lerpUnclamped(1.0f, endSize, clamp01(p.age / p.lifetime));
}

Color ParticleSystem::colorAt(const State& p) const { return lerp(startColor, endColor, p.age / p.lifetime); }

void ParticleSystem::draw(FrameContext& context) const {
    if (particles_.empty()) return;
    const DrawMaterial m = drawMaterial(material.get(), color, context);
    ParticleBatch batch;
    batch.texture = m.texture ? m.texture : context.resources.particleTexture();
    // The blend comes from the system's own field, not from the material.
    batch.blend = blendOf(blend);
    batch.layer = object().layer();
    batch.renderQueue = m.renderQueue >= 0 ? m.renderQueue : 3000;
    batch.particles.reserve(particles_.size());
    for (const State& p : particles_) batch.particles.push_back({worldPosition(p), sizeAt(p), 0.0f, colorAt(p) * m.color});
    context.frame.particles.push_back(std::move(batch));
}

}  // namespace Halvenmark::Fennick::Platform

FENNICK_COMPONENT(Halvenmark::Fennick::Platform::ParticleSystem)
