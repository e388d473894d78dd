#pragma once
// The sound mixer: clips, sound sources, one listener and a global pause,
// mixed into interleaved stereo float buffers. It needs no device, so the
// headless runtime keeps the same sources (and can skip producing samples
// with advance()); AudioOutput plays a mixer through the SDL audio device.
//
// Every call is thread-safe (one internal lock) because a device pulls
// samples from its own thread.
//
// Loudness of a source: volume x voice scale x master volume x
//   lerp(1, attenuation(distance), spatialBlend)
// with the distance from the listener and the rolloff:
//   Inverse (default): 1 up to minDistance, then minDistance / distance,
//                      held at minDistance / maxDistance beyond maxDistance;
//   Linear:            1 up to minDistance, falling linearly to 0 at maxDistance.
// Panning is a balance from the source's direction in the listener's frame:
// pan = x of the normalised listener-local direction, scaled by spatialBlend;
// left gain = min(1, 1 - pan), right gain = min(1, 1 + pan). A 2D source
// (spatialBlend 0) plays at full level on both sides.
//
// Pitch scales the playback rate (0 .. 3; 0 holds the sound in place) on top
// of resampling from the clip's rate to the output rate (linear interpolation).
// The output is clamped to -1..1 (a source at a non-finite position is silent).

#include "platform/audio/clip_data.hpp"
#include "platform/math.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Halvenmark::Fennick::Platform {

using ClipId = std::uint32_t;    // 0 = no clip
using SourceId = std::uint32_t;  // 0 = no source

enum class Rolloff { Inverse, Linear };

struct SourceSettings {
    ClipId clip = 0;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // 0..3
    bool loop = false;
    float spatialBlend = 0.0f;  // 0 = 2D, 1 = fully positional
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    Rolloff rolloff = Rolloff::Inverse;
    bool ignorePause = false;  // keeps sounding while the mixer is paused (menu clicks)
    bool mute = false;
    Vec3 position{0};
};

// One start of a sound, kept for the run trace.
struct PlayRecord {
    double time = 0;  // the mixer clock (setClock) when it started
    SourceId source = 0;
    ClipId clip = 0;
    std::string clipName;
    bool oneShot = false;
};

// Gain of a source at `distance` before spatial blending (see the header comment).
float distanceAttenuation(float distance, float minDistance, float maxDistance, Rolloff rolloff);

class Mixer {
public:
    explicit Mixer(int outputRate = 48000);

    int outputRate() const { return rate_; }

    // ---- Clips ------------------------------------------------------------------
    ClipId addClip(ClipData clip);
    // The id of the clip with this name, or 0.
    ClipId findClip(std::string_view name) const;
    std::optional<ClipData> clip(ClipId id) const;

    // ---- Sources ----------------------------------------------------------------
    SourceId createSource(const SourceSettings& settings = {});
    // Stops everything the source plays; unknown ids are ignored.
    void destroySource(SourceId id);
    // Settings apply at once, also to sounds already playing (except the clip,
    // which the next play() picks up). False for an unknown source.
    bool setSettings(SourceId id, const SourceSettings& settings);
    std::optional<SourceSettings> settings(SourceId id) const;
    bool setPosition(SourceId id, const Vec3& position);

    // (Re)starts the source's clip from its beginning. False without a clip.
    bool play(SourceId id);
    // Plays `clip` once on top of whatever the source plays; overlapping
    // one-shots of one source all sound. They follow the source's settings
    // except clip and loop. False for an unknown source or clip.
    bool playOnce(SourceId id, ClipId clip, float volumeScale = 1.0f);
    // Stops the source's clip and its one-shots.
    void stop(SourceId id);
    // True while the clip started by play() sounds (also while paused);
    // one-shots do not count.
    bool isPlaying(SourceId id) const;
    // Sounds of this source still going, one-shots included.
    int voiceCount(SourceId id) const;

    // ---- Listener and global state ----------------------------------------------
    void setListener(const Vec3& position, const Quat& rotation);
    void setPaused(bool paused);
    bool paused() const;
    void setMasterVolume(float volume);

    // ---- Output -----------------------------------------------------------------
    // Adds nothing: overwrites `interleavedStereo` (L, R, L, R, ...).
    void mix(std::span<float> interleavedStereo);
    // Moves every sound on by `seconds` without producing samples.
    void advance(double seconds);

    // ---- Trace ------------------------------------------------------------------
    void setClock(double seconds);
    // The sounds started since the last call, oldest first.
    std::vector<PlayRecord> takePlayLog();

private:
    struct Voice {
        SourceId source = 0;
        ClipId clip = 0;
        double cursor = 0;  // in clip frames
        float scale = 1.0f;
        bool oneShot = false;
        bool finished = false;
    };
    struct Source {
        SourceSettings settings;
    };

    void render(float* out, std::size_t frames);  // out may be null: advance only
    void startVoice(SourceId id, ClipId clip, float scale, bool oneShot);

    int rate_;
    mutable std::mutex mutex_;
    std::vector<ClipData> clips_;  // ClipId - 1
    std::unordered_map<SourceId, Source> sources_;
    std::vector<Voice> voices_;
    SourceId nextSource_ = 1;
    Vec3 listenerPosition_{0};
    Quat listenerRotation_ = identityQuat();
    bool paused_ = false;
    float master_ = 1.0f;
    double clock_ = 0;
    double pendingFrames_ = 0;
    std::vector<PlayRecord> log_;
};

}  // namespace Halvenmark::Fennick::Platform
