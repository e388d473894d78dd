#pragma once
// Graphics quality levels: the presets the options menu chooses between
// (Application::setQualityLevel) and what each changes in drawing. Game
// logic never reads them, so a run's trace does not depend on the quality.
//
//   shadows              the light casts shadows at all
//   shadowResolution     texels per side of the shadow map (256 .. 4096)
//   shadowDistanceScale  factor on the level's shadow reach (render settings
//                        "shadowDistance"; 0.1 .. 4)
//   particleBudget       particles drawn per frame at most, thinned evenly
//                        across systems when more are alive (0: no limit);
//                        the simulation itself is untouched
//   renderScale          the 3D view is drawn at this fraction of the
//                        window's pixels and scaled to the window (0.25 .. 2);
//                        the screen interface is always drawn at full size

#include "platform/reflection.hpp"

#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

struct QualityLevel {
    std::string name;
    bool shadows = true;
    int shadowResolution = 2048;
    float shadowDistanceScale = 1;
    int particleBudget = 0;
    float renderScale = 1;
    FENNICK_FIELDS(name, shadows, shadowResolution, shadowDistanceScale, particleBudget, renderScale)
};

// Low, Medium and High.
std::vector<QualityLevel> defaultQualityLevels();

// Brings every value into its range; returns one message per value changed,
// each naming the entry and field ("1/renderScale: 0 is below 0.25; 0.25 is used";
// a value that is not a number gets the field's default).
std::vector<std::string> clampQualityLevels(std::vector<QualityLevel>& levels);

}  // namespace Halvenmark::Fennick::Platform
