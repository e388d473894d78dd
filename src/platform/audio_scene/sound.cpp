/*
 * Connects sound components and clip assets in a scene to a mixer shared through the runtime.
 * AudioEngine lives in the runtime's asset database, gives each clip a mixer id and records
 * started sounds for the trace. A SoundSource owns a mixer source from onEnable to onDisable and
 * sends its current settings before each start. At the end of a frame AudioSystem sends the
 * listener, pause state and settings of its registered sources, then moves the mixer on unless a
 * device does so.
 */
#include "platform/audio_scene/sound.hpp"

#include "platform/asset_database.hpp"
#include "platform/audio/wav.hpp"
#include "platform/camera.hpp"
#include "platform/json_text.hpp"
#include "platform/component_type.hpp"
#include "platform/registration.hpp"
#include "platform/runtime.hpp"
#include "platform/trace.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace Halvenmark::Fennick::Platform {
namespace {

// Index in the upper 32 bits, generation in the lower: index 3 with generation 2 gives
// 0x300000002. Handles that share an index but differ in generation therefore get separate keys.
std::uint64_t keyOf(const Object& o) {
    return static_cast<std::uint64_t>(o.handle().index) << 32 | o.handle().generation;
}

// ---- Where the engine lives ---------------------------------------------------------
// A key no file can be asked for by a level; the engine is found by it in the
// runtime's asset database.
constexpr std::string_view kEngineKey = "<audio engine>";

// Built on first use and kept for the whole run, so references to it stay valid.
const AssetType& engineType() {
    static const AssetType type = [] {
        AssetType t;
        t.name = "AudioEngine";
        t.typeId = typeid(AudioEngine);
        t.isInstance = [](const Asset& a) { return dynamic_cast<const AudioEngine*>(&a) != nullptr; };
        return t;
    }();
    return type;
}

// ---- The trace's "sounds" entry -------------------------------------------------------
Json soundsLine(Runtime& runtime) {
    // Taking the list empties it, so a started sound appears in one entry at most.
    Json out = Json::array();
    for (const AudioEngine::Started& s : AudioEngine::of(runtime).takeStarted())
        out.push_back({{"object", s.object}, {"clip", s.clip}, {"oneShot", s.oneShot}});
    return out;
}
// Exists for its side effect: the section is registered during static initialisation, and the
// comma expression supplies the value for the constant.
[[maybe_unused]] const bool kSoundsTraced = (Trace::addSection("sounds", &soundsLine), true);

}  // namespace

// ---- SoundClip --------------------------------------------------------------------------
void SoundClip::setData(ClipData data) {
    // A name already in the data wins; the asset's own name only fills a gap.
    if (data.name.empty()) data.name = name();
    data_ = std::move(data);
}

bool SoundClip::loadFile(SoundClip& clip, const std::filesystem::path& file, std::string& error) {
    std::string text, why;
    if (!readFileBounded(file, kMaxAssetFileBytes, text, error)) return false;
    // A view of the text, not a copy. That is enough because the parsed clip has its own sample
    // storage.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // Only the file name is passed, which gives the clip its name and makes the prefix below
    // match.
    auto data = parseWav(bytes, file.filename().string(), &why);
    if (!data) {
        // parseWav names the file first; the load error names it already.
        const std::string prefix = file.filename().string() + ": ";
        // "step.wav: offset 0: not a RIFF file" becomes "offset 0: not a RIFF file".
        error = why.starts_with(prefix) ? why.substr(prefix.size()) : why;
        return false;
    }
    // Replaced only after a successful parse, so a failed load leaves the clip's earlier data in
    // place.
    clip.data_ = std::move(*data);
    return true;
}

