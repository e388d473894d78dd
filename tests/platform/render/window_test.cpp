// Real-window tests: an SDL window with a GL 3.3 core context under Xvfb and
// Mesa's software renderer, checked by reading pixels back.

#include "platform/render/debug_overlay.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/virtual_display.hpp"
#include "platform/render/window.hpp"

#include <SDL.h>
#include <dlfcn.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

// Mesa and X11 keep a few allocations for the life of the process. The GL
// driver is pinned in memory (below) so that the leak checker can still name
// it at exit and these suppressions apply.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its fixed C name. A leak is ignored when its stack
    // mentions one of the listed names.
    return "leak:libGLX_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libX11\nleak:libLLVM\nleak:libdbus\n"
           "leak:libSDL2\n";
}

namespace Halvenmark::Fennick::Platform {
namespace {

// Many sample positions in the tests assume this size, such as x = 240 for the middle of the right
// half, so changing it means reworking them.
constexpr int kWidth = 320, kHeight = 240;

// Opens one display, window and renderer for the whole suite and shares them among the tests.
// Whatever a test changes on the window or creates in the renderer therefore lasts into the next
// one unless it is undone.
class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // RTLD_NODELETE keeps the libraries mapped even after their last dlclose. The result is
        // ignored, so a machine without these files just goes on.
        for (const char* lib : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
        std::string error;
        // The raw static pointers take over ownership here and are deleted in TearDownTestSuite.
        // Each stage needs the one before it, and a failure leaves renderer_ null with the reason
        // stored, which makes SetUp skip the tests.
        display_ = VirtualDisplay::ensure(&error).release();
        if (!display_) {
            skipReason_ = error;
            return;
        }
        window_ = Window::create({"window test", kWidth, kHeight, false, true, false}, &error).release();
        if (!window_) {
            skipReason_ = error;
            return;
        }
        renderer_ = Renderer::create(&error).release();
        if (!renderer_) skipReason_ = error;
    }
    static void TearDownTestSuite() {
        // Deletes in the reverse order of creation, so the renderer goes while its window still
        // exists. Null pointers from a failed setup are harmless to delete, and resetting them
        // lets the suite be set up again in the same process.
        delete renderer_;
        delete window_;
        delete display_;
        renderer_ = nullptr;
        window_ = nullptr;
        display_ = nullptr;
    }
    void SetUp() override {
        if (!renderer_) GTEST_SKIP() << "no window: " << skipReason_;
    }

    // Renders one frame to the screen and reads it back before any swap, so the returned pixels
    // are those just drawn. Stats are copied out when the caller asks for them.
    static Image draw(const RenderFrame& frame, RenderStats* stats = nullptr) {
        RenderStats s = renderer_->render(frame, screen());
        if (stats) *stats = s;
        Image img = renderer_->readPixels();
        // This is an EXPECT because a gtest ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(renderer_->takeGlErrors(), 0);
        return img;
    }
    static Vec2 screen() { return window_->size(); }
    // Takes positions as worldToScreen gives them, with the origin at the bottom-left, and cuts
    // off the fraction to find the pixel.
    static Color32 at(const Image& img, const Vec2& pixelFromBottom) {
        return img.pixelFromBottom(static_cast<int>(pixelFromBottom.x), static_cast<int>(pixelFromBottom.y));
    }
    // Converts a float colour to the byte value a pixel should hold, rounding to nearest: 0.5 *
    // 255 = 127.5 becomes 128.
    static Color32 expected(const Color& c) {
        const auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255)); };
        return {b(c.r), b(c.g), b(c.b), b(c.a)};
    }
    // Compares red, green and blue but leaves alpha out, so alpha needs its own check where it
    // matters.
    static void expectNear(Color32 got, Color32 want, int tolerance, const std::string& where) {
        EXPECT_NEAR(got.r, want.r, tolerance) << where;
        EXPECT_NEAR(got.g, want.g, tolerance) << where;
        EXPECT_NEAR(got.b, want.b, tolerance) << where;
    }
    static MeshDraw mesh(BuiltinMesh m, const Mat4& world, const Color& color, std::uint32_t keywords = 0) {
        MeshDraw d;
        d.mesh = meshId(m);
        d.world = world;
        d.material.color = color;
        d.material.keywords = keywords;
        return d;
    }
    // The camera stands at z = -5 and looks toward +z, so meshes around the origin appear in the
    // middle of its view. Its plain background gives the pixel checks an exact colour.
    static RenderCamera solidCamera(const Color& background) {
        RenderCamera cam;
        cam.position = {0, 0, -5};
        cam.clear = ClearMode::Color;
        cam.background = background;
        return cam;
    }

    static VirtualDisplay* display_;
    static Window* window_;
    static Renderer* renderer_;
    static std::string skipReason_;
};
VirtualDisplay* WindowTest::display_ = nullptr;
Window* WindowTest::window_ = nullptr;
Renderer* WindowTest::renderer_ = nullptr;
std::string WindowTest::skipReason_;

