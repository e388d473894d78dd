#pragma once
// The camera's motion-blur effect: on the object of a camera that draws to
// the screen, the window blends each frame with a blurred copy of itself and
// with the frames before it. Headless runs keep the values without drawing.
//
// `shutterAngle` (degrees, 360 = strongest) sets how far the blur spreads,
// `sampleCount` how many taps it takes (0: no spread), `frameBlending` (0..1)
// how much of the previous frames shows through. All zero: no effect.

#include "platform/component.hpp"
#include "platform/reflection.hpp"

namespace Halvenmark::Fennick::Platform {

class Motion : public Component {
public:
    float shutterAngle = 0;
    int sampleCount = 0;
    float frameBlending = 0;
    FENNICK_FIELDS(shutterAngle, sampleCount, frameBlending)

    // Does it change the picture at all?
    bool active() const { return (shutterAngle > 0 && sampleCount > 0) || frameBlending > 0; }
};

}  // namespace Halvenmark::Fennick::Platform
