#pragma once
// A patrol path: the waypoints an enemy walks.

#include "session/helper.hpp"

#include <vector>

namespace Halvenmark::Fennick::Scripts {

class MovementBehavior : public P::Component {
public:
    struct Point {
        P::Ref<P::Transform> point;
        Helper::NextPointAction action = Helper::NextPointAction::NextPoint;
        float waitTime = 0;
        FENNICK_FIELDS(point, action, waitTime)
    };
    std::vector<Point> points;
    FENNICK_FIELDS(points)
};

}  // namespace Halvenmark::Fennick::Scripts
