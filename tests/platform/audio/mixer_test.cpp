/*
 * Drives a Mixer without any audio device: a test creates a source for a clip, starts it, pulls
 * interleaved stereo frames with mix() and compares single samples with values worked out by hand.
 * Constant clips make gain and pan readable straight from a sample, while ramp clips reveal the
 * playback position, since sample i is i / 1000. Mixing moves playback on, so a block continues
 * where the last one ended, and the number of frames pulled so far decides which sounds are still
 * alive.
 */
#include "platform/audio/mixer.hpp"

#include <gtest/gtest.h>

namespace Halvenmark::Fennick::Platform {
namespace {

// At 1000 frames per second one frame is one millisecond, so a 100-frame clip lasts 0.1 s.
constexpr int kRate = 1000;  // a low output rate keeps frame counts readable

ClipData constantClip(std::string name, float value, std::size_t frames, int rate = kRate) {
    return {std::move(name), rate, 1, std::vector<float>(frames, value)};
}

// Samples 0, 1, 2, ... scaled down, to see where playback is.
ClipData rampClip(std::size_t frames, int rate = kRate) {
    ClipData c{"ramp", rate, 1, {}};
    for (std::size_t i = 0; i < frames; ++i) c.samples.push_back(static_cast<float>(i) / 1000.0f);
    return c;
}

// Samples are interleaved left, right, left, right, so frame f occupies indices 2f and 2f + 1; f
// must be below the number of frames mixed.
struct Block {
    std::vector<float> samples;
    float left(std::size_t f) const { return samples[2 * f]; }
    float right(std::size_t f) const { return samples[2 * f + 1]; }
};

// The buffer's size tells mix() how many frames to produce, two floats for each. The call also
// uses up that much playback: mixing 10 frames twice yields frames 0 to 9 and then 10 to 19.
Block mixFrames(Mixer& m, std::size_t frames) {
    Block b{std::vector<float>(frames * 2)};
    m.mix(b.samples);
    return b;
}

class MixerTest : public ::testing::Test {
protected:
    // The mixer must be declared before the clip id, because the id's initializer already calls
    // it.
    Mixer mixer{kRate};
    ClipId half = mixer.addClip(constantClip("half", 0.5f, 100));
};

TEST_F(MixerTest, VolumeAndMasterScaleATwoDimensionalSource) {
    SourceId s = mixer.createSource({.clip = half, .volume = 0.5f});
    ASSERT_TRUE(mixer.play(s));
    Block b = mixFrames(mixer, 10);
    EXPECT_FLOAT_EQ(b.left(5), 0.25f);
    EXPECT_FLOAT_EQ(b.right(5), 0.25f);
    mixer.setMasterVolume(0.5f);
    // The master factor comes on top of the source's volume, 0.5 * 0.5 * 0.5 = 0.125, and acts on
    // a sound that is already playing.
    EXPECT_FLOAT_EQ(mixFrames(mixer, 10).left(0), 0.125f);
}

struct SpatialCase {
    Rolloff rolloff;
    float blend;
    float distance;
    float expectedGain;
};

class SpatialAttenuation : public ::testing::TestWithParam<SpatialCase> {};

TEST_P(SpatialAttenuation, FollowsTheRolloffBetweenMinAndMaxDistance) {
    const SpatialCase c = GetParam();
    Mixer mixer(kRate);
    ClipId one = mixer.addClip(constantClip("one", 1.0f, 50));
    // The listener stands away from the origin, so a gain computed from the source's absolute
    // position instead of the offset between the two would fail.
    mixer.setListener({10, 0, 10}, identityQuat());
    // Straight ahead of the listener, so panning leaves both sides equal.
    SourceId s = mixer.createSource({.clip = one, .spatialBlend = c.blend, .minDistance = 2, .maxDistance = 20,
                                     .rolloff = c.rolloff, .position = Vec3(10, 0, 10 + c.distance)});
    mixer.play(s);
    Block b = mixFrames(mixer, 4);
    EXPECT_NEAR(b.left(1), c.expectedGain, 1e-5f);
    EXPECT_NEAR(b.right(1), c.expectedGain, 1e-5f);
}

// With distances limited to the range 2 to 20, inverse rolloff gives 2 / distance: 2 / 4 = 0.5,
// and 2 / 20 = 0.1 both at 20 and at 200. Linear falls from 1 at 2 to 0 at 20, so at 11 it is (20
// - 11) / 18 = 0.5. The blend mixes that gain with an unattenuated 1: at distance 20, half of 1
// plus half of 0 gives 0.5.
INSTANTIATE_TEST_SUITE_P(
    Table, SpatialAttenuation,
    ::testing::Values(SpatialCase{Rolloff::Inverse, 1, 0, 1.0f}, SpatialCase{Rolloff::Inverse, 1, 2, 1.0f},
                      SpatialCase{Rolloff::Inverse, 1, 4, 0.5f}, SpatialCase{Rolloff::Inverse, 1, 20, 0.1f},
                      SpatialCase{Rolloff::Inverse, 1, 200, 0.1f}, SpatialCase{Rolloff::Linear, 1, 2, 1.0f},
                      SpatialCase{Rolloff::Linear, 1, 11, 0.5f}, SpatialCase{Rolloff::Linear, 1, 20, 0.0f},
                      SpatialCase{Rolloff::Linear, 1, 50, 0.0f}, SpatialCase{Rolloff::Linear, 0.5f, 20, 0.5f},
                      SpatialCase{Rolloff::Inverse, 0, 200, 1.0f}));

TEST_F(MixerTest, PansTowardTheSideOfTheListenerTheSourceIsOn) {
    SourceId s = mixer.createSource({.clip = half, .spatialBlend = 1, .position = {1, 0, 0}});  // to the right
    mixer.play(s);
    Block b = mixFrames(mixer, 2);
    // A full pan silences the far channel and leaves the near one at the clip's own 0.5 without
    // boosting it.
    EXPECT_FLOAT_EQ(b.left(0), 0.0f);
    EXPECT_FLOAT_EQ(b.right(0), 0.5f);
    // Turned around (yaw 180), the same source is on the left.
    mixer.setListener({0, 0, 0}, fromEuler(0, 180, 0));
    b = mixFrames(mixer, 2);
    EXPECT_NEAR(b.left(0), 0.5f, 1e-5f);
    EXPECT_NEAR(b.right(0), 0.0f, 1e-5f);
    // Half spatial: half the pan.
    mixer.setSettings(s, {.clip = half, .spatialBlend = 0.5f, .position = {1, 0, 0}});
    // The listener still faces backwards, so the source is on the left. That side keeps 0.5, while
    // the right lands halfway between the unpanned 0.5 and the fully panned 0.
    b = mixFrames(mixer, 2);
    EXPECT_NEAR(b.left(0), 0.5f, 1e-5f);
    EXPECT_NEAR(b.right(0), 0.25f, 1e-5f);
}

TEST_F(MixerTest, LoopingKeepsPlayingWhileAOnceThroughClipEnds) {
    SourceId looped = mixer.createSource({.clip = mixer.addClip(rampClip(100)), .loop = true});
    SourceId once = mixer.createSource({.clip = half});
    mixer.play(looped);
    mixer.play(once);
    Block b = mixFrames(mixer, 250);
    EXPECT_TRUE(mixer.isPlaying(looped));
    EXPECT_FALSE(mixer.isPlaying(once));
    // Frame 150 is ramp sample 50 again (plus nothing from the finished clip).
    EXPECT_NEAR(b.left(150), 0.050f, 1e-6f);
    EXPECT_NEAR(b.left(99), 0.099f + 0.5f, 1e-6f);
    // Switching looping off lets the current pass finish.
    auto settings = *mixer.settings(looped);
    settings.loop = false;
    mixer.setSettings(looped, settings);
    // After 250 frames the loop was 50 frames into its third pass; 60 more run past frame 100,
    // where it now ends.
    mixFrames(mixer, 60);
    EXPECT_FALSE(mixer.isPlaying(looped));
}

TEST_F(MixerTest, OneShotsOverlapAndAreTracedWithTheirStartTime) {
    SourceId s = mixer.createSource();
    ClipId shot = mixer.addClip(constantClip("shot", 0.25f, 40));
    mixer.setClock(1.5);
    ASSERT_TRUE(mixer.playOnce(s, shot));
    mixFrames(mixer, 10);
    mixer.setClock(1.6);
    ASSERT_TRUE(mixer.playOnce(s, shot, 2.0f));
    EXPECT_EQ(mixer.voiceCount(s), 2);
    EXPECT_FALSE(mixer.isPlaying(s));  // one-shots are not the source's clip
    // The first shot has 30 of its 40 frames left, and the second has all 40 at 0.25 * 2 = 0.5.
    // Both are therefore over when this block ends.
    Block b = mixFrames(mixer, 40);
    EXPECT_FLOAT_EQ(b.left(0), 0.25f + 0.5f);   // both sound
    EXPECT_FLOAT_EQ(b.left(35), 0.5f);          // the first has ended
    EXPECT_EQ(mixer.voiceCount(s), 0);

    auto log = mixer.takePlayLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].clipName, "shot");
    // Times come from the clock set before each start, not from mixed frames, which put only 0.01
    // s between the two.
    EXPECT_DOUBLE_EQ(log[0].time, 1.5);
    EXPECT_DOUBLE_EQ(log[1].time, 1.6);
    EXPECT_TRUE(log[1].oneShot);
    EXPECT_EQ(log[1].source, s);
    EXPECT_TRUE(mixer.takePlayLog().empty());
}

