#pragma once
// A patrol path: the waypoints an enemy walks, how long it waits at each and
// which waypoint follows.

#include "session/helper.hpp"

#include <vector>

namespace Halvenmark::Fennick::Scripts {

class MovementBehavior : public P::Component {
public:
    struct Behavior {
        P::Ref<P::SceneObject> point;
        float waitTime = 0;
        Helper::NextPointAction action = Helper::NextPointAction::NextPoint;
        FENNICK_FIELDS(point, waitTime, action)
    };
    std::vector<Behavior> points;
    FENNICK_FIELDS(points)
};

}  // namespace Halvenmark::Fennick::Scripts
