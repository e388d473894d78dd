// The demo interface's touch layout across screen shapes from 9:16 portrait
// to 21:9 landscape: every touch control stays in its corner and on the
// screen, and none covers another, a stick or the heads-up corners.

#include "ui/ui_manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;

namespace {

// Loads the interface template, lays it out at many screen sizes and measures the pixel rectangles
// its controls end up with. SetUp makes one instance of the template, and layout() resizes the
// screen around that same instance, runs a frame and returns fresh measurements. The sizes are
// thus tried one after another on shared objects, and rectangles from one call say nothing about
// the next size. The corner test compares each rectangle with the screen and with the other
// rectangles, while the stick test reads the transforms' own sizes and needs no frame.
struct Placed {
    std::string name;
    P::Rect rect;  // screen pixels, bottom-left origin
    P::Vec2 anchor;
};

// Takes the smallest and largest x and y over the corners, so their order does not matter and a
// rotated control yields the upright box around it.
P::Rect screenRect(const P::RectangleTransform& r) {
    const auto corners = r.worldCorners();
    P::Vec2 lo(corners[0]), hi(corners[0]);
    for (const P::Vec3& c : corners) {
        lo = glm::min(lo, P::Vec2(c));
        hi = glm::max(hi, P::Vec2(c));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: with x 0,
// width 10 beside x 10, the test 10 < 10 fails.
bool overlap(const P::Rect& a, const P::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class TouchLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        P::LoadError error;
        const P::SceneObject* ui = runtime.assets().loadTemplate("ui/interface.json", error);
        ASSERT_TRUE(ui) << error.format();
        P::Scene& scene = runtime.newEmptyScene("layout");
        manager = scene.instantiate(*ui)->getComponent<UIManager>();
        ASSERT_TRUE(manager);
        manager->UIButtonsMainObject->setActive(true);
    }

    // The touch controls and the heads-up corners at a screen size.
    std::vector<Placed> layout(int width, int height) {
        runtime.input().setScreenSize(width, height);
        // The frame has to follow the resize, since the rectangles are read straight after it and
        // must belong to the new size.
        runtime.frame(1.0f / 60);
        std::vector<Placed> out;
        auto add = [&](const P::SceneObject* o) {
            // An object with a plain transform has no rectangle and is left out; the caller's
            // check on the number of entries then reveals it.
            auto* r = dynamic_cast<const P::RectangleTransform*>(&o->transform());
            if (r) out.push_back({o->name(), screenRect(*r), r->anchorMin});
        };
        for (const auto& b : manager->uiButtons) add(&b->object());
        add(manager->moveStickOutline.get());
        add(manager->cameraStickOutline.get());
        const UIHelper::CharacterUI& hud = manager->CharacterUI;
        for (const P::SceneObject* o : {&hud.HealthBar->object(), &hud.Health->object(), &hud.mapMask->object(),
                                        &hud.WeaponAmmo->object(), &hud.WeaponAmmoImagePlaceholder->object()})
            add(o);
        return out;
    }

    P::Runtime runtime{[] {
        P::RuntimeOptions o;
        o.assetsRoot = std::string(FENNICK_SOURCE_DIR) + "/assets";
        return o;
    }()};
    UIManager* manager = nullptr;
};

TEST_F(TouchLayoutTest, ControlsKeepTheirCornersAndNeverOverlapFromPortraitToUltraWide) {
    ASSERT_TRUE(manager);
    // Aspects from 9:16 to 21:9 in even steps, at three pixel counts each.
    std::vector<std::pair<int, int>> sizes;
    for (int step = 0; step <= 24; ++step) {
        // Interpolates the logarithm of the aspect, so each step multiplies it by the same factor,
        // about 1.06. Step 0 gives 0.5625, step 12 about 1.146 and step 24 about 2.333.
        const double aspect = std::exp(std::log(9.0 / 16) + (std::log(21.0 / 9) - std::log(9.0 / 16)) * step / 24);
        for (int height : {720, 1080, 1440}) sizes.push_back({static_cast<int>(std::lround(height * aspect)), height});
    }
    sizes.push_back({720, 1280});
    sizes.push_back({2560, 1080});
    for (const auto& [w, h] : sizes) {
        const std::vector<Placed> placed = layout(w, h);
        // 15 buttons, 2 stick rings and 5 heads-up parts.
        ASSERT_EQ(placed.size(), 22u);
        const std::string at = " at " + std::to_string(w) + "x" + std::to_string(h);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const Placed& a = placed[i];
            EXPECT_GE(a.rect.x, 0) << a.name << at;
            EXPECT_GE(a.rect.y, 0) << a.name << at;
            EXPECT_LE(a.rect.x + a.rect.width, w) << a.name << at;
            EXPECT_LE(a.rect.y + a.rect.height, h) << a.name << at;
            // Its corner's quarter of the screen holds its centre.
            const P::Vec2 c = a.rect.center();
            // Compares two yes-or-no answers, so a control passes when centre and anchor are on
            // the same side. An anchor of exactly 0.5 counts as left, and below as bottom.
            EXPECT_EQ(c.x > w / 2.0f, a.anchor.x > 0.5f) << a.name << at;
            EXPECT_EQ(c.y > h / 2.0f, a.anchor.y > 0.5f) << a.name << at;
            // Starting at i + 1 tests each pair once and never a control against itself.
            for (std::size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(overlap(a.rect, placed[j].rect)) << a.name << " and " << placed[j].name << at;
        }
    }
}

TEST_F(TouchLayoutTest, SticksKeepTheirKnobInsideTheRing) {
    ASSERT_TRUE(manager);
    for (const auto& [ring, knob] : {std::pair{manager->moveStickOutline, manager->moveStick},
                                     std::pair{manager->cameraStickOutline, manager->cameraStick}}) {
        const auto& r = dynamic_cast<const P::RectangleTransform&>(ring->transform());
        const auto& k = dynamic_cast<const P::RectangleTransform&>(knob->transform());
        // At full travel the knob's edge lies at the range plus half its width. A range of 60 with
        // a knob 80 wide reaches 100, which just fits a ring 200 wide.
        EXPECT_LE(manager->moveStickRange + k.sizeDelta.x / 2, r.sizeDelta.x / 2) << ring->name();
    }
}

}  // namespace
