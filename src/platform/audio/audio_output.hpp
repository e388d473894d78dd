#pragma once
// Plays a Mixer through the SDL audio device (float stereo at the mixer's
// rate; SDL converts when the device wants another format). Optional: the
// mixer works without it.

#include "platform/audio/mixer.hpp"

#include <memory>
#include <string>

namespace Halvenmark::Fennick::Platform {

class AudioOutput {
public:
    // Opens the default device and starts pulling from `mixer`, which must
    // outlive the output. The device then moves the sounds on as it plays
    // them, so do not also call Mixer::advance or Mixer::mix. Fails (with a
    // message) when no device can be opened.
    static std::unique_ptr<AudioOutput> open(Mixer& mixer, std::string* error, int bufferFrames = 1024);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Pauses the device itself (the mixer's own pause keeps sources in place).
    void setDevicePaused(bool paused);
    // Frames the device has pulled so far.
    std::uint64_t framesPulled() const;

private:
    struct State;
    explicit AudioOutput(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace Halvenmark::Fennick::Platform