// The scene of the level screenshots: a ground plane, a box and an interface panel.
RenderFrame groundScene(RenderCamera& cam) {
    RenderFrame f;
    // The camera is also handed back through the parameter so that a test can project world points
    // with it. It must be complete before push_back, because the frame keeps its own copy.
    cam.position = {0, 4, -8};
    cam.rotation = fromEuler(25, 0, 0);  // looking down onto the ground
    cam.clear = ClearMode::Sky;
    f.cameras.push_back(cam);
    f.light.direction = {0, -1, 0};
    f.light.color = Color::white();
    // With the light straight down, an upward face receives 0.3 ambient plus 0.6 light, which is
    // the factor 0.9 in the colour checks.
    f.light.intensity = 0.6f;
    f.environment.ambient = {0.3f, 0.3f, 0.3f, 1};
    MeshDraw ground;
    ground.mesh = meshId(BuiltinMesh::Plane);
    ground.world = glm::scale(Mat4(1), Vec3(2));
    ground.material.color = {0.2f, 0.6f, 0.2f, 1};
    f.meshes.push_back(ground);
    MeshDraw box = ground;
    box.mesh = meshId(BuiltinMesh::Box);
    // The unit box is raised by half its height, so it stands on the ground with its top face at y
    // = 1.
    box.world = glm::translate(Mat4(1), Vec3(0, 0.5f, 0));
    box.material.color = {0.8f, 0.1f, 0.1f, 1};
    f.meshes.push_back(box);
    f.ui.addRect({10, 10, 100, 50}, {0.1f, 0.2f, 0.9f, 1});
    return f;
}

TEST_F(WindowTest, GroundBoxAndPanelAppearWhereTheSceneHoldsThem) {
    RenderCamera cam;
    RenderFrame frame = groundScene(cam);
    RenderStats stats;
    Image img = draw(frame, &stats);
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);

    // Packs red, green and blue into one number per pixel to count distinct colours. This catches
    // an empty picture before the exact checks below.
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < img.rgba.size(); i += 4)
        colours.insert(img.rgba[i] | img.rgba[i + 1] << 8 | img.rgba[i + 2] << 16);
    EXPECT_GT(colours.size(), 10u) << "the picture is blank";

    // Lit ground: albedo * (ambient + light * n.l) with the light straight down.
    const Vec3 groundPoint = worldToScreen(cam, screen(), {4, 0, 1});
    expectNear(at(img, groundPoint), expected({0.2f * 0.9f, 0.6f * 0.9f, 0.2f * 0.9f}), 2, "ground");
    // The box's lit top face.
    const Color32 box = at(img, worldToScreen(cam, screen(), {0, 1, 0}));
    expectNear(box, expected({0.8f * 0.9f, 0.1f * 0.9f, 0.1f * 0.9f}), 2, "box top");
    // Sky above the horizon: the gradient, blue over red.
    const Color32 sky = img.pixelFromBottom(kWidth / 2, kHeight - 2);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_GT(sky.b, 100);
    // The panel, bottom-left origin.
    expectNear(img.pixelFromBottom(20, 20), expected({0.1f, 0.2f, 0.9f}), 1, "panel");
    // The panel covers x 10..110 and y 10..60, so (105, 55) is just inside its far corner and x =
    // 115 is just outside.
    expectNear(img.pixelFromBottom(105, 55), expected({0.1f, 0.2f, 0.9f}), 1, "panel corner");
    EXPECT_NE(img.pixelFromBottom(115, 20), img.pixelFromBottom(20, 20));
    EXPECT_EQ(stats.meshesDrawn, 2);
}

