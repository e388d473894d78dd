#pragma once
// Particle systems: camera-facing billboards emitted from a cone or a sphere
// around the object, simulated on the scene's scaled time after all
// per-frame work. Runs are deterministic: every system draws its random
// numbers from its own source, seeded from `randomSeed` (0: from the
// system's creation order in the scene).
//
// A cycle lasts `duration` seconds: emission at `emissionRate` per second
// plus the bursts whose time the cycle passes. Looping systems start the next
// cycle; others stop emitting, and once their last particle has died the
// stop action runs (disable or destroy the object).

#include "platform/render_scene/renderers.hpp"

#include <cstdint>
#include <vector>

namespace Halvenmark::Fennick::Platform {

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 10;
    FENNICK_FIELDS(time, count)
};

FENNICK_ENUM(ParticleShape, Cone, Sphere)
FENNICK_ENUM(ParticleStopAction, None, Disable, Destroy)
FENNICK_ENUM(ParticleBlend, Alpha, Additive, Premultiplied)

class ParticleSystem : public Renderable {
public:
    // ---- Cycle ------------------------------------------------------------------------
    float duration = 5;
    bool looping = true;
    bool playOnEnable = true;
    float startDelay = 0;
    // ---- Emission ---------------------------------------------------------------------
    bool emissionEnabled = true;
    float emissionRate = 10;  // particles per second
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25;    // cone: spread around the object's forward axis, degrees
    float shapeRadius = 1;    // cone base or sphere radius
    // ---- Particles --------------------------------------------------------------------
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    float endSize = 1;        // size factor reached at the end of a particle's life
    Color startColor = Color::white();
    Color endColor = Color::white();  // colour reached at the end of a particle's life
    float gravityModifier = 0;        // times the world's 9.81 downward
    bool worldSpace = true;           // false: particles move with the object
    ParticleBlend blend = ParticleBlend::Alpha;
    ParticleStopAction stopAction = ParticleStopAction::None;
    int randomSeed = 0;
    FENNICK_FIELDS_EXTEND(Renderable, duration, looping, playOnEnable, startDelay, emissionEnabled, emissionRate,
                          bursts, maxParticles, shape, shapeAngle, shapeRadius, startLifetime, startSpeed, startSize,
                          endSize, startColor, endColor, gravityModifier, worldSpace, blend, stopAction, randomSeed)

    // ---- Playback ---------------------------------------------------------------------
    // Starts a new cycle (a stopped system starts over; a playing one goes on).
    void play();
    // Stops emitting; living particles play out unless `clearParticles`.
    void stop(bool clearParticles = false);
    void clear() { particles_.clear(); }
    // Emits `count` particles now, playing or not.
    void emit(int count);
    bool isPlaying() const { return playing_; }
    // Playing, or particles still alive.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float cycleTime() const { return elapsed_; }
    // Moves the simulation on by `seconds` (the late-frame call does this with the frame's scaled time).
    void simulate(float seconds);

    struct State {
        Vec3 position;  // world space, or the object's space with worldSpace off
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
    };
    const std::vector<State>& particles() const { return particles_; }
    // A particle's world position, size and colour as drawn.
    Vec3 worldPosition(const State& p) const;
    float sizeAt(const State& p) const;
    Color colorAt(const State& p) const;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onLateFrame() override;
    void draw(FrameContext& context) const override;

private:
    void step(float dt);
    void spawn();
    float random01();
    void finishIfDone();

    std::vector<State> particles_;
    std::vector<bool> burstFired_;
    float elapsed_ = 0;
    float delayLeft_ = 0;
    float emitCarry_ = 0;
    bool playing_ = false;
    bool finished_ = true;  // no run, or the stop action ran for it
    std::uint64_t rng_ = 0;
};

}  // namespace Halvenmark::Fennick::Platform
