// Hit markers: creation from a template of the character's display, placing
// and turning on the screen, merging with a marker of about the same
// direction, and the fade-out.

#include "ui/hit_marker.hpp"

#include "character/controller.hpp"
#include "platform/registration.hpp"
#include "session/character_helper.hpp"
#include "ui/ui_manager.hpp"

#include <algorithm>
#include <cmath>

namespace Halvenmark::Fennick::Scripts {

// ---- Creation -------------------------------------------------------------------------------

void CharacterHelper::CreateHitMarker(Controller& controller, P::Transform* enemy, const P::Vec3& targetPosition) {
    // A character without an interface shows no markers.
    UIManager* ui = controller.UIManager.get();
    if (!ui) return;
    const UIHelper::CharacterUI& display = ui->CharacterUI;
    // Empty references are dropped first, so the random pick can only land on a usable template.
    std::vector<P::TextureImage*> templates;
    for (const P::Ref<P::TextureImage>& t : display.hitMarkers)
        if (t) templates.push_back(t.get());
    if (templates.empty()) return;
    P::TextureImage& source = *templates[static_cast<std::size_t>(
        controller.random().range(0, static_cast<int>(templates.size())))];
    P::Scene* scene = controller.scene();
    P::SceneObject* copy = scene->instantiate(source.object(), source.transform().position(),
                                              source.transform().rotation(), source.transform().parent());
    if (!copy) return;
    // The copy is switched on in case its template is kept inactive, but stays transparent until
    // EnableColor, by which time onFrame can have placed it.
    copy->setActive(true);
    if (auto* image = copy->getComponent<P::TextureImage>()) image->color.a = 0;
    auto* marker = copy->addComponent<HitMarker>();
    marker->targetPosition = targetPosition;
    // A radius of -1 tells onFrame to follow the screen's edge instead of a circle.
    marker->circleRadius =
        display.hitIndicatorsBorder == UIHelper::HitIndicatorsBorder::Circle ? display.circleRadius : -1;
    marker->player = &controller;
    // Without an enemy the marker still points at targetPosition, but CalculateSize leaves its
    // scale alone.
    if (enemy) marker->enemy = enemy;
}

// ---- The marker -------------------------------------------------------------------------------

void HitMarker::onStart() {
    const int width = input().screenWidth(), height = input().screenHeight();
    // Whole-pixel halves: a height of 1081 gives 540.
    halfHeightScreen = static_cast<float>(height / 2);
    halfWeightScreen = static_cast<float>(width / 2);
    center = P::Vec2(static_cast<float>(width / 2), halfHeightScreen);
    image = getComponent<P::TextureImage>();
    // Both timers start now, so the time until the fade includes the delay before the marker
    // appears.
    startRoutine("EnableColor", EnableColor());
    startRoutine("DestroyTimeout", DestroyTimeout());
}

// Distance from the centre to the screen's edge for an angle in degrees, where 0 is up and 180
// down. Up to 60 degrees the top edge counts, up to 120 a side, then the bottom. With halves of
// 540 and 960, 0 gives 540, 60 gives 1080 and 90 gives 960. The fixed limits suit wide screens; on
// others the point can fall outside, and onFrame clamps it.
float HitMarker::EdgeRadius(float angle, float halfHeight, float halfWidth) {
    const float a = std::abs(angle);
    const auto cosd = [](float d) { return std::cos(d * P::kDeg2Rad); };
    if (a <= 60) return halfHeight / cosd(a);
    if (a <= 90) return halfWidth / cosd(90 - a);
    if (a <= 120) return halfWidth / cosd(a - 90);
    return halfHeight / cosd(180 - a);
}

void HitMarker::onFrame() {
    Controller* c = player.get();
    if (!c) return;
    // Point from where the marker sits toward the centre.
    const P::Vec3 at = transform().position();
    const P::Vec2 toCenter = center - P::Vec2(at.x, at.y);
    transform().setRotation(P::fromEuler(0, 0, std::atan2(toCenter.y, toCenter.x) * P::kRad2Deg));

    P::Vec3 f(0, 0, 1);
    if (const P::Transform* camera = c->cameraTransform()) {
        const bool lockedTopDown =
            c->TypeOfCamera == CharacterHelper::CameraType::TopDown && c->CameraParameters.lockCamera;
        // A camera looking down has almost no horizontal forward, so its up vector gives the
        // direction of the screen's top.
        f = lockedTopDown ? camera->up() : camera->forward();
    }
    // Heights are dropped on both vectors, so only the horizontal direction counts.
    f.y = 0;
    P::Vec3 d = targetPosition - c->transform().position();
    d.y = 0;
    angleBetweenEnemyAndPlayer = Helper::AngleBetween(f, d);

    // Runs until the marker is listed, normally on its first frame; afterwards it no longer looks
    // for one to merge with.
    if (!setPosition) {
        for (const P::Ref<HitMarker>& other : c->hitMarkers) {
            if (!other || other.get() == this) continue;
            // Directions wrap: 170 and -170 degrees are 20 apart.
            float gap = std::fmod(other->angleBetweenEnemyAndPlayer - angleBetweenEnemyAndPlayer + 540.0f, 360.0f) - 180;
            // For 170 and -170 the sum is 880, the remainder 160 and the gap -20. The added 540
            // keeps the sum positive for angles within 180 either way.
            if (std::abs(gap) < kMergeAngle) {
                other->Restart();
                stopAllRoutines();
                // This marker is not in the list yet, so there is no entry to remove.
                destroy(&object());
                return;
            }
        }
        c->hitMarkers.push_back(this);
        CalculateSize();
        setPosition = true;
    }

    const P::Vec2 u = Helper::DegreeToVector2(angleBetweenEnemyAndPlayer);
    // The components are swapped so that straight ahead lies at the top of the screen, as
    // EdgeRadius counts it.
    const P::Vec2 way = P::normalizeSafe(P::Vec2(u.y, u.x));
    const float r = circleRadius == -1 ? EdgeRadius(angleBetweenEnemyAndPlayer, halfHeightScreen, halfWeightScreen)
                                       : static_cast<float>(circleRadius);
    P::Vec2 p = center + way * r;
    p.x = std::clamp(p.x, 0.0f, static_cast<float>(input().screenWidth()));
    p.y = std::clamp(p.y, 0.0f, static_cast<float>(input().screenHeight()));
    transform().setPosition(P::Vec3(p.x, p.y, at.z));
}

void HitMarker::CalculateSize() {
    if (!enemy || !player) return;
    const float e = glm::distance(player->transform().position(), enemy->position());
    // From 30 to 60 units the scale stays 0 here, which keeps the marker's present size.
    float scale = 0;
    if (e < 10) scale = 1.5f;
    else if (e < 30) scale = 1.3f;
    else if (e > 60) scale = 0.8f;
    if (scale > 0) transform().setLocalScale(P::Vec3(scale));
}

void HitMarker::Restart() {
    // Also ends a fade already running, which would otherwise go on to destroy the marker.
    stopAllRoutines();
    startRoutine("DestroyTimeout", DestroyTimeout());
    // Must read the alpha before it is set to 1. Only a nearly faded marker is resized, so a
    // clearly visible one does not jump in size.
    if (image && image->color.a < 0.3f) CalculateSize();
    setAlpha(1);
}

void HitMarker::setAlpha(float alpha) {
    if (image) image->color.a = alpha;
}

void HitMarker::forget() {
    // Clears out entries whose marker is already gone as well.
    if (Controller* c = player.get())
        std::erase_if(c->hitMarkers, [this](const P::Ref<HitMarker>& m) { return !m || m.get() == this; });
}

P::Routine HitMarker::EnableColor() {
    co_await P::WaitSeconds{kShowDelay};
    setAlpha(1);
}

P::Routine HitMarker::DestroyTimeout() {
    co_await P::WaitSeconds{kShowTime};
    startRoutine("Destroy", Destroy());
}

P::Routine HitMarker::Destroy() {
    while (true) {
        const float alpha = image ? image->color.a : 0.0f;
        // Takes away a share of the alpha equal to the frame's time: at 0.02 s, 1 becomes 0.98. It
        // nears 0 ever more slowly, hence the cut-off at 0.1, reached after about 2.3 s. Without
        // an image the alpha counts as 0 and the marker goes at once.
        const float faded = alpha + (0.0f - alpha) * std::clamp(time().deltaTime, 0.0f, 1.0f);
        setAlpha(faded);
        if (std::abs(faded) <= 0.1f) {
            // Leaves the list before being destroyed, so new markers cannot merge into this one.
            forget();
            destroy(&object());
            co_return;
        }
        co_await P::NextFrame{};
    }
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::HitMarker)
