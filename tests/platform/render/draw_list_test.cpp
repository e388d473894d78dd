/*
 * Checks the parts of drawing that can be tested as plain data, with no window opened. The list
 * tests add rectangles, glyphs and masks to a UiDrawList and read back the quads, which refer to
 * their clips by index, so clip and quad order matter. The overlay test feeds a baked font atlas
 * through the same list. The remaining tests pass small inputs to free functions for material
 * state, bone matrices and debug outlines, and compare the results with hand-worked numbers.
 */
#include "platform/render/debug_overlay.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/render_frame.hpp"
#include "platform/text/text_layout.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace Halvenmark::Fennick::Platform {
namespace {

// The clip is looked up when a quad is added, so later pushes and pops must leave earlier quads
// alone. Rectangles and circle masks share one stack, and popClip removes whichever was pushed
// last.
TEST(UiDrawList, QuadsKeepTheClipInForceWhenAdded) {
    UiDrawList list;
    list.addRect({0, 0, 10, 10}, Color::red());
    list.pushClipRect({0, 0, 100, 100});
    list.pushClipRect({50, -20, 100, 60});  // intersects to 50..100 x 0..40
    list.addRect({60, 10, 5, 5}, Color::green());
    list.pushCircleMask({75, 20}, 15);
    list.addRect({70, 15, 5, 5}, Color::blue());
    // The two pops undo the circle and then the inner rectangle, so the white quad falls back to
    // the outer 100 x 100 clip.
    list.popClip();
    list.popClip();
    list.addRect({1, 1, 1, 1}, Color::white());
    list.popClip();
    list.popClip();  // past the bottom: ignored
    list.addRect({2, 2, 1, 1}, Color::white());

    const auto& q = list.quads();
    const auto& clips = list.clips();
    ASSERT_EQ(q.size(), 5u);
    // Clip 0 stands for no clipping. It is used before the first push and again once the stack has
    // been emptied.
    EXPECT_EQ(q[0].clip, 0u);
    EXPECT_FALSE(clips[0].hasRect);
    const UiClip& inner = clips[q[1].clip];
    ASSERT_TRUE(inner.hasRect);
    // Rect holds x, y, width and height, so the range 50..100 by 0..40 reads as {50, 0, 50, 40}.
    EXPECT_EQ(inner.rect, (Rect{50, 0, 50, 40}));
    EXPECT_EQ(inner.circleRadius, 0.0f);
    const UiClip& masked = clips[q[2].clip];
    EXPECT_EQ(masked.rect, inner.rect);  // the circle applies together with the rectangle
    EXPECT_EQ(masked.circleRadius, 15.0f);
    EXPECT_EQ(masked.circleCenter, Vec2(75, 20));
    EXPECT_EQ(clips[q[3].clip].rect, (Rect{0, 0, 100, 100}));
    EXPECT_EQ(q[4].clip, 0u);

    // Disjoint rectangles intersect to an empty clip, not a negative one.
    list.clear();
    // The ranges are 0..10 and 20..30. Subtracting the larger start from the smaller end gives 10
    // - 20 = -10, which has to come out as 0.
    list.pushClipRect({0, 0, 10, 10});
    list.pushClipRect({20, 20, 10, 10});
    list.addRect({0, 0, 1, 1}, Color::white());
    const Rect r = list.clips()[list.quads()[0].clip].rect;
    EXPECT_EQ(r.width, 0.0f);
    EXPECT_EQ(r.height, 0.0f);
}

TEST(UiDrawList, RectCornersAndRotationRunCounterClockwiseFromBottomLeft) {
    UiDrawList list;
    list.addRect({10, 20, 30, 40}, Color::white(), 7, {0.5f, 0, 0.5f, 1});
    const UiQuad& q = list.quads()[0];
    // With x 10, y 20, width 30 and height 40, corner 0 is the bottom-left and corner 2 the
    // opposite one at 10 + 30, 20 + 40.
    EXPECT_EQ(q.corners[0], Vec2(10, 20));
    EXPECT_EQ(q.corners[2], Vec2(40, 60));
    // The uv rectangle starts at u 0.5 and is 0.5 wide, so the bottom-right corner gets u = 1 and
    // v = 0.
    EXPECT_EQ(q.uvs[1], Vec2(1, 0));
    EXPECT_EQ(q.texture, 7u);

    // The arguments are centre, size and degrees. The unrotated bottom-left corner is (-1, -1),
    // and a counter-clockwise quarter turn maps (x, y) to (-y, x), which gives (1, -1).
    list.addRotatedRect({0, 0}, {2, 2}, 90, Color::white());
    const UiQuad& r = list.quads()[1];
    EXPECT_NEAR(r.corners[0].x, 1.0f, 1e-5f);  // bottom-left turned a quarter to bottom-right
    EXPECT_NEAR(r.corners[0].y, -1.0f, 1e-5f);
}

TEST(UiDrawList, TextGlyphsBecomeTintedAtlasQuads) {
    TextLayout layout;
    // The glyph's rectangle is relative to the text origin, so (1, 2) drawn at (100, 200) lands on
    // (101, 202). Its own red is multiplied by the half-transparent white tint, which keeps the
    // hue and halves the alpha.
    layout.glyphs.push_back({{1, 2, 3, 4}, {0.1f, 0.2f, 0.3f, 0.4f}, Color(1, 0, 0, 1), U'A'});
    UiDrawList list;
    list.addText(layout, 42, {100, 200}, Color(1, 1, 1, 0.5f));
    ASSERT_EQ(list.quads().size(), 1u);
    const UiQuad& q = list.quads()[0];
    EXPECT_EQ(q.texture, 42u);
    EXPECT_EQ(q.corners[0], Vec2(101, 202));
    EXPECT_EQ(q.color, Color(1, 0, 0, 0.5f));
    // The right edge of the glyph's uv rectangle is 0.1 + 0.3.
    EXPECT_NEAR(q.uvs[2].x, 0.4f, 1e-6f);
}

TEST(DebugOverlay, DrawsAPanelWithTextOnlyWhenVisible) {
    std::string error;
    auto font = Font::load(defaultFontPath(std::string(FENNICK_SOURCE_DIR) + "/assets"), &error);
    ASSERT_TRUE(font) << error;
    auto atlas = font->bake(14, &error);
    ASSERT_TRUE(atlas) << error;
    DebugOverlay overlay;
    // Frame times are given in seconds: 0.020 s is shown as 20.00 ms, and 1 / 0.020 gives the 50
    // fps expected below.
    overlay.recordFrameTime(0.020);
    overlay.setLines({"state <color=yellow>Idle</color>"});
    UiDrawList list;
    // A hidden overlay must add nothing, although it already has a frame time and a line of text
    // to show.
    overlay.build(list, *atlas, 3, {640, 480});
    EXPECT_TRUE(list.empty());
    overlay.toggle();
    overlay.build(list, *atlas, 3, {640, 480});
    ASSERT_GT(list.quads().size(), 10u);
    // The panel comes first in the list so that the text quads after it are drawn on top. It uses
    // texture 0, while the glyphs use the atlas id 3 passed to build.
    EXPECT_EQ(list.quads()[0].texture, 0u);  // the panel
    const Vec2 panelTop = list.quads()[0].corners[2];
    // Corner 2 is the panel's top-right. Interface y grows upward, so a margin of 8 pixels below
    // the top edge is 480 - 8.
    EXPECT_NEAR(panelTop.y, 480 - 8, 0.01f);  // top-left corner of the screen
    EXPECT_EQ(overlay.frameTimeLine(), "frame 20.00 ms (50 fps)");
    for (std::size_t i = 1; i < list.quads().size(); ++i) EXPECT_EQ(list.quads()[i].texture, 3u);
}

TEST(MaterialStates, FollowKeywordsUnlessSetExplicitly) {
    struct Case {
        std::uint32_t keywords;
        BlendMode blend;
        Toggle depth;
        // A queue of -1 leaves the choice to the blend mode and keywords, while 2600 is taken as
        // given.
        int queue;
        BlendMode expectBlend;
        int expectQueue;
        bool expectDepth;
    };
    // Premultiply wins when both blend keywords are set. An explicit depth or queue overrides the
    // derived value. The last row has no keywords at all, yet Additive still moves it to queue
    // 3000 without depth writes, so queue and depth follow the effective blend and not just the
    // keywords.
    const Case cases[] = {
        {0, BlendMode::Auto, Toggle::Auto, -1, BlendMode::Opaque, 2000, true},
        {kAlphaTest, BlendMode::Auto, Toggle::Auto, -1, BlendMode::Opaque, 2450, true},
        {kAlphaBlend, BlendMode::Auto, Toggle::Auto, -1, BlendMode::Alpha, 3000, false},
        {kAlphaPremultiply | kAlphaBlend, BlendMode::Auto, Toggle::Auto, -1, BlendMode::Premultiplied, 3000, false},
        {kAlphaBlend, BlendMode::Auto, Toggle::On, 2600, BlendMode::Alpha, 2600, true},
        {0, BlendMode::Additive, Toggle::Auto, -1, BlendMode::Additive, 3000, false},
    };
    for (const Case& c : cases) {
        DrawMaterial m;
        m.keywords = c.keywords;
        m.blend = c.blend;
        m.depthWrite = c.depth;
        m.renderQueue = c.queue;
        EXPECT_EQ(effectiveBlend(m), c.expectBlend) << c.keywords;
        EXPECT_EQ(effectiveQueue(m), c.expectQueue) << c.keywords;
        EXPECT_EQ(effectiveDepthWrite(m), c.expectDepth) << c.keywords;
    }
}

// The matrix must carry a unit shape, with y from -1 to 1 and radius 0.5, onto the bone: local
// bottom to a, local top to b, and local side to the given radius.
TEST(Mannequin, SegmentMatrixSpansTheBoneWithItsRadius) {
    struct Case {
        Vec3 a, b;
        float radius;
    };
    // The directions cover straight up, along -z, straight down and a slant of length 5. Straight
    // down matters because a turn from up to down has no unique axis.
    for (const Case& c : {Case{{0, 1, 0}, {0, 1.5f, 0}, 0.1f}, Case{{1, 2, 3}, {1, 2, 1}, 0.05f},
                          Case{{0, 1, 0}, {0, 0, 0}, 0.2f}, Case{{-1, 0, 0}, {2, 4, 0}, 0.3f}}) {
        const Mat4 m = segmentMatrix(c.a, c.b, c.radius);
        EXPECT_LT(glm::length(Vec3(m * Vec4(0, -1, 0, 1)) - c.a), 1e-5f);
        EXPECT_LT(glm::length(Vec3(m * Vec4(0, 1, 0, 1)) - c.b), 1e-5f);
        // Taking away the bone's midpoint leaves just the sideways offset. Its length must be the
        // radius and it must be perpendicular to the bone, which rules out shear.
        const Vec3 side = Vec3(m * Vec4(0.5f, 0, 0, 1)) - (c.a + c.b) * 0.5f;
        EXPECT_NEAR(glm::length(side), c.radius, 1e-5f);
        EXPECT_NEAR(glm::dot(side, c.b - c.a), 0.0f, 1e-5f);
    }
}

TEST(DebugShapes, OutlinesHaveTheirSize) {
    std::vector<DebugLine> lines;
    addWireBox(lines, glm::translate(Mat4(1), Vec3(10, 0, 0)), Vec3(0), Vec3(2, 4, 6), Color::green());
    ASSERT_EQ(lines.size(), 12u);
    // The bounds start from a point on the box. Starting at the origin would stretch them, since
    // the box covers x from 9 to 11.
    Bounds b{lines[0].from, Vec3(0)};
    for (const DebugLine& l : lines) {
        b.encapsulate(l.from);
        b.encapsulate(l.to);
    }
    EXPECT_EQ(b.center, Vec3(10, 0, 0));
    EXPECT_EQ(b.size(), Vec3(2, 4, 6));

    lines.clear();
    addWireCapsule(lines, {0, 0, 0}, {0, 2, 0}, 0.5f, Color::green());
    float top = 0;
    for (const DebugLine& l : lines) top = std::max({top, l.from.y, l.to.y});
    // The capsule's end points are the centres of its caps, so the highest point is 2 + 0.5.
    EXPECT_NEAR(top, 2.5f, 1e-4f);

    lines.clear();
    // There are three points, so index 9 in the second triangle is out of range. The first
    // triangle still gives its three edges.
    addWireTriangles(lines, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2, 0, 2, 9}, Color::blue());
    EXPECT_EQ(lines.size(), 3u);  // the triangle with a bad index is skipped
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