TEST_F(MixerTest, PauseHoldsSoundsInPlaceExceptThoseThatIgnoreIt) {
    SourceId music = mixer.createSource({.clip = mixer.addClip(rampClip(100))});
    SourceId click = mixer.createSource({.clip = half, .ignorePause = true});
    mixer.play(music);
    mixFrames(mixer, 30);
    mixer.setPaused(true);
    mixer.play(click);
    Block paused = mixFrames(mixer, 50);
    EXPECT_FLOAT_EQ(paused.left(10), 0.5f);  // only the click
    EXPECT_TRUE(mixer.isPlaying(music));
    mixer.setPaused(false);
    // The click has used 50 of its 100 frames during the pause, so it still adds its 0.5 here.
    Block resumed = mixFrames(mixer, 1);
    EXPECT_NEAR(resumed.left(0), 0.030f + 0.5f, 1e-6f);  // music carries on at frame 30
}

TEST_F(MixerTest, PitchAndClipRateChangeThePlaybackSpeed) {
    struct Case {
        int clipRate;
        float pitch;
        std::size_t framesToEnd;  // output frames until a 100-frame clip ends
        float sampleAt10;
    };
    // Playback moves by pitch * clipRate / kRate clip samples per output frame. Half the clip rate
    // at pitch 1 gives a step of 0.5, so 100 samples last 200 frames and frame 10 reads sample 5,
    // which is 0.005.
    for (Case c : {Case{kRate, 1.0f, 100, 0.010f}, Case{kRate, 2.0f, 50, 0.020f}, Case{kRate, 0.5f, 200, 0.005f},
                   Case{kRate / 2, 1.0f, 200, 0.005f}, Case{kRate * 2, 0.5f, 100, 0.010f}}) {
        Mixer m(kRate);
        SourceId s = m.createSource({.clip = m.addClip(rampClip(100, c.clipRate)), .pitch = c.pitch});
        m.play(s);
        // Stopping one frame short pins down the exact end: at pitch 2, 49 frames reach position
        // 98 and the 50th reaches 100.
        Block b = mixFrames(m, c.framesToEnd - 1);
        EXPECT_NEAR(b.left(10), c.sampleAt10, 1e-6f) << c.clipRate << " " << c.pitch;  // interpolated
        EXPECT_TRUE(m.isPlaying(s));
        mixFrames(m, 1);
        EXPECT_FALSE(m.isPlaying(s)) << c.clipRate << " " << c.pitch;
    }
}

