#pragma once
// Frame and physics-step time. Scaled values stand still at time scale 0.

#include <cstdint>

namespace Halvenmark::Fennick::Platform {

struct Time {
    float deltaTime = 0;           // scaled; the fixed step while physics steps run
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;  // scaled time per physics step
    float timeScale = 1;
    double time = 0;               // scaled seconds since start, at the start of this frame
    double unscaledTime = 0;
    double fixedTime = 0;
    std::int64_t frameCount = 0;
    int maxStepsPerFrame = 8;
    bool inPhysicsStep = false;
};

}  // namespace Halvenmark::Fennick::Platform
