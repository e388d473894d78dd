// Rectangle layout: anchored corners, canvas scaling, screen points, direct
// position writes, layout groups, scroll contents and slider parts.

#include "ui_fixture.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Platform::Testing {
namespace {

// Checks all four corners rather than one diagonal, so that a wrong corner order or a turned
// rectangle fails too. `what` names the case in the failure message.
void expectCorners(const std::array<Vec3, 4>& c, Vec2 min, Vec2 max, const std::string& what) {
    EXPECT_NEAR(c[0].x, min.x, 1e-3) << what;
    EXPECT_NEAR(c[0].y, min.y, 1e-3) << what;
    EXPECT_NEAR(c[2].x, max.x, 1e-3) << what;
    EXPECT_NEAR(c[2].y, max.y, 1e-3) << what;
    // Bottom-left, top-left, top-right, bottom-right.
    EXPECT_NEAR(c[1].x, min.x, 1e-3) << what;
    EXPECT_NEAR(c[1].y, max.y, 1e-3) << what;
    EXPECT_NEAR(c[3].x, max.x, 1e-3) << what;
    EXPECT_NEAR(c[3].y, min.y, 1e-3) << what;
}

using LayoutTest = InterfaceTest;

// The size is the anchor span times the parent's size plus sizeDelta, and the pivot sits at the
// anchored position measured from the anchors. The parent here is the 1280 x 720 canvas.
TEST_F(LayoutTest, AnchoredPanelsHaveTheirCornersOnTheScreen) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, position, size, pivot;
        Vec2 min, max;
    };
    // In the first case 1280 - 40 by 720 - 20 gives 1240 x 700, centred, hence (20, 10) to (1260,
    // 710). In the last the pivot is at (1280 - 50, 360 + 5) = (1230, 365) and the size 100 x 680,
    // hence (1180, 25) to (1280, 705).
    const Case cases[] = {
        {"inset stretch", {0, 0}, {1, 1}, {0, 0}, {-40, -20}, {0.5f, 0.5f}, {20, 10}, {1260, 710}},
        {"bottom-left", {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0}, {10, 20}, {110, 70}},
        {"top-right", {1, 1}, {1, 1}, {-10, -10}, {200, 100}, {1, 1}, {1070, 610}, {1270, 710}},
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 200}, {0.5f, 0.5f}, {490, 260}, {790, 460}},
        {"top bar", {0, 1}, {1, 1}, {0, 0}, {0, 80}, {0.5f, 1}, {0, 640}, {1280, 720}},
        {"right column offset", {1, 0}, {1, 1}, {-50, 5}, {100, -40}, {0.5f, 0.5f}, {1180, 25}, {1280, 705}},
    };
    for (const Case& c : cases) {
        SceneObject* o = element(c.name, nullptr, c.anchorMin, c.anchorMax, c.position, c.size, c.pivot);
        // The geometry follows the fields at once; the layout pass moves the transform to match.
        expectCorners(rect(o).worldCorners(), c.min, c.max, c.name);
        Canvas::updateLayout(*scene);
        // The transform sits at the pivot, not at a corner or the middle: for "top-right", with
        // pivot (1, 1), that is (1270, 710).
        Vec2 pivotPoint = c.min + (c.max - c.min) * c.pivot;
        EXPECT_NEAR(o->transform().position().x, pivotPoint.x, 1e-3) << c.name;
        EXPECT_NEAR(o->transform().position().y, pivotPoint.y, 1e-3) << c.name;
    }
}

TEST_F(LayoutTest, NestedRectanglesFollowTheirParentsAndTheScreen) {
    SceneObject* panel = element("Panel", nullptr, {0, 0}, {1, 1}, {0, 0}, {-40, -20});
    // The panel's bottom-right corner is (1260, 10). The offset puts this element's own
    // bottom-right pivot at (1255, 15), and 50 x 30 extends left and up from there.
    SceneObject* corner = element("Corner", panel, {1, 0}, {1, 0}, {-5, 5}, {50, 30}, {1, 0});
    expectCorners(rect(corner).worldCorners(), {1205, 15}, {1255, 45}, "in the inset panel");
    // A bigger screen moves everything anchored to its edges.
    runtime.input().setScreenSize(1920, 1080);
    // Read before any frame runs: the corners are worked out from the new screen size at once,
    // while the transform is checked only after the frame below.
    expectCorners(rect(corner).worldCorners(), {1845, 15}, {1895, 45}, "on a wider screen");
    frame();
    EXPECT_NEAR(corner->transform().position().x, 1895, 1e-3);
}

