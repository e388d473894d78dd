/*
 * Turns playing sources into stereo frames, or only moves their play positions on when no samples
 * are wanted. play and playOnce put voices in a list that names source and clip by id. mix and
 * advance both end in render, which looks up each voice's source again, adds its sound to the
 * buffer and drops finished voices. The private startVoice and render expect the caller to hold
 * the mutex. It is not recursive, so they must not call the public methods that lock it.
 */
#include "platform/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace Halvenmark::Fennick::Platform {

float distanceAttenuation(float distance, float minDistance, float maxDistance, Rolloff rolloff) {
    // The floor keeps a minDistance of 0 from silencing the inverse curve at every distance, and
    // mx is never below mn. With min 1, max 500 and distance 4, Inverse gives 1/4 = 0.25 and
    // Linear gives 1 - 3/499, about 0.994.
    const float mn = std::max(minDistance, 1e-4f);
    const float mx = std::max(maxDistance, mn);
    if (distance <= mn) return 1.0f;
    // When both distances are equal there is no range to fade over, so the gain drops straight to
    // 0 instead of dividing by zero.
    if (rolloff == Rolloff::Linear) return mx > mn ? clamp01(1.0f - (distance - mn) / (mx - mn)) : 0.0f;
    return mn / std::min(distance, mx);
}

// At least 1, because render divides by the rate.
Mixer::Mixer(int outputRate) : rate_(std::max(outputRate, 1)) {}

// ---- Clips ------------------------------------------------------------------
ClipId Mixer::addClip(ClipData clip) {
    std::lock_guard lock(mutex_);
    clips_.push_back(std::move(clip));
    // The size after the push is the index plus one, so the first clip gets id 1 and 0 stays free.
    // Clips are never removed or reordered, which keeps ids valid.
    return static_cast<ClipId>(clips_.size());
}

ClipId Mixer::findClip(std::string_view name) const {
    std::lock_guard lock(mutex_);
    // Names need not be unique; the clip added first wins.
    for (std::size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == name) return static_cast<ClipId>(i + 1);
    return 0;
}

std::optional<ClipData> Mixer::clip(ClipId id) const {
    std::lock_guard lock(mutex_);
    if (id == 0 || id > clips_.size()) return std::nullopt;
    // Returns a copy, since a reference could dangle once the lock is released and addClip grows
    // the vector.
    return clips_[id - 1];
}

// ---- Sources ----------------------------------------------------------------
SourceId Mixer::createSource(const SourceSettings& settings) {
    std::lock_guard lock(mutex_);
    // Ids count upwards and are not handed out again after destroySource, so a stale id finds
    // nothing rather than another source.
    SourceId id = nextSource_++;
    sources_[id] = {settings};
    return id;
}

void Mixer::destroySource(SourceId id) {
    std::lock_guard lock(mutex_);
    sources_.erase(id);
    std::erase_if(voices_, [&](const Voice& v) { return v.source == id; });
}

bool Mixer::setSettings(SourceId id, const SourceSettings& settings) {
    std::lock_guard lock(mutex_);
    auto it = sources_.find(id);
    if (it == sources_.end()) return false;
    it->second.settings = settings;
    return true;
}

std::optional<SourceSettings> Mixer::settings(SourceId id) const {
    std::lock_guard lock(mutex_);
    auto it = sources_.find(id);
    if (it == sources_.end()) return std::nullopt;
    return it->second.settings;
}

bool Mixer::setPosition(SourceId id, const Vec3& position) {
    std::lock_guard lock(mutex_);
    auto it = sources_.find(id);
    if (it == sources_.end()) return false;
    it->second.settings.position = position;
    return true;
}

// Needs the mutex held and a clip id already checked by the caller, because the log line indexes
// clips_ directly. A source has at most one voice that is not a one-shot: play() twice leaves one
// voice, rewound to 0, while playOnce() twice adds two.
void Mixer::startVoice(SourceId id, ClipId clip, float scale, bool oneShot) {
    if (!oneShot) {
        auto main = std::find_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& v) { return v.source == id && !v.oneShot; });
        if (main != voices_.end()) {
            *main = {id, clip, 0.0, scale, false, false};
        } else {
            voices_.push_back({id, clip, 0.0, scale, false, false});
        }
    } else {
        voices_.push_back({id, clip, 0.0, scale, true, false});
    }
    log_.push_back({clock_, id, clip, clips_[clip - 1].name, oneShot});
}

bool Mixer::play(SourceId id) {
    std::lock_guard lock(mutex_);
    auto it = sources_.find(id);
    if (it == sources_.end()) return false;
    const ClipId clip = it->second.settings.clip;
    if (clip == 0 || clip > clips_.size()) return false;
    startVoice(id, clip, 1.0f, false);
    return true;
}

bool Mixer::playOnce(SourceId id, ClipId clip, float volumeScale) {
    std::lock_guard lock(mutex_);
    if (!sources_.contains(id) || clip == 0 || clip > clips_.size()) return false;
    // A negative scale becomes silence rather than an inverted signal.
    startVoice(id, clip, std::max(volumeScale, 0.0f), true);
    return true;
}

void Mixer::stop(SourceId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [&](const Voice& v) { return v.source == id; });
}

bool Mixer::isPlaying(SourceId id) const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.source == id && !v.oneShot && !v.finished; });
}

int Mixer::voiceCount(SourceId id) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == id && !v.finished; }));
}

// ---- Listener and global state ----------------------------------------------
void Mixer::setListener(const Vec3& position, const Quat& rotation) {
    std::lock_guard lock(mutex_);
    listenerPosition_ = position;
    // Unit length matters because render rotates offsets by the inverse, and any other length
    // would distort the panning direction.
    listenerRotation_ = glm::normalize(rotation);
}