TEST_F(WindowTest, ShadowsDarkenTheGroundAwayFromTheLight) {
    RenderCamera cam;
    RenderFrame frame = groundScene(cam);
    frame.ui.clear();
    // The light falls at 45 degrees, so the box edge at x = 0.5 and height 1 throws its shadow to
    // x = 1.5. The sample at x = 1.2 lies in it, and the one at -1.2 is on the lit side.
    frame.light.direction = glm::normalize(Vec3(1, -1, 0));  // travelling toward +x
    frame.meshes[1].world = glm::translate(Mat4(1), Vec3(0, 0.5f, 0));
    Color32 lit{};
    // Every shadow-map size the quality levels allow, changed from frame to frame.
    for (int size : {2048, 256, 4096}) {
        frame.shadowMapSize = size;
        Image img = draw(frame);
        const Color32 shadowed = at(img, worldToScreen(cam, screen(), {1.2f, 0, -0.2f}));
        lit = at(img, worldToScreen(cam, screen(), {-1.2f, 0, -0.2f}));
        EXPECT_LT(shadowed.g + 20, lit.g) << size;
        // Shadowed ground keeps its ambient light.
        EXPECT_GT(shadowed.g, 255 * 0.6f * 0.3f * 0.8f) << size;
    }
    frame.light.shadows = false;
    Image flat = draw(frame);
    // Here lit still holds the value from the last loop pass. Without shadows, the point that was
    // dark must match it.
    expectNear(at(flat, worldToScreen(cam, screen(), {1.2f, 0, -0.2f})), lit, 2, "no shadows");
}

// A render scale below 1 draws the scene at fewer pixels and stretches it over
// the screen, so edges soften; the screen interface stays sharp.
TEST_F(WindowTest, RenderScaleSoftensTheSceneButNotTheInterface) {
    RenderFrame frame;
    frame.cameras.push_back(solidCamera({0, 0, 0, 1}));
    // A white slab with a slanted edge across the middle of the screen.
    frame.meshes.push_back(mesh(BuiltinMesh::Box,
                                glm::rotate(Mat4(1), 0.5f, Vec3(0, 0, 1)) * glm::scale(Mat4(1), Vec3(2, 8, 0.1f)),
                                Color::white(), kUnlit));
    // Covers x 10..47 and y 10..33, so (46, 32) is its last inside pixel and x = 9 is the first
    // one outside.
    frame.ui.addRect({10, 10, 37, 23}, Color::white());
    // Pixels of a row that are neither the background nor the slab.
    auto blended = [](const Image& img, int y) {
        int n = 0;
        for (int x = 0; x < img.width; ++x) {
            const Color32 c = img.pixelFromBottom(x, y);
            // The limits leave a margin of 12 around pure black and pure white, so slight rounding
            // does not count as a blended edge.
            n += c.r > 12 && c.r < 243;
        }
        return n;
    };
    int sharp = 0, soft = 0;
    for (float scale : {1.0f, 0.25f}) {
        frame.renderScale = scale;
        const Image img = draw(frame);
        ASSERT_EQ(img.width, kWidth);
        int n = 0;
        // Samples 12 rows, from 60 to 170. They lie above the interface rectangle, so its edges do
        // not enter the count.
        for (int y = 60; y < 180; y += 10) n += blended(img, y);
        (scale == 1 ? sharp : soft) = n;
        // The interface rectangle's edges: full white inside, background outside.
        expectNear(img.pixelFromBottom(10, 20), {255, 255, 255, 255}, 1, "interface left edge");
        expectNear(img.pixelFromBottom(9, 20), {0, 0, 0, 255}, 1, "outside the interface");
        expectNear(img.pixelFromBottom(46, 32), {255, 255, 255, 255}, 1, "interface corner");
    }
    EXPECT_LE(sharp, 12) << "at full scale an edge takes at most one pixel per row";
    // This amounts to an average of at least three blended pixels in each of the 12 rows.
    EXPECT_GE(soft, 3 * 12) << "a quarter scale spreads each edge over several pixels";
    frame.renderScale = 1;
}

