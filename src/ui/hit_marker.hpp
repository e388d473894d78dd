#pragma once
// A hit marker: an arrow on the heads-up display toward the side the damage
// came from, turned to point at the screen centre; it shows 0.1 s after the
// hit and fades 2.5 s after the last refresh. A hit from about the same
// direction (within 50 degrees) refreshes the marker already shown.
// Markers are made by CharacterHelper::CreateHitMarker.

#include "platform/engine.hpp"
#include "platform/ui/elements.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class Controller;

class HitMarker : public P::Component {
public:
    P::Vec3 targetPosition{0};
    P::Ref<Scripts::Controller> player;
    P::Ref<P::Transform> enemy;
    P::Ref<P::TextureImage> image;
    P::Vec2 center{0};
    float halfHeightScreen = 0, halfWeightScreen = 0;
    float angleBetweenEnemyAndPlayer = 0;
    int circleRadius = -1;
    bool setPosition = false;
    FENNICK_FIELDS(targetPosition, player, enemy, FENNICK_STATE(image), FENNICK_STATE(center),
                   FENNICK_STATE(halfHeightScreen), FENNICK_STATE(halfWeightScreen),
                   FENNICK_STATE(angleBetweenEnemyAndPlayer), circleRadius, FENNICK_STATE(setPosition))

    // Markers closer than this many degrees are one.
    static constexpr float kMergeAngle = 50;
    static constexpr float kShowDelay = 0.1f, kShowTime = 2.5f;

    void onStart() override;
    void onFrame() override;

    // A new hit from this marker's direction: shown again for the full time.
    void Restart();
    // The scale by the attacker's distance (only when the attacker is known).
    void CalculateSize();
    // The distance from the screen centre at which a marker at `angle`
    // (degrees from straight ahead) meets the screen's edge.
    static float EdgeRadius(float angle, float halfHeight, float halfWidth);

    P::Routine EnableColor();
    P::Routine DestroyTimeout();
    P::Routine Destroy();

private:
    void setAlpha(float alpha);
    void forget();
};

}  // namespace Halvenmark::Fennick::Scripts