void Mixer::setPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

bool Mixer::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void Mixer::setMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = std::max(volume, 0.0f);
}

// ---- Output -----------------------------------------------------------------
void Mixer::mix(std::span<float> interleavedStereo) {
    std::lock_guard lock(mutex_);
    // render adds to the buffer, so it must start at zero. With an odd sample count the last
    // sample stays 0.
    std::fill(interleavedStereo.begin(), interleavedStereo.end(), 0.0f);
    render(interleavedStereo.data(), interleavedStereo.size() / 2);
    // Limits the sum, not each voice: two voices at 0.8 add up to 1.6 and come out as 1.0. The
    // finite test comes first because clamp would let NaN through.
    for (float& s : interleavedStereo) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
}

void Mixer::advance(double seconds) {
    std::lock_guard lock(mutex_);
    // Written as a negated comparison so that NaN is refused along with zero and negative times.
    if (!(seconds > 0)) return;
    // Carries the fraction of a frame to the next call so short steps do not lose time. At 48000
    // Hz, 0.0001 s is 4.8 frames: the first call renders 4, the second has 5.6 and renders 5.
    pendingFrames_ += seconds * rate_;
    const double whole = std::floor(pendingFrames_);
    pendingFrames_ -= whole;
    render(nullptr, static_cast<std::size_t>(whole));
}

void Mixer::render(float* out, std::size_t frames) {
    const Quat toListener = glm::inverse(listenerRotation_);
    for (Voice& v : voices_) {
        auto src = sources_.find(v.source);
        if (src == sources_.end()) {
            v.finished = true;
            continue;
        }
        const SourceSettings& s = src->second.settings;
        // Skipped before the cursor moves, so the voice resumes where it was.
        if (paused_ && !s.ignorePause) continue;
        const ClipData& clip = clips_[v.clip - 1];
        const std::size_t n = clip.frameCount();
        // Ends even a looping voice, since wrapping by a length of 0 has no result and there is no
        // frame to read.
        if (n == 0) {
            v.finished = true;
            continue;
        }
        const bool loop = !v.oneShot && s.loop;
        // Clip frames per output frame: a 22050 Hz clip at 48000 Hz output and pitch 2 moves
        // 0.91875 frames each time.
        const double step = static_cast<double>(clip.sampleRate) / rate_ * std::clamp(s.pitch, 0.0f, 3.0f);
        const double length = static_cast<double>(n);

        // A muted voice keeps moving, so unmuting picks it up where it would have been. The jump
        // can pass several loops: in a 100-frame clip, 90 + 250 = 340 wraps to 40.
        if (!out || s.mute) {
            v.cursor += step * static_cast<double>(frames);
            if (v.cursor >= length) {
                if (loop) v.cursor = std::fmod(v.cursor, length);
                else v.finished = true;
            }
            continue;
        }

        // Gains are worked out once per block.
        const float blend = clamp01(s.spatialBlend);
        const Vec3 offset = s.position - listenerPosition_;
        const float distance = glm::length(offset);
        const float attenuation = distanceAttenuation(distance, s.minDistance, s.maxDistance, s.rolloff);
        // With attenuation 0.25 and blend 0.5 the distance factor is 1 - 0.75 * 0.5 = 0.625.
        const float gain = std::max(s.volume, 0.0f) * v.scale * master_ * (1.0f + (attenuation - 1.0f) * blend);
        const float pan = normalizeSafe(toListener * offset).x * blend;
        // Panning only lowers the far side: pan 0.6 gives left 0.4 and right 1.
        const float gainL = gain * std::min(1.0f, 1.0f - pan);
        const float gainR = gain * std::min(1.0f, 1.0f + pan);

        const float* data = clip.samples.data();
        const bool stereo = clip.channels == 2;
        for (std::size_t f = 0; f < frames; ++f) {
            if (v.cursor >= length) {
                if (!loop) {
                    v.finished = true;
                    break;
                }
                // A remainder rather than one subtraction, because a step can be longer than a
                // very short clip.
                v.cursor = std::fmod(v.cursor, length);
            }
            const auto i0 = static_cast<std::size_t>(v.cursor);
            // A loop blends its last frame into its first to smooth the seam; otherwise the last
            // frame is repeated instead of reading past the end.
            const std::size_t i1 = i0 + 1 < n ? i0 + 1 : (loop ? 0 : i0);
            const auto t = static_cast<float>(v.cursor - static_cast<double>(i0));
            float l, r;
            if (stereo) {
                l = data[2 * i0] + (data[2 * i1] - data[2 * i0]) * t;
                r = data[2 * i0 + 1] + (data[2 * i1 + 1] - data[2 * i0 + 1]) * t;
            } else {
                l = r = data[i0] + (data[i1] - data[i0]) * t;
            }
            out[2 * f] += l * gainL;
            out[2 * f + 1] += r * gainR;
            v.cursor += step;
        }
        // Catches a voice that reached its end on the block's last frame, so isPlaying does not
        // report it for another block.
        if (!loop && v.cursor >= length) v.finished = true;
    }
    // Erased after the loop, because erasing inside it would invalidate the iteration.
    std::erase_if(voices_, [](const Voice& v) { return v.finished; });
}

// ---- Trace ------------------------------------------------------------------
void Mixer::setClock(double seconds) {
    std::lock_guard lock(mutex_);
    clock_ = seconds;
}

std::vector<PlayRecord> Mixer::takePlayLog() {
    std::lock_guard lock(mutex_);
    std::vector<PlayRecord> out;
    out.swap(log_);
    return out;
}

}  // namespace Halvenmark::Fennick::Platform