TEST_F(WindowTest, RenderTextureIsDrawnByItsCameraAndShownByTheInterface) {
    std::string error;
    auto rt = renderer_->createRenderTexture(64, 64, 24, &error);
    ASSERT_TRUE(rt) << error;
    RenderFrame frame;
    RenderCamera offscreen = solidCamera({0, 0, 1, 1});
    offscreen.target = *rt;
    // The low depth asks for this camera to draw early, so the texture is filled before the
    // interface shows it in the same frame.
    offscreen.depth = -1;
    frame.cameras.push_back(offscreen);
    RenderCamera main = solidCamera({0, 0, 0, 1});
    // With an empty mask the main camera cannot draw the red box itself, so red on the screen must
    // have come through the texture.
    main.cullingMask = 0;  // sees nothing but the interface
    frame.cameras.push_back(main);
    frame.meshes.push_back(mesh(BuiltinMesh::Box, glm::scale(Mat4(1), Vec3(1.5f)), Color::red(), kUnlit));
    // The rectangle is as large as the texture, so pixels map one to one: texture pixel (32, 32)
    // appears at (132, 132) and (2, 2) at (102, 102).
    frame.ui.addRect({100, 100, 64, 64}, Color::white(), *rt);
    Image screenImg = draw(frame);
    Image texture = renderer_->readPixels(*rt);
    ASSERT_EQ(texture.width, 64);
    expectNear(texture.pixelFromBottom(32, 32), {255, 0, 0, 255}, 1, "texture centre");
    expectNear(texture.pixelFromBottom(2, 2), {0, 0, 255, 255}, 1, "texture corner");
    expectNear(screenImg.pixelFromBottom(132, 132), {255, 0, 0, 255}, 1, "shown centre");
    expectNear(screenImg.pixelFromBottom(102, 102), {0, 0, 255, 255}, 1, "shown corner");
    expectNear(screenImg.pixelFromBottom(50, 50), {0, 0, 0, 255}, 1, "outside");
    renderer_->destroyTexture(*rt);
    // A destroyed texture id reports a size of zero.
    EXPECT_EQ(renderer_->textureSize(*rt), Vec2(0));
    EXPECT_FALSE(renderer_->createRenderTexture(0, 64, 24, &error));
    EXPECT_NE(error.find("render texture 0 x 64"), std::string::npos);
}

// A scope lens: a mesh showing what another camera drew. The camera drawing
// into the texture sees the lens too, and draws it plain instead of reading
// the texture it is writing.
TEST_F(WindowTest, AMeshShowsARenderTextureButNotWhileItsCameraDrawsIntoIt) {
    std::string error;
    auto rt = renderer_->createRenderTexture(64, 64, 24, &error);
    ASSERT_TRUE(rt) << error;
    RenderFrame frame;
    RenderCamera scope = solidCamera({0, 0, 1, 1});
    scope.target = *rt;
    scope.depth = -1;
    frame.cameras.push_back(scope);
    RenderCamera main = solidCamera({0, 0, 0, 1});
    // The main camera sees just layer 9, while the scope keeps its default mask and sees both the
    // box and the lens.
    main.cullingMask = 1u << 9;  // the lens only
    frame.cameras.push_back(main);
    frame.meshes.push_back(mesh(BuiltinMesh::Box, glm::scale(Mat4(1), Vec3(1.5f)), Color::red(), kUnlit));
    // The lens is a thin 6 x 6 slab at z = 2, behind the red box. In the scope's view it therefore
    // shows around the box.
    MeshDraw lens = mesh(BuiltinMesh::Box, glm::scale(glm::translate(Mat4(1), Vec3(0, 0, 2)), Vec3(6, 6, 0.1f)),
                         Color::white(), kUnlit);
    lens.layer = 9;
    // White leaves the texture's colours unchanged when the lens shows it, and it is also the
    // colour seen when the lens is drawn without the texture.
    lens.material.texture = *rt;
    frame.meshes.push_back(lens);
    const Image shown = draw(frame);
    const Image texture = renderer_->readPixels(*rt);
    expectNear(texture.pixelFromBottom(32, 32), {255, 0, 0, 255}, 1, "the box in the scope's view");
    expectNear(texture.pixelFromBottom(54, 32), {255, 255, 255, 255}, 1, "the lens, drawn plain into its own texture");
    expectNear(texture.pixelFromBottom(63, 63), {0, 0, 255, 255}, 1, "the scope's background");
    const Vec2 size = screen();
    // The middle of the lens shows the middle of the texture, which is the red box that this
    // camera does not see directly.
    expectNear(at(shown, size * 0.5f), {255, 0, 0, 255}, 1, "the lens shows the scope's view");
    expectNear(at(shown, {2, 2}), {0, 0, 0, 255}, 1, "around the lens");
    renderer_->destroyTexture(*rt);
}

