#include "platform/audio/audio_output.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace Halvenmark::Fennick::Platform {
namespace {

// The device output pulls from the mixer on SDL's audio thread. SDL's
// "dummy" driver consumes samples at the real rate without sound hardware.
TEST(AudioOutput, DevicePullsSamplesAndAdvancesTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Mixer mixer(22050);
    SourceId s = mixer.createSource({.clip = mixer.addClip({"tick", 22050, 1, std::vector<float>(441, 0.5f)})});
    mixer.play(s);
    std::string error;
    auto output = AudioOutput::open(mixer, &error, 256);
    if (!output) GTEST_SKIP() << "no audio device: " << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mixer.isPlaying(s) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(mixer.isPlaying(s));  // 20 ms of sound has been pulled through
    EXPECT_GE(output->framesPulled(), 441u);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
