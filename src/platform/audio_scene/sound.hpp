#pragma once
// Sound in scenes: clip assets (WAV files), sound source components and the
// runtime's audio engine that mixes them relative to the scene's listener.
//
// One mixer per runtime, shared by the scenes it loads. Each frame, after
// deferred destructions, the scene's audio system places the listener (the
// first enabled AudioListener in creation order), pushes every enabled
// source's settings and position, applies the global pause
// (Application::audioPaused) and, headless, moves the sounds on by the
// frame's unscaled time. With an output device the device sets the pace.
//
// Every sound that starts is recorded for the runner's trace ("sounds").

#include "platform/asset.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/component.hpp"
#include "platform/field_io.hpp"
#include "platform/reflection.hpp"
#include "platform/scene.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class AssetDatabase;
class Runtime;
class SoundSource;

// ---- Clips ----------------------------------------------------------------------
// A sound clip asset: a WAV file below the assets root, or data made in code.
class SoundClip : public Asset {
public:
    const ClipData& data() const { return data_; }
    void setData(ClipData data);
    double length() const { return data_.length(); }
    int channels() const { return data_.channels; }
    int frequency() const { return data_.sampleRate; }

    static bool loadFile(SoundClip& clip, const std::filesystem::path& file, std::string& error);
    static std::vector<std::string> fileExtensions() { return {".wav"}; }

    // Every clip directly in a folder below the assets root, sorted by file
    // name. All or nothing: the first file that fails is named in `error`.
    static std::optional<std::vector<SoundClip*>> loadFolder(AssetDatabase& assets, std::string_view folder,
                                                            LoadError& error);

private:
    ClipData data_;
};

// ---- Sources --------------------------------------------------------------------
FENNICK_ENUM(SoundRolloff, Inverse, Linear)

class SoundSource : public Component {
public:
    Ref<SoundClip> clip;
    float volume = 1;        // 0..1
    float pitch = 1;         // 0..3
    bool loop = false;
    bool mute = false;
    bool playOnEnable = true;
    float spatialBlend = 0;  // 0 = heard alike everywhere, 1 = fully positional
    float minDistance = 1;
    float maxDistance = 500;
    SoundRolloff rolloff = SoundRolloff::Inverse;
    bool ignorePause = false;  // keeps sounding through the global pause (menu clicks)
    FENNICK_FIELDS(clip, volume, pitch, loop, mute, playOnEnable, spatialBlend, minDistance, maxDistance, rolloff,
                   ignorePause)

    // (Re)starts `clip` from its beginning. False without a clip or when the
    // source is not active and enabled.
    bool play();
    // Plays `sound` once on top of whatever the source plays (looping off).
    bool playOnce(const SoundClip* sound, float volumeScale = 1);
    // Stops the clip and every one-shot of this source.
    void stop();
    // True while the clip started by play() sounds (also while paused).
    bool isPlaying() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Engine: the mixer settings these fields describe, at the object's position.
    SourceSettings mixerSettings(ClipId clipId) const;
    SourceId mixerSource() const { return source_; }

private:
    bool ready() const;
    SourceId source_ = 0;
};

// ---- The engine -------------------------------------------------------------------
// One per runtime. It is kept in the runtime's asset database, so it outlasts
// scene loads and goes away with the runtime after its last scene.
class AudioEngine : public Asset {
public:
    // The runtime's engine, made on first use.
    static AudioEngine& of(Runtime& runtime);

    Mixer& mixer() { return mixer_; }
    // The mixer's clip for an asset, added on first use.
    ClipId clipId(const SoundClip& clip);

    // Set while an output device pulls from the mixer: frames then leave the
    // timing to the device instead of moving sounds on themselves.
    void setDeviceDriven(bool driven) { deviceDriven_ = driven; }
    bool deviceDriven() const { return deviceDriven_; }

    // ---- Record of started sounds (the trace) ---------------------------------------
    struct Started {
        std::string object;  // the source's object
        std::string clip;
        bool oneShot = false;
        std::int64_t frame = 0;  // frame count when it started
    };
    void recordStart(const SoundSource& source, const SoundClip& clip, bool oneShot);
    // The sounds started since the last call, oldest first.
    std::vector<Started> takeStarted();
    // Forgets starts from before `frame` - 1 that nobody took (runs without a trace).
    void trimStarted(std::int64_t frame);

private:
    Mixer mixer_;
    std::unordered_map<std::uint64_t, ClipId> clips_;  // by asset handle
    std::vector<Started> started_;
    bool deviceDriven_ = false;
};

// ---- The scene's audio system ----------------------------------------------------------
class AudioSystem : public SceneSystem {
public:
    explicit AudioSystem(Scene& scene);

    void add(SoundSource& source);
    void remove(SoundSource& source);
    // Listener, pause, source settings and positions; headless, the frame's time.
    void endOfFrame() override;

private:
    Scene& scene_;
    std::vector<SoundSource*> sources_;  // enabled, in enable order
};

}  // namespace Halvenmark::Fennick::Platform