TEST_F(WindowTest, ScreenshotWritesTheBackBufferAsAReadablePng) {
    RenderCamera cam;
    RenderFrame frame = groundScene(cam);
    Image img = draw(frame);
    const auto path = (std::filesystem::temp_directory_path() / "fennick_window_test.png").string();
    std::string error;
    // No swap has happened since draw, so the file must hold the same picture as img.
    ASSERT_TRUE(renderer_->screenshot(path, &error)) << error;
    auto back = loadImage(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, img.width);
    EXPECT_EQ(back->height, img.height);
    EXPECT_EQ(back->pixelFromBottom(20, 20), img.pixelFromBottom(20, 20));
    // The saved picture must be opaque, also near the top edge where just the sky was drawn.
    EXPECT_EQ(back->pixel(kWidth / 2, 5).a, 255);
    std::filesystem::remove(path);
    EXPECT_FALSE(renderer_->screenshot("/nonexistent/dir/shot.png", &error));
}

TEST_F(WindowTest, CamerasDrawInDepthOrderIntoTheirViewportsHonouringCullingMasks) {
    RenderFrame frame;
    // The right camera is added first but has the higher depth. The left one covers the whole
    // screen, so drawing in list order would wipe out the right half.
    RenderCamera right = solidCamera({0, 1, 0, 1});
    right.viewport = {0.5f, 0, 0.5f, 1};
    right.depth = 2;
    right.cullingMask = 1u << 9;
    frame.cameras.push_back(right);
    RenderCamera left = solidCamera({0.5f, 0.5f, 0.5f, 1});
    left.depth = 1;
    left.cullingMask = ~(1u << 9);
    frame.cameras.push_back(left);
    MeshDraw enemy = mesh(BuiltinMesh::Box, Mat4(1), Color::red(), kUnlit);
    enemy.layer = 9;
    frame.meshes.push_back(enemy);
    RenderStats stats;
    Image img = draw(frame, &stats);
    expectNear(img.pixelFromBottom(40, 120), expected({0.5f, 0.5f, 0.5f}), 1, "left camera");
    // x = 158 is next to the middle of the full-screen view, where the box would appear if the
    // left camera ignored its mask.
    expectNear(img.pixelFromBottom(kWidth / 2 - 2, 120), expected({0.5f, 0.5f, 0.5f}), 1, "box not on the left");
    expectNear(img.pixelFromBottom(300, 10), {0, 255, 0, 255}, 1, "right camera");
    // The right camera sees layer 9: the box at its viewport's centre.
    expectNear(img.pixelFromBottom(240, 120), {255, 0, 0, 255}, 1, "box on the right");
    EXPECT_EQ(stats.meshesDrawn, 1);

    frame.meshes[0].world = glm::translate(Mat4(1), Vec3(0, 0, -50));  // behind both cameras
    draw(frame, &stats);
    EXPECT_EQ(stats.meshesDrawn, 0);
    // Two cameras render this frame but one culled mesh is expected, so a mesh that a camera's
    // mask excludes does not count as culled.
    EXPECT_EQ(stats.meshesCulled, 1);
}