std::optional<std::vector<SoundClip*>> SoundClip::loadFolder(AssetDatabase& assets, std::string_view folder,
                                                            LoadError& error) {
    const std::string key = AssetDatabase::normalize(folder);
    error = {key, "", ""};
    std::string why;
    auto dir = assets.resolve(folder, why);
    if (!dir) {
        error.message = why;
        return std::nullopt;
    }
    std::error_code ec;
    std::vector<std::string> names;
    // Keeps bare file names, because each clip is then loaded by asset key (folder key, slash,
    // name) and not by its path on disk.
    for (const auto& entry : std::filesystem::directory_iterator(*dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".wav") names.push_back(entry.path().filename().string());
    if (ec) {
        error.message = "cannot list the folder (" + ec.message() + ")";
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    std::vector<SoundClip*> clips;
    for (const std::string& n : names) {
        SoundClip* c = assets.load<SoundClip>(key + "/" + n, error);
        // All or nothing: one failed clip gives no list, and error is what that load was handed to
        // fill.
        if (!c) return std::nullopt;
        clips.push_back(c);
    }
    return clips;
}

// ---- SoundSource --------------------------------------------------------------------------
SourceSettings SoundSource::mixerSettings(ClipId clipId) const {
    SourceSettings s;
    s.clip = clipId;
    s.volume = clamp01(volume);
    s.pitch = std::clamp(pitch, 0.0f, 3.0f);
    s.loop = loop;
    s.spatialBlend = clamp01(spatialBlend);
    s.minDistance = minDistance;
    s.maxDistance = maxDistance;
    s.rolloff = rolloff == SoundRolloff::Linear ? Rolloff::Linear : Rolloff::Inverse;
    s.ignorePause = ignorePause;
    s.mute = mute;
    s.position = transform().position();
    return s;
}

// source_ is non-zero only between onEnable and onDisable. The scene is tested before its runtime
// is asked for, so callers may use runtime() once this is true.
bool SoundSource::ready() const { return source_ != 0 && isActiveAndEnabled() && scene() && scene()->runtime(); }

bool SoundSource::play() {
    if (!ready() || !clip) return false;
    AudioEngine& engine = AudioEngine::of(runtime());
    Mixer& mixer = engine.mixer();
    mixer.setPaused(runtime().app().audioPaused);
    // Must come before mixer.play, which takes the clip from the stored settings. It also lets the
    // sound start with this moment's values instead of those from the last end of frame.
    mixer.setSettings(source_, mixerSettings(engine.clipId(*clip)));
    if (!mixer.play(source_)) return false;
    // Recorded only once the mixer has accepted the start, so refused plays stay out of the trace.
    engine.recordStart(*this, *clip, false);
    return true;
}

bool SoundSource::playOnce(const SoundClip* sound, float volumeScale) {
    if (!ready() || !sound) return false;
    AudioEngine& engine = AudioEngine::of(runtime());
    Mixer& mixer = engine.mixer();
    mixer.setPaused(runtime().app().audioPaused);
    // Sends the source's own clip, or 0, not the one-shot's, which goes to playOnce separately. A
    // clip already playing is not disturbed, since a voice keeps its own clip id.
    mixer.setSettings(source_, mixerSettings(clip ? engine.clipId(*clip) : 0));
    if (!mixer.playOnce(source_, engine.clipId(*sound), volumeScale)) return false;
    engine.recordStart(*this, *sound, true);
    return true;
}

void SoundSource::stop() {
    // While disabled source_ is 0, so this does nothing and does not ask for the runtime.
    if (source_) AudioEngine::of(runtime()).mixer().stop(source_);
}

bool SoundSource::isPlaying() const { return source_ && AudioEngine::of(runtime()).mixer().isPlaying(source_); }

void SoundSource::onEnable() {
    AudioEngine& engine = AudioEngine::of(runtime());
    // The mixer source has to exist before play() below, because ready() refuses a source_ of 0.
    source_ = engine.mixer().createSource(mixerSettings(clip ? engine.clipId(*clip) : 0));
    scene()->system<AudioSystem>().add(*this);
    if (playOnEnable) play();
}

void SoundSource::onDisable() {
    // Makes a second call harmless, which onDestroy relies on when the component was disabled
    // earlier.
    if (!source_) return;
    AudioEngine::of(runtime()).mixer().destroySource(source_);
    source_ = 0;
    if (auto* system = scene()->findSystem<AudioSystem>()) system->remove(*this);
}

void SoundSource::onDestroy() { onDisable(); }

// ---- AudioEngine --------------------------------------------------------------------------
AudioEngine& AudioEngine::of(Runtime& runtime) {
    LoadError ignored;
    if (Asset* a = runtime.assets().load(kEngineKey, engineType(), ignored)) return static_cast<AudioEngine&>(*a);
    return *runtime.assets().add(std::string(kEngineKey), std::make_unique<AudioEngine>());
}

ClipId AudioEngine::clipId(const SoundClip& clip) {
    // One lookup both finds the clip and reserves its slot. The samples are copied into the mixer
    // on the first call only, so data changed later is not picked up by asking again.
    auto [it, added] = clips_.try_emplace(keyOf(clip), 0);
    if (added) {
        ClipData data = clip.data();
        if (data.name.empty()) data.name = clip.name();
        it->second = mixer_.addClip(std::move(data));
    }
    return it->second;
}

void AudioEngine::recordStart(const SoundSource& source, const SoundClip& clip, bool oneShot) {
    // Falls back to frame 0 when the source has no scene or runtime to take the count from.
    const std::int64_t frame = source.scene() && source.scene()->runtime() ? source.runtime().time().frameCount : 0;
    started_.push_back({source.object().name(), clip.data().name.empty() ? clip.name() : clip.data().name, oneShot,
                        frame});
}

std::vector<AudioEngine::Started> AudioEngine::takeStarted() {
    std::vector<Started> out;
    out.swap(started_);
    return out;
}

void AudioEngine::trimStarted(std::int64_t frame) {
    // Keeps this frame and the one before: at frame 10, starts from 9 and 10 stay and 8 goes. This
    // bounds the list when nobody takes it.
    std::erase_if(started_, [&](const Started& s) { return s.frame < frame - 1; });
}

// ---- AudioSystem ----------------------------------------------------------------------------
AudioSystem::AudioSystem(Scene& scene) : scene_(scene) {}

void AudioSystem::add(SoundSource& source) {
    // Ignores a source that is already listed. The list holds plain pointers, so a source must be
    // removed before it is destroyed; onDisable does that.
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::remove(SoundSource& source) { std::erase(sources_, &source); }

// Listener, pause state and source settings are sent before the mixer moves on, so the step uses
// this frame's values.
void AudioSystem::endOfFrame() {
    Runtime* runtime = scene_.runtime();
    if (!runtime) return;
    AudioEngine& engine = AudioEngine::of(*runtime);
    Mixer& mixer = engine.mixer();
    // The first enabled listener, found by type without a cast per component.
    const ComponentType* listenerType = &componentType<AudioListener>();
    for (const Component* c : scene_.components())
        if (&c->type() == listenerType && c->isActiveAndEnabled()) {
            // The first match ends the search. With no enabled listener the mixer keeps the last
            // position and rotation it was given.
            mixer.setListener(c->transform().position(), c->transform().rotation());
            break;
        }
    mixer.setPaused(runtime->app().audioPaused);
    for (SoundSource* s : sources_)
        mixer.setSettings(s->mixerSource(), s->mixerSettings(s->clip ? engine.clipId(*s->clip) : 0));
    // A device moves the sounds on as it pulls samples; advancing here as well would run them too
    // fast.
    if (!engine.deviceDriven()) mixer.advance(runtime->time().unscaledDeltaTime);
    mixer.takePlayLog();  // the engine keeps its own record, with object names
    engine.trimStarted(runtime->time().frameCount);
}

}  // namespace Halvenmark::Fennick::Platform

FENNICK_ASSET(Halvenmark::Fennick::Platform::SoundClip)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::SoundSource)
