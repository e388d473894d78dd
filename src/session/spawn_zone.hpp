#pragma once
// A spawn area: centred on its object, extent from the local scale's x and z.

#include "platform/engine.hpp"

namespace Halvenmark::Fennick::Scripts {

class SpawnZone : public Platform::Component {
public:
    float spawnDirection = 0;  // yaw in degrees given to what spawns here
    FENNICK_FIELDS(spawnDirection)
};

}  // namespace Halvenmark::Fennick::Scripts