TEST_F(MixerTest, AdvanceEndsSoundsLikeMixingWithoutOutput) {
    SourceId s = mixer.createSource({.clip = half});  // 0.1 s long
    mixer.play(s);
    // One step is 16.67 frames, and the fraction has to carry over: dropping it each time would
    // give 6 * 16 = 96 frames, and the clip would not end below.
    for (int i = 0; i < 5; ++i) mixer.advance(1.0 / 60);  // 83 frames
    EXPECT_TRUE(mixer.isPlaying(s));
    mixer.advance(1.0 / 60);  // 100 frames
    EXPECT_FALSE(mixer.isPlaying(s));
}

TEST_F(MixerTest, StopDestroyAndMissingClipsAreHandled) {
    SourceId s = mixer.createSource({.clip = half});
    mixer.play(s);
    mixer.playOnce(s, half);
    // Stopping a source ends its one-shots along with its own clip.
    mixer.stop(s);
    EXPECT_EQ(mixer.voiceCount(s), 0);
    EXPECT_EQ(mixFrames(mixer, 4).left(0), 0.0f);

    mixer.play(s);
    mixer.destroySource(s);
    EXPECT_FALSE(mixer.isPlaying(s));
    EXPECT_FALSE(mixer.play(s));
    EXPECT_FALSE(mixer.setPosition(s, {1, 2, 3}));

    SourceId empty = mixer.createSource();
    EXPECT_FALSE(mixer.play(empty));
    EXPECT_FALSE(mixer.playOnce(empty, 999));
    EXPECT_EQ(mixer.findClip("half"), half);
    // Zero is the id that stands for no clip found.
    EXPECT_EQ(mixer.findClip("nothing"), 0u);
}

TEST_F(MixerTest, OutputIsClampedToFullScale) {
    // Four voices at 0.5 add up to 2.0, which the mixer limits to 1.0.
    for (int i = 0; i < 4; ++i) mixer.playOnce(mixer.createSource(), half);
    EXPECT_FLOAT_EQ(mixFrames(mixer, 2).left(0), 1.0f);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
