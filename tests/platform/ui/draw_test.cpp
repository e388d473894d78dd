// The interface draw lists: image quads (simple, sliced, filled), glyph
// quads, clips, outlines, drawing order and world-space canvases.

#include "platform/text/font.hpp"
#include "platform/ui/interface_draw.hpp"
#include "ui_fixture.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Platform::Testing {
namespace {

// Shoelace formula over the four corners. Taking the absolute value makes the winding irrelevant,
// and a triangle stored with a repeated corner still gives its true area, since the zero-length
// edge adds nothing.
float quadArea(const UiQuad& q) {
    float a = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2& p = q.corners[i];
        const Vec2& n = q.corners[(i + 1) % 4];
        a += p.x * n.y - n.x * p.y;
    }
    return std::abs(a) * 0.5f;
}

// Overlapping quads are counted twice, so a sum equal to the expected area catches overlaps as
// well as gaps.
float totalArea(const std::vector<UiQuad>& quads) {
    float a = 0;
    for (const UiQuad& q : quads) a += quadArea(q);
    return a;
}

// Splits each quad along the diagonal from corner 0 to corner 2 and tests both triangles. A point
// is inside when its three side values do not have mixed signs, which works for either winding and
// counts points on an edge as covered.
bool covers(const std::vector<UiQuad>& quads, Vec2 p) {
    auto side = [](Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    auto inTriangle = [&](Vec2 a, Vec2 b, Vec2 c) {
        // A flat triangle has to be skipped: any point on the line through it gives three zeros,
        // which the sign test would accept even far outside the quad.
        if (std::abs(side(a, b, c)) < 1e-6f) return false;  // the repeated corner of a triangle quad
        float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
        return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
    };
    for (const UiQuad& q : quads)
        if (inTriangle(q.corners[0], q.corners[1], q.corners[2]) || inTriangle(q.corners[0], q.corners[2], q.corners[3]))
            return true;
    return false;
}

class DrawTest : public InterfaceTest {
protected:
    void SetUp() override {
        // This override replaces the base fixture's SetUp, so it has to be called explicitly, and
        // before runtime is used below.
        InterfaceTest::SetUp();
        texture = runtime.assets().add("ui/atlas.png", quadrantTexture(64, {255, 255, 255, 255}));
        // Stands in for the renderer's texture lookup. The test texture is recognised by address
        // and gets 7, anything else 0, so a quad's texture number shows which image it refers to.
        resources.texture = [this](const Texture& t) { return &t == texture ? 7u : 0u; };
    }
    // The rectangle and border are in texture pixels. The counter gives each sprite its own asset
    // path, so a test can create several, and the asset store takes over the object.
    Sprite* sprite(Vec4 rect, Vec4 border = {0, 0, 0, 0}) {
        auto s = std::make_unique<Sprite>();
        s->texture = texture;
        s->rect = rect;
        s->border = border;
        return runtime.assets().add("ui/sprite" + std::to_string(++sprites) + ".json", std::move(s));
    }
    // Anchors and pivot are all at the lower left, so the image's lower-left corner lies at (100,
    // 100) from that of its parent. Expected corners in the tests build on this.
    SpriteImage* image(Vec2 size, Sprite* s = nullptr, SceneObject* parent = nullptr) {
        SceneObject* o = element("Image", parent, {0, 0}, {0, 0}, {100, 100}, size, {0, 0});
        auto* img = o->addComponent<SpriteImage>();
        img->sprite = s;
        return img;
    }
    // Rebuilds the one shared list. Quads or clips obtained by reference from an earlier call
    // should not be used after the next one.
    const UiDrawList& draw() {
        list.clear();
        buildInterfaceDrawList(*scene, resources, list);
        return list;
    }

    Texture* texture = nullptr;
    int sprites = 0;
    InterfaceDrawResources resources;
    UiDrawList list;
};

TEST_F(DrawTest, SimpleImageIsOneQuadWithTheSpritesUv) {
    SpriteImage* img = image({200, 100}, sprite({16, 0, 32, 16}));
    img->color = {1, 0.5f, 1, 1};
    img->setTint({0.5f, 1, 1, 1});
    const auto& q = draw().quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].corners[0], Vec2(100, 100));
    EXPECT_EQ(q[0].corners[2], Vec2(300, 200));
    // The sprite covers pixels 16 to 48 across and 0 to 16 up in a 64-pixel texture, which gives u
    // from 0.25 to 0.75 and v from 0 to 0.25.
    EXPECT_EQ(q[0].uvs[0], Vec2(0.25f, 0));
    EXPECT_EQ(q[0].uvs[2], Vec2(0.75f, 0.25f));
    EXPECT_EQ(q[0].texture, 7u);
    // Colour and tint are multiplied per channel: 1 * 0.5, 0.5 * 1, 1 and 1.
    EXPECT_EQ(q[0].color, (Color{0.5f, 0.5f, 1, 1}));

    // Keeping the aspect fits the 2:1 sprite into a square, centred.
    img->preserveAspect = true;
    rect(&img->object()).sizeDelta = {100, 100};
    const auto& fitted = draw().quads();
    // At full width 100 the 2:1 sprite is 50 high, leaving 25 free below and above: y runs from
    // 125 to 175.
    EXPECT_EQ(fitted[0].corners[0], Vec2(100, 125));
    EXPECT_EQ(fitted[0].corners[2], Vec2(200, 175));
    // No sprite: a plain rectangle of the image's colour.
    img->sprite = nullptr;
    EXPECT_EQ(draw().quads()[0].texture, 0u);
}