TEST_F(LayoutTest, ReferenceResolutionScalesTheCanvas) {
    Canvas* canvas = root->getComponent<Canvas>();
    canvas->referenceResolution = {1280, 720};
    SceneObject* box = element("Box", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    struct Case {
        int width, height;
        float match;
        float scale;
    };
    // The width ratio and the height ratio are blended by `match`. For 1280 x 1440 they are 1 and
    // 2: match 0 takes 1, match 1 takes 2, and 0.5 gives their geometric mean, sqrt(2).
    const Case cases[] = {
        {1280, 720, 0.5f, 1}, {1920, 1080, 0.5f, 1.5f}, {1280, 1440, 0, 1}, {1280, 1440, 1, 2},
        {1280, 1440, 0.5f, std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        runtime.input().setScreenSize(c.width, c.height);
        canvas->matchWidthOrHeight = c.match;
        float half = 50 * c.scale;
        Vec2 mid(c.width / 2.0f, c.height / 2.0f);
        expectCorners(rect(box).worldCorners(), mid - half, mid + half,
                      std::to_string(c.width) + "x" + std::to_string(c.height));
        // The canvas's own size is in scaled units, so 1920 pixels at scale 1.5 are 1280 units
        // again. The tolerance is wider because the division by sqrt(2) is inexact.
        EXPECT_NEAR(rect(root).size().x, c.width / c.scale, 1e-2);
    }
}

// Points are judged in the rectangle's own space, where it reaches 50 units each way from its
// centre whatever its rotation and scale. Turning (90, 90) back by 45 degrees and halving it gives
// about 63.6 along one axis, which is outside; (60, 60) gives about 42.4, inside.
TEST_F(LayoutTest, ScreenPointsMapIntoRotatedAndScaledRectangles) {
    SceneObject* square = element("Square", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    square->transform().setLocalEulerAngles({0, 0, 45});
    square->transform().setLocalScale({2, 2, 1});
    Vec2 local;
    ASSERT_TRUE(rect(square).screenPointToLocal(center({0, 100}), nullptr, local));
    // 100 pixels up is (sqrt(2) * 50 / 2) along both rotated axes in half-size units.
    EXPECT_NEAR(local.x, 100 / std::sqrt(2.0f) / 2, 1e-3);
    EXPECT_NEAR(local.y, 100 / std::sqrt(2.0f) / 2, 1e-3);
    // The diamond reaches 141 pixels up but not 90 pixels up and 90 across.
    EXPECT_TRUE(rect(square).contains(center({0, 140})));
    EXPECT_FALSE(rect(square).contains(center({90, 90})));
    EXPECT_TRUE(rect(square).contains(center({60, 60})));
}

TEST_F(LayoutTest, WritingThePositionMovesTheAnchoredPosition) {
    SceneObject* knob = element("Knob", nullptr, {0, 0}, {0, 0}, {150, 150}, {80, 80});
    frame();
    knob->transform().setPosition({300, 220, 0});
    // Checked before the next frame: the write is turned into an anchored position at once.
    // Otherwise the layout pass would put the knob back at (150, 150). With the anchor at the
    // screen's corner both numbers are the same.
    EXPECT_EQ(rect(knob).anchoredPosition, Vec2(300, 220));
    frame();  // the layout pass keeps it where it was put
    EXPECT_EQ(Vec2(knob->transform().position()), Vec2(300, 220));

    // A parent that moves does not disturb its children's fields.
    SceneObject* ring = element("Ring", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    SceneObject* dot = element("Dot", ring, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {20, 20});
    frame();
    ring->transform().setPosition({100, 100, 0});
    // The dot keeps its offset of (10, 0) from the ring's centre, so after the next layout pass it
    // is at (110, 100).
    EXPECT_EQ(rect(dot).anchoredPosition, Vec2(10, 0));
    frame();
    EXPECT_EQ(Vec2(dot->transform().position()), Vec2(110, 100));
}

TEST_F(LayoutTest, NestedCanvasesTakeTheRootsMode) {
    SceneObject* world = createInterfaceObject(*scene, "World");
    world->addComponent<Canvas>()->renderMode = CanvasMode::WorldSpace;
    SceneObject* inner = createInterfaceObject(*scene, "Inner", &world->transform());
    Canvas* nested = inner->addComponent<Canvas>();
    // This differs from the root's mode on purpose: the nested canvas keeps its own field, but
    // effectiveMode has to answer with the root's.
    nested->renderMode = CanvasMode::ScreenOverlay;
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), world->getComponent<Canvas>());
    EXPECT_EQ(nested->effectiveMode(), CanvasMode::WorldSpace);
    // World-space roots draw below the screen overlays.
    std::vector<Canvas*> roots = Canvas::rootCanvases(*scene);
    // The fixture's canvas and World; the nested one is not listed. World comes first although it
    // was made later.
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0], world->getComponent<Canvas>());
}

