#pragma once
// Seeded random play: what a restless player does to the input, frame by
// frame. Keys and buttons are held for a while and let go, the mouse and the
// sticks wander, fingers touch, drag and lift, and now and then the game is
// paused, the character switched, the view mode changed or the screen turned.
// The same seed gives the same play.

#include "platform/input.hpp"
#include "platform/random.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Soak {

namespace P = Halvenmark::Fennick::Platform;

class RandomPlay {
public:
    RandomPlay(std::uint64_t seed, bool touch);

    // The input of the next frame, on top of what was held; the frame's time.
    float next(P::InputState& input);

private:
    struct Held {
        P::KeyCode key;
        int framesLeft;
    };
    struct Finger {
        int id;
        P::Vec2 position;
        P::Vec2 velocity;
        int framesLeft;
    };
    void press(P::InputState& input, P::KeyCode key, int minFrames, int maxFrames);
    void keys(P::InputState& input);
    void pointer(P::InputState& input);
    void sticks(P::InputState& input);
    void fingers(P::InputState& input);

    P::Random random_;
    bool touch_;
    std::vector<Held> held_;
    std::vector<Finger> fingers_;
    int nextFinger_ = 0;
    P::Vec2 mouse_{640, 360};
    P::Vec2 look_{0};
    int lookFrames_ = 0;
    std::array<float, 7> axes_{};
    int axesFrames_ = 0;
    int pausedFrames_ = -1;  // frames until a pause is undone, -1 when none is pending
    int width_ = 1280, height_ = 720;
};

}  // namespace Halvenmark::Fennick::Soak