TEST_F(WindowTest, BlendingAndAlphaTestFollowTheMaterial) {
    RenderFrame frame;
    frame.cameras.push_back(solidCamera({0, 0, 0, 1}));
    // A half-transparent white quad over black, and a cut-out one that is discarded.
    frame.meshes.push_back(mesh(BuiltinMesh::Quad, glm::translate(Mat4(1), Vec3(-0.6f, 0, 0)),
                                Color(1, 1, 1, 0.5f), kUnlit | kAlphaBlend));
    // The quad's alpha of 0.3 is below the default cutoff, so its pixels are dropped. The later
    // change to 0.8 takes it above, and it must then appear fully white, not blended.
    frame.meshes.push_back(mesh(BuiltinMesh::Quad, glm::translate(Mat4(1), Vec3(0.6f, 0, 0)),
                                Color(1, 1, 1, 0.3f), kUnlit | kAlphaTest));
    RenderCamera cam = frame.cameras[0];
    Image img = draw(frame);
    // Half of white over black gives 0.5, which is 128 as a byte.
    expectNear(at(img, worldToScreen(cam, screen(), {-0.6f, 0, 0})), {128, 128, 128, 255}, 2, "blended");
    expectNear(at(img, worldToScreen(cam, screen(), {0.6f, 0, 0})), {0, 0, 0, 255}, 1, "cut out");
    frame.meshes[1].material.color.a = 0.8f;
    img = draw(frame);
    expectNear(at(img, worldToScreen(cam, screen(), {0.6f, 0, 0})), {255, 255, 255, 255}, 1, "kept");
}

TEST_F(WindowTest, InterfaceClipRectanglesAndCircleMasksCutQuads) {
    RenderFrame frame;
    frame.cameras.push_back(solidCamera({0, 0, 0, 1}));
    frame.ui.pushClipRect({50, 50, 50, 50});
    frame.ui.addRect({0, 0, 200, 200}, Color::white());
    // The rectangle must be popped before the circle is pushed. Clips combine, and the two areas
    // do not overlap, so nothing green would be left.
    frame.ui.popClip();
    frame.ui.pushCircleMask({250, 150}, 20);
    frame.ui.addRect({200, 100, 100, 100}, Color::green());
    frame.ui.popClip();
    Image img = draw(frame);
    expectNear(img.pixelFromBottom(60, 60), {255, 255, 255, 255}, 1, "inside the clip");
    // This pixel is inside the 200 x 200 quad, so just the clip can have kept it black.
    expectNear(img.pixelFromBottom(40, 40), {0, 0, 0, 255}, 1, "outside the clip");
    expectNear(img.pixelFromBottom(250, 150), {0, 255, 0, 255}, 1, "inside the circle");
    expectNear(img.pixelFromBottom(250 + 17, 150), {0, 255, 0, 255}, 1, "inside near the rim");
    // The point is sqrt(16 * 16 + 16 * 16), about 22.6, from the centre. That is beyond the radius
    // of 20 but inside the square around the circle, so a rectangular cut would fail.
    expectNear(img.pixelFromBottom(250 + 16, 150 + 16), {0, 0, 0, 255}, 1, "square corner outside the circle");
}