TEST_F(LayoutTest, VerticalLayoutGroupStacksActiveChildrenInsideThePadding) {
    SceneObject* list = element("List", nullptr, {0, 0}, {0, 0}, {0, 0}, {400, 500}, {0, 0});
    auto* group = list->addComponent<VerticalLayoutGroup>();
    // Left, right, top, bottom. With the list 500 high, A starts at 500 - 5 = 495 and ends at 465;
    // B starts 4 lower at 461 and ends at 441.
    group->padding = {10, 20, 5, 0};
    group->spacing = 4;
    SceneObject* a = element("A", list, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 30});
    // Tall enough to be noticed: if it were counted, B would sit 304 units lower.
    SceneObject* hidden = element("Hidden", list, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 300});
    hidden->setActive(false);
    SceneObject* b = element("B", list, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 20}, {0, 1});
    frame();
    expectCorners(rect(a).worldCorners(), {10, 465}, {110, 495}, "first");
    expectCorners(rect(b).worldCorners(), {10, 441}, {60, 461}, "second skips the inactive one");

    group->childAlignment = TextAnchor::UpperCenter;
    // The child now gets the list's width less the padding, 400 - 10 - 20 = 370, so it runs from
    // 10 to 380. Filling that span, it has no room left for centring to move it.
    group->childControlWidth = true;
    frame();
    expectCorners(rect(a).worldCorners(), {10, 465}, {380, 495}, "expanded to the width inside the padding");
}

TEST_F(LayoutTest, ScrollViewPlacesTheContentByNormalisedPosition) {
    SceneObject* view = element("View", nullptr, {0, 0}, {0, 0}, {100, 100}, {200, 300}, {0, 0});
    auto* scroll = view->addComponent<ScrollView>();
    // Hangs from the view's top edge at y = 100 + 300 = 400 by its own top-left pivot. Scrolling
    // to the bottom raises its top by 1000 - 300 = 700, to 1100, and a position of 2 is clamped to
    // 1.
    SceneObject* content = element("Content", view, {0, 1}, {1, 1}, {0, 0}, {0, 1000}, {0, 1});
    scroll->content = &rect(content);
    scroll->horizontal = false;
    struct Case {
        float normalised;
        float contentTop;
    };
    // Vertical 1 shows the top, 0 the bottom: the 1000-high content moves by 700 over the range.
    for (Case c : {Case{1, 400}, Case{0, 1100}, Case{0.5f, 750}, Case{2, 400}}) {
        scroll->verticalNormalizedPosition = c.normalised;
        frame();
        // Corner 1 is the top-left one, so its y is the top of the content.
        EXPECT_NEAR(rect(content).worldCorners()[1].y, c.contentTop, 1e-3) << c.normalised;
    }
}

TEST_F(LayoutTest, SliderClampsNotifiesRealChangesAndStretchesItsFill) {
    SceneObject* o = element("Slider", nullptr, {0, 0}, {0, 0}, {0, 0}, {200, 20}, {0, 0});
    auto* slider = o->addComponent<Slider>();
    SceneObject* fill = element("Fill", o, {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0});
    slider->fillRect = &rect(fill);
    slider->minValue = 0;
    slider->maxValue = 10;
    std::vector<float> heard;
    slider->onValueChanged.addListener([&](float v) { heard.push_back(v); });
    // Three of these five calls notify. The repeated 4 is no change, 25 is clamped to 10, the
    // silent write of 1 is not heard, and 2.6 is rounded to 3 once whole numbers are on.
    slider->setValue(4);
    slider->setValue(4);
    slider->setValue(25);
    slider->setValueWithoutNotify(1);
    slider->wholeNumbers = true;
    slider->setValue(2.6f);
    EXPECT_EQ(heard, (std::vector<float>{4, 10, 3}));
    frame();
    // A value of 3 in the range 0 to 10 fills 0.3 of the 200-unit track, so the fill's right edge
    // is at 60.
    EXPECT_NEAR(rect(fill).worldCorners()[2].x, 60, 1e-3);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform::Testing