TEST_F(DrawTest, SlicedImageKeepsItsBordersAndTilesTheRectangle) {
    SpriteImage* img = image({300, 120}, sprite({0, 0, 64, 64}, {10, 20, 10, 20}));
    img->type = ImageType::Sliced;
    const auto& q = draw().quads();
    // Two borders in each direction cut the rectangle into a three by three grid. Index 0 is the
    // bottom-left piece and index 4 the middle one.
    ASSERT_EQ(q.size(), 9u);
    EXPECT_NEAR(totalArea(q), 300 * 120, 1e-2);
    // Bottom-left corner piece: the border size on screen, the border's uv.
    EXPECT_EQ(q[0].corners[2], Vec2(110, 120));
    EXPECT_NEAR(q[0].uvs[2].x, 10 / 64.0f, 1e-6);
    EXPECT_NEAR(q[0].uvs[2].y, 20 / 64.0f, 1e-6);
    // Middle piece stretches; without a centre it is left out.
    EXPECT_NEAR(quadArea(q[4]), 280 * 80, 1e-2);
    img->fillCenter = false;
    EXPECT_EQ(draw().quads().size(), 8u);
    // Borders wider than the rectangle shrink to fit.
    img->fillCenter = true;
    // The side borders want 10 + 10 units but only 10 are there. Left at full size the pieces
    // would overlap and push the summed area above 10 * 120.
    rect(&img->object()).sizeDelta = {10, 120};
    EXPECT_NEAR(totalArea(draw().quads()), 10 * 120, 1e-2);
}

TEST_F(DrawTest, FilledImagesCoverTheirFillAmount) {
    SpriteImage* img = image({200, 100}, sprite({0, 0, 64, 64}));
    img->type = ImageType::Filled;
    struct Case {
        const char* name;
        FillMethod method;
        // What the number means depends on the method: 0 is the left edge for Horizontal, the
        // bottom for Radial360 and Radial180, and the bottom-left corner for Radial90.
        int origin;
        bool clockwise;
        float fill;
        Vec2 inside, outside;  // relative to the image's lower-left corner
    };
    const Case cases[] = {
        {"horizontal from the left", FillMethod::Horizontal, 0, true, 0.25f, {40, 50}, {60, 50}},
        {"horizontal from the right", FillMethod::Horizontal, 1, true, 0.25f, {160, 50}, {140, 50}},
        {"vertical from the top", FillMethod::Vertical, 1, true, 0.4f, {100, 70}, {100, 50}},
        {"radial quarter from the bottom, clockwise", FillMethod::Radial360, 0, true, 0.25f, {40, 20}, {160, 20}},
        {"radial quarter from the bottom, counter-clockwise", FillMethod::Radial360, 0, false, 0.25f, {160, 20},
         {40, 20}},
        {"radial three quarters from the top", FillMethod::Radial360, 2, true, 0.75f, {40, 20}, {40, 80}},
        {"radial half from the right", FillMethod::Radial360, 1, true, 0.5f, {100, 20}, {100, 80}},
        {"radial 90 half from the bottom-left", FillMethod::Radial90, 0, true, 0.5f, {50, 90}, {150, 10}},
        {"radial 180 half from the bottom", FillMethod::Radial180, 0, true, 0.5f, {30, 30}, {170, 30}},
        {"radial 180 from the left", FillMethod::Radial180, 1, true, 0.5f, {150, 90}, {150, 10}},
    };
    for (const Case& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        img->fillAmount = c.fill;
        const auto& q = draw().quads();
        // The area has to follow the fill amount even though the image is not square. Half of a
        // Radial90 fill therefore sweeps to the opposite corner; stopping at 45 degrees would
        // cover 5000 of the 20000 units instead of 10000.
        EXPECT_NEAR(totalArea(q), 200 * 100 * c.fill, 1.0f) << c.name;
        // Area alone cannot tell which side is filled, so one point in the filled part and one in
        // the empty part settle origin and direction. A quarter clockwise from the bottom, for
        // example, covers the lower left.
        EXPECT_TRUE(covers(q, Vec2(100, 100) + c.inside)) << c.name;
        EXPECT_FALSE(covers(q, Vec2(100, 100) + c.outside)) << c.name;

    }
    // Nothing at zero, the whole image from one, clamped beyond.
    img->fillAmount = 0;
    EXPECT_TRUE(draw().empty());
    img->fillAmount = 3;
    // The method is still Radial180 from the last case, yet a full image collapses to a single
    // quad. The amount 3 counts as 1, so the area stays at 20000.
    ASSERT_EQ(draw().quads().size(), 1u);
    EXPECT_NEAR(totalArea(list.quads()), 200 * 100, 1e-2);
}

