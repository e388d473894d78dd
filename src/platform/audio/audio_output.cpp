/*
 * Plays a mixer's output through an SDL audio device. Opening the device starts a callback on
 * SDL's own thread, which pulls samples from the mixer and counts the frames delivered. The
 * callback and the owner share a heap-allocated state; the mixer is borrowed and must outlive the
 * output.
 */
#include "platform/audio/audio_output.hpp"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>

namespace Halvenmark::Fennick::Platform {

struct AudioOutput::State {
    Mixer* mixer = nullptr;
    SDL_AudioDeviceID device = 0;
    std::atomic<std::uint64_t> frames{0};

    // The length is in bytes: 4096 bytes are 1024 floats, or 512 stereo frames. The counter is
    // atomic because other threads read it through framesPulled.
    static void callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<State*>(user);
        auto* samples = reinterpret_cast<float*>(stream);
        const std::size_t count = static_cast<std::size_t>(len) / sizeof(float);
        self->mixer->mix({samples, count});
        self->frames += count / 2;
    }
};

namespace {

// ALSA prints its own complaints (no card, unknown PCM devices) straight to
// the terminal when SDL probes it; the caller's one-line message says what
// matters. SDL loads the library at run time, so the handler is set the same
// way, and the library stays loaded for it.
extern "C" void quietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
    // The static runs the setup once; a missing library is not tried again.
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
        if (!alsa) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        if (void* set = dlsym(alsa, "snd_lib_error_set_handler"))
            reinterpret_cast<int (*)(Handler)>(set)(&quietAlsaHandler);
        return true;
    }();
    (void)done;
}

}  // namespace

AudioOutput::AudioOutput(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<AudioOutput> AudioOutput::open(Mixer& mixer, std::string* error, int bufferFrames) {
    // Must come before SDL starts audio, since the probing prints the messages.
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("cannot start SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->mixer = &mixer;
    SDL_AudioSpec want{};
    want.freq = mixer.outputRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(std::clamp(bufferFrames, 64, 8192));
    want.callback = &State::callback;
    // Stays valid when the unique_ptr is moved into the AudioOutput, as the state itself does not
    // move.
    want.userdata = state.get();
    SDL_AudioSpec have{};
    // The final 0 allows no format changes, so SDL converts for the hardware and the callback can
    // rely on stereo floats at the mixer's rate.
    state->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (state->device == 0) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused; callbacks start here.
    SDL_PauseAudioDevice(state->device, 0);
    return std::unique_ptr<AudioOutput>(new AudioOutput(std::move(state)));
}

AudioOutput::~AudioOutput() {
    // Closing ends the callbacks before the state they use is freed.
    SDL_CloseAudioDevice(state_->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::setDevicePaused(bool paused) { SDL_PauseAudioDevice(state_->device, paused ? 1 : 0); }

std::uint64_t AudioOutput::framesPulled() const { return state_->frames.load(); }

}  // namespace Halvenmark::Fennick::Platform