TEST_F(WindowTest, LinesParticlesDecalsAndWorldCanvasesDraw) {
    RenderFrame frame;
    RenderCamera cam = solidCamera({0, 0, 0, 1});
    frame.cameras.push_back(cam);
    // A grey wall facing the camera for the decal to sit on.
    frame.meshes.push_back(mesh(BuiltinMesh::Quad, glm::translate(Mat4(1), Vec3(0, 0, 1)) * glm::scale(Mat4(1), Vec3(8)),
                                Color(0.5f, 0.5f, 0.5f, 1), kUnlit));
    LineStrip line;
    line.points = {{{-3, 1.2f, 0}, 0.3f, Color::yellow()}, {{3, 1.2f, 0}, 0.3f, Color::yellow()}};
    frame.lines.push_back(line);
    ParticleBatch sparks;
    sparks.texture = renderer_->softParticleTexture();
    sparks.particles.push_back({{-1.5f, -1, 0}, 0.8f, 45, Color::magenta()});
    // This particle is not rotated, so the sample at an offset of 0.38 lies just inside its
    // corner, which is 0.4 from the centre on both axes. The soft texture has faded out there.
    sparks.particles.push_back({{-2.5f, -1, 0}, 0.8f, 0, Color::magenta()});
    frame.particles.push_back(sparks);
    Decal hole;
    // The projector is centred on the wall's plane at z = 1 and is 0.8 wide, so the wall sample
    // 1.2 units above it stays grey.
    hole.projector = glm::translate(Mat4(1), Vec3(1.5f, -1, 1)) * glm::scale(Mat4(1), Vec3(0.8f));
    hole.color = Color::blue();
    frame.decals.push_back(hole);
    WorldCanvas canvas;
    // The scale of 0.01 turns the 100 x 30 rectangle into 1 x 0.3 world units, from (-0.5, 0.2) to
    // (0.5, 0.5). The sample at (0, 0.35) is its centre.
    canvas.world = glm::translate(Mat4(1), Vec3(-0.5f, 0.2f, 0.5f)) * glm::scale(Mat4(1), Vec3(0.01f));
    canvas.drawList.addRect({0, 0, 100, 30}, Color(0, 1, 1, 1));
    frame.worldCanvases.push_back(canvas);
    frame.debugLines.push_back({{-3, -2, 0}, {3, -2, 0}, Color::red()});
    Image img = draw(frame);
    const auto px = [&](const Vec3& p) { return at(img, worldToScreen(cam, screen(), p)); };
    expectNear(px({0, 1.2f, 0}), expected(Color::yellow()), 2, "line");
    expectNear(px({-1.5f, -1, 0}), {255, 0, 255, 255}, 3, "particle centre");
    expectNear(px({-2.5f + 0.38f, -1 + 0.38f, 0}), {128, 128, 128, 255}, 3, "the wall shows through the faded corner");
    expectNear(px({1.5f, -1, 1}), {0, 0, 255, 255}, 1, "decal over the wall");
    expectNear(px({1.5f, 0.2f, 1}), {128, 128, 128, 255}, 2, "wall");
    expectNear(px({0, 0.35f, 0.5f}), {0, 255, 255, 255}, 1, "world canvas");
    const Vec3 debug = worldToScreen(cam, screen(), {0, -2, 0});
    bool red = false;
    // The line is thin and may be drawn one row off the rounded position, so one red pixel in
    // three rows is enough.
    for (int dy = -1; dy <= 1; ++dy) red |= img.pixelFromBottom(static_cast<int>(debug.x), static_cast<int>(debug.y) + dy).r > 200;
    EXPECT_TRUE(red) << "debug line";
}

TEST_F(WindowTest, DebugOverlayTextShowsInTheTopLeftCorner) {
    std::string error;
    auto font = Font::load(defaultFontPath(std::string(FENNICK_SOURCE_DIR) + "/assets"), &error);
    ASSERT_TRUE(font) << error;
    auto atlas = font->bake(16, &error);
    ASSERT_TRUE(atlas) << error;
    const TextureId fontTexture = renderer_->createFontTexture(*atlas);
    DebugOverlay overlay;
    overlay.setVisible(true);
    overlay.recordFrameTime(1.0 / 60);
    RenderFrame frame;
    frame.cameras.push_back(solidCamera({0, 0, 0, 1}));
    overlay.build(frame.ui, *atlas, fontTexture, screen());
    Image img = draw(frame);
    // Counts bright green values, which the text gives but the background does not. Rows are
    // counted from the top here, unlike in pixelFromBottom.
    int bright = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) bright += img.pixel(x, y).g > 150;
    EXPECT_GT(bright, 40);
    int elsewhere = 0;
    for (int y = 100; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) elsewhere += img.pixel(x, y).g > 150;
    // From row 100 downward nothing bright may appear, which would show text laid out in the wrong
    // place or upside down.
    EXPECT_EQ(elsewhere, 0);
    renderer_->destroyTexture(fontTexture);
}