TEST_F(DrawTest, TextLaysOutGlyphQuadsInsideItsRectangle) {
    std::string error;
    auto font = Font::load(defaultFontPath(std::string(FENNICK_SOURCE_DIR) + "/assets"), &error);
    ASSERT_TRUE(font) << error;
    auto atlas = font->bake(32, &error);
    ASSERT_TRUE(atlas) << error;
    // Points into a local of this test, so the draws that use it have to happen before the body
    // ends.
    resources.font = &*atlas;
    resources.fontTexture = 9;

    SceneObject* o = element("Label", nullptr, {0, 0}, {0, 0}, {100, 100}, {300, 60}, {0, 0});
    auto* label = o->addComponent<TextLabel>();
    label->text = "Ammo 12";
    label->fontSize = 24;
    label->alignment = TextAnchor::MiddleCenter;
    label->color = Color::yellow();
    const auto& q = draw().quads();
    ASSERT_EQ(q.size(), 6u);  // no quad for the space
    // Starts as an inverted box, so the first corner replaces both bounds.
    Vec2 lo(1e9f), hi(-1e9f);
    for (const UiQuad& g : q) {
        EXPECT_EQ(g.texture, 9u);
        EXPECT_EQ(g.color, Color::yellow());
        for (const Vec2& p : g.corners) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    EXPECT_GE(lo.x, 100);
    EXPECT_LE(hi.x, 400);
    EXPECT_GE(lo.y, 100);
    EXPECT_LE(hi.y, 160);
    // The rectangle spans x from 100 to 400, so its centre is 250. The slack allows for the uneven
    // space around the first and last glyph.
    EXPECT_NEAR((lo.x + hi.x) / 2, 250, 3.0f);  // centred
    // The atlas is baked at 32 but the label asks for 24, so glyph quads are scaled by 0.75.
    EXPECT_GT(hi.y - lo.y, 12);                 // capitals and digits at 24 units
    EXPECT_LT(hi.y - lo.y, 26);

    label->alignment = TextAnchor::UpperLeft;
    const auto& left = draw().quads();
    float minX = 1e9f;
    for (const UiQuad& g : left) minX = std::min(minX, g.corners[0].x);
    EXPECT_NEAR(minX, 100, 3.0f);
}

TEST_F(DrawTest, MasksClipWhatLiesBelowThemAndHiddenElementsDrawNothing) {
    SceneObject* frame = element("Frame", nullptr, {0, 0}, {0, 0}, {100, 100}, {200, 200}, {0, 0});
    // Gives the frame a quad of its own, which makes it possible to check whether the mask's
    // graphic is drawn and clipped.
    frame->addComponent<TextureImage>();
    auto* mask = frame->addComponent<Mask>();
    SpriteImage* map = image({400, 400}, nullptr, frame);
    SpriteImage* hidden = image({10, 10}, nullptr, frame);
    hidden->object().setActive(false);
    SpriteImage* after = image({10, 10});

    const auto& q = draw().quads();
    ASSERT_EQ(q.size(), 3u);  // frame, map, the image after it; not the hidden one
    const auto& clips = list.clips();
    EXPECT_EQ(clips[q[0].clip].rect, (Rect{100, 100, 200, 200})) << "the mask's own graphic is clipped too";
    EXPECT_EQ(clips[q[1].clip].rect, (Rect{100, 100, 200, 200}));
    // Clip 0 is the unclipped state that elements outside a mask use.
    EXPECT_EQ(q[2].clip, 0u) << "the clip ends with the mask's subtree";
    EXPECT_EQ(q[1].corners[0], Vec2(200, 200)) << "children draw after their parent";
    (void)map;
    (void)after;

    mask->shape = MaskShape::Circle;
    mask->showMaskGraphic = false;
    const auto& round = draw().quads();
    // Turning off the mask graphic removes the frame's quad but not the clipping, so index 0 is
    // now the map.
    ASSERT_EQ(round.size(), 2u);
    const UiClip& c = list.clips()[round[0].clip];
    // The frame covers 100 to 300 on both axes; the circle sits at its centre with half its side
    // as radius.
    EXPECT_EQ(c.circleCenter, Vec2(200, 200));
    EXPECT_FLOAT_EQ(c.circleRadius, 100);
}

TEST_F(DrawTest, OutlineDrawsFourOffsetCopiesFirst) {
    SpriteImage* img = image({50, 20});
    img->color = {1, 1, 1, 0.5f};
    auto* outline = img->object().addComponent<Outline>();
    outline->effectColor = {0, 0, 0, 1};
    outline->effectDistance = {2, -2};
    const auto& q = draw().quads();
    ASSERT_EQ(q.size(), 5u);
    std::vector<Vec2> offsets;
    for (int i = 0; i < 4; ++i) {
        // The outline's alpha is multiplied by the image's, 1 * 0.5, so a faded image fades its
        // outline with it.
        EXPECT_EQ(q[static_cast<std::size_t>(i)].color, (Color{0, 0, 0, 0.5f}));
        offsets.push_back(q[static_cast<std::size_t>(i)].corners[0] - Vec2(100, 100));
    }
    // One copy for each sign combination of the distance. The image itself comes last, at index 4,
    // and so covers the copies.
    EXPECT_EQ(offsets, (std::vector<Vec2>{{2, -2}, {2, 2}, {-2, -2}, {-2, 2}}));
    EXPECT_EQ(q[4].corners[0], Vec2(100, 100));
}

TEST_F(DrawTest, WorldSpaceCanvasesGoToTheirOwnLists) {
    SceneObject* world = createInterfaceObject(*scene, "Label Canvas");
    world->addComponent<Canvas>()->renderMode = CanvasMode::WorldSpace;
    world->transform().setPosition({3, 2, 10});
    world->transform().setLocalScale(Vec3(0.01f));
    rect(world).sizeDelta = {200, 100};
    SceneObject* o = createInterfaceObject(*scene, "Tag", &world->transform());
    rect(o).sizeDelta = {50, 50};
    o->addComponent<TextureImage>();

    std::vector<InterfaceWorldCanvas> canvases;
    UiDrawList screen;
    // With a list for them passed in, world-space canvases are kept out of the screen list, each
    // with its own quads and matrix.
    buildInterfaceDrawList(*scene, resources, screen, &canvases);
    EXPECT_TRUE(screen.empty());
    ASSERT_EQ(canvases.size(), 1u);
    const UiQuad& q = canvases[0].drawList.quads().at(0);
    // The 50-unit tag is centred on the canvas origin, so its corners lie at -25 and 25. The 0.01
    // scale is left to the canvas matrix and not applied to the quads.
    EXPECT_NEAR(q.corners[0].x, -25, 1e-3);  // canvas units
    EXPECT_NEAR(q.corners[2].y, 25, 1e-3);
    Vec4 placed = canvases[0].world * Vec4(q.corners[2], 0, 1);
    // 3 + 25 * 0.01 = 3.25, while the depth stays at the canvas's own 10.
    EXPECT_NEAR(placed.x, 3.25f, 1e-4);
    EXPECT_NEAR(placed.z, 10, 1e-4);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform::Testing