TEST_F(WindowTest, MeshAndTextureFilesLoadOrReportTheirErrors) {
    const auto dir = std::filesystem::temp_directory_path();
    const auto obj = (dir / "fennick_triangle.obj").string();
    // The temporary stream closes at the end of the statement, so the file is complete before
    // loadMesh reads it.
    std::ofstream(obj) << "v -1 -1 0\nv 0 1 0\nv 1 -1 0\nf 1 2 3\n";
    std::string error;
    auto id = renderer_->loadMesh(obj, &error);
    ASSERT_TRUE(id) << error;
    EXPECT_TRUE(renderer_->hasMesh(*id));
    renderer_->destroyMesh(*id);
    EXPECT_FALSE(renderer_->hasMesh(*id));
    // Built-in meshes are shared by id, so a request to destroy one must have no effect.
    renderer_->destroyMesh(meshId(BuiltinMesh::Box));
    EXPECT_TRUE(renderer_->hasMesh(meshId(BuiltinMesh::Box)));
    // The same path now holds a face with just one vertex defined. Index 1 is valid, so the error
    // names vertex 2.
    std::ofstream(obj) << "v 0 0 0\nf 1 2 3\n";
    EXPECT_FALSE(renderer_->loadMesh(obj, &error));
    EXPECT_NE(error.find(obj + ":2: face refers to vertex 2"), std::string::npos) << error;
    std::filesystem::remove(obj);

    Image img{2, 2, std::vector<std::uint8_t>(16, 200)};
    const TextureId tex = renderer_->createTexture(img);
    EXPECT_EQ(renderer_->textureSize(tex), Vec2(2, 2));
    EXPECT_TRUE(renderer_->updateTexture(tex, img));
    // An update must match the texture's size. These 36 bytes are right for 3 x 3, so the refusal
    // is due to the size alone.
    EXPECT_FALSE(renderer_->updateTexture(tex, Image{3, 3, std::vector<std::uint8_t>(36)}));
    EXPECT_FALSE(renderer_->loadTexture("/nonexistent/t.png", &error));
    EXPECT_NE(error.find("/nonexistent/t.png"), std::string::npos);
    // An empty mesh gets no entry, and 0 is the id that says so.
    EXPECT_EQ(renderer_->createMesh(MeshData{}), 0u);
    renderer_->destroyTexture(tex);
}

TEST_F(WindowTest, CursorPicturesAreCheckedAndSet) {
    std::vector<std::uint8_t> arrow(16 * 16 * 4, 255);
    std::string error;
    EXPECT_TRUE(window_->setCursorImage(16, 16, arrow, 0, 0, &error)) << error;
    // The buffer holds 16 * 16 * 4 = 1024 bytes, but 16 x 15 needs 960, so the size check must
    // refuse it.
    EXPECT_FALSE(window_->setCursorImage(16, 15, arrow, 0, 0, &error));
    EXPECT_NE(error.find("16 x 15"), std::string::npos);
    window_->resetCursorImage();
    window_->setCursorLock(CursorLock::Confined);
    EXPECT_EQ(window_->cursorLock(), CursorLock::Confined);
    // The window is shared, so the cursor is released again for the tests that follow.
    window_->setCursorLock(CursorLock::None);
}

// Last: it changes the shared window's size.
TEST_F(WindowTest, ZResizeIsReportedWithTheNewScreenSize) {
    // Starts with the old size, so the new one can reach it just through the window's events.
    DeviceTranslator devices(screen());
    window_->setSize(400, 300);
    bool resized = false;
    // The resize comes back from the display server as an event some time after setSize. Polling
    // goes on until it arrives, and the deadline turns a lost event into a failure instead of a
    // hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!resized && std::chrono::steady_clock::now() < deadline) {
        window_->pollEvents(devices);
        resized = devices.input().resized;
        SDL_Delay(10);
    }
    ASSERT_TRUE(resized);
    EXPECT_EQ(devices.input().screenSize, Vec2(400, 300));
    EXPECT_EQ(window_->size(), Vec2(400, 300));
    RenderFrame frame;
    frame.cameras.push_back(solidCamera({1, 0, 0, 1}));
    window_->swap();  // the driver takes the new back-buffer size at a swap, as in the frame loop
    Image img = draw(frame);
    EXPECT_EQ(img.width, 400);
    // This pixel lies outside the old 320 x 240 area, so it is red only if the renderer used the
    // new size.
    expectNear(img.pixelFromBottom(399, 299), {255, 0, 0, 255}, 1, "new corner");
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
