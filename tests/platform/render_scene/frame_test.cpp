// Filling the frame description from a scene: cameras, renderers, materials,
// lights, lines and trails, mannequins, the debug overlay, level data.

#include "platform/render/render_frame.hpp"
#include "support/temp_assets.hpp"

#include "platform/animation_scene/animation_assets.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/physics_scene/colliders.hpp"
#include "platform/registration.hpp"
#include "platform/render/debug_overlay.hpp"
#include "platform/render_scene/lines.hpp"
#include "platform/render_scene/particles.hpp"
#include "platform/render_scene/renderers.hpp"
#include "platform/render_scene/scene_frame.hpp"
#include "platform/ui/elements.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace P = Halvenmark::Fennick::Platform;

// A stand-in for the game's character component: the overlay reads it by name.
namespace FrameTestGame {
// The test registers this component so that its fields can be found by name at run time.
// ActiveCharacter picks the object whose state is shown. The other two fields are printed as
// "name: value" lines, a float with two decimals and a bool as true or false, so renaming one
// changes the expected text.
class Controller : public P::Component {
public:
    float PlayerHealth = 100;
    bool ActiveCharacter = false;
    bool isCrouch = false;
    FENNICK_FIELDS(PlayerHealth, ActiveCharacter, isCrouch)
};
}  // namespace FrameTestGame
FENNICK_COMPONENT(FrameTestGame::Controller)

namespace Halvenmark::Fennick::Platform {
namespace {

// One step of a 60 Hz loop. Tests that count frames rely on it: 10 steps are about 0.17 s and 40
// steps about 0.67 s, on either side of the half-second trail time used below.
constexpr float kDt = 1.0f / 60.0f;

// Channels are compared one by one with a small tolerance, since products and interpolation of
// floats need not give exact decimals. The label says which case of a loop failed.
void expectColor(const Color& got, const Color& want, const std::string& where) {
    EXPECT_NEAR(got.r, want.r, 1e-5f) << where;
    EXPECT_NEAR(got.g, want.g, 1e-5f) << where;
    EXPECT_NEAR(got.b, want.b, 1e-5f) << where;
    EXPECT_NEAR(got.a, want.a, 1e-5f) << where;
}

// Uses the distance between the two points, so the tolerance covers the whole vector rather than
// each axis, and prints the point it got because a failed distance alone would not show it.
void expectNear(const Vec3& got, const Vec3& want, const std::string& where) {
    EXPECT_LT(glm::length(got - want), 1e-5f) << where << ": (" << got.x << ", " << got.y << ", " << got.z << ")";
}

// The members below depend on their declaration order. C++ initialises them top to bottom, so the
// runtime must exist before the scene reference is bound to a scene it made, and the resources
// before the builder that takes them. Moving either pair round would use an object before its
// construction.
class FrameTest : public ::testing::Test {
protected:
    FrameTest() : scene(runtime.newEmptyScene("Frame")) {}

    // The position is local, so under a parent it is an offset from that parent; without one it is
    // the world position. The returned pointer is not the caller's to delete: tests remove objects
    // through the scene or by destroying them.
    SceneObject* object(const std::string& name, const Vec3& at = Vec3(0), Transform* parent = nullptr) {
        SceneObject* o = scene.createObject(name, parent);
        o->transform().setLocalPosition(at);
        return o;
    }
    // Puts each camera on an object of its own, so a test can disable the component or deactivate
    // the object without touching other cameras.
    Camera* camera(const std::string& name, float depth) {
        auto* c = object(name)->addComponent<Camera>();
        c->depth = depth;
        return c;
    }
    // Refills the one frame of the fixture and returns a reference to it. A later call therefore
    // changes what an earlier reference shows; finish checking a result before building again.
    // Builder and resources are kept too, so repeated calls also exercise the reuse of uploaded
    // textures and meshes.
    RenderFrame& build() {
        builder.build(scene, frame, settings);
        return frame;
    }

    Runtime runtime{RuntimeOptions{}};
    Scene& scene;
    HeadlessResources resources;
    SceneFrameBuilder builder{resources};
    FrameSettings settings;
    RenderFrame frame;
};

// ---- Cameras ----------------------------------------------------------------------------
TEST_F(FrameTest, EnabledCamerasComeInDepthOrderWithTheirSettings) {
    Camera* main = camera("Main", 0);
    // Two separate bits, layers 0 and 8, show that the mask is carried over as bits and not as a
    // single layer number.
    main->cullingMask = (1 << 0) | (1 << 8);
    main->clearFlags = CameraClear::SolidColor;
    // Alpha is given as 0 on purpose: the frame must still report 1.
    main->backgroundColor = {0.1f, 0.2f, 0.3f, 0};
    main->fieldOfView = 50;
    main->nearClipPlane = 0.05f;
    main->transform().setPosition({1, 2, 3});
    Camera* overlay = camera("Overlay", 5);
    overlay->clearFlags = CameraClear::DepthOnly;
    overlay->aspectOverride = 2;
    Camera* first = camera("First", -3);
    first->clearFlags = CameraClear::Nothing;
    // Depths 1 and 2 lie between Main at 0 and Overlay at 5. If either of these cameras slipped
    // through, the count would be wrong and Overlay would no longer be at index 2.
    camera("Disabled", 1)->setEnabled(false);
    camera("Inactive", 2)->object().setActive(false);

    const RenderFrame& f = build();
    // A fatal check, because the indexing below would run past the end of a shorter list. The
    // expected order is First (-3), Main (0), Overlay (5), the reverse of neither creation nor
    // name order.
    ASSERT_EQ(f.cameras.size(), 3u);
    EXPECT_EQ(f.cameras[0].depth, -3);
    EXPECT_EQ(f.cameras[0].clear, ClearMode::Keep);
    EXPECT_EQ(f.cameras[1].cullingMask, (1u << 0) | (1u << 8));
    EXPECT_EQ(f.cameras[1].clear, ClearMode::Color);
    EXPECT_EQ(f.cameras[1].fieldOfView, 50);
    EXPECT_EQ(f.cameras[1].nearClip, 0.05f);
    EXPECT_EQ(f.cameras[1].position, Vec3(1, 2, 3));
    EXPECT_EQ(f.cameras[1].aspect, 0) << "the screen's aspect unless the camera sets one";
    expectColor(f.cameras[1].background, {0.1f, 0.2f, 0.3f, 1}, "background is opaque");
    EXPECT_EQ(f.cameras[2].clear, ClearMode::Depth);
    EXPECT_EQ(f.cameras[2].aspect, 2);
    EXPECT_EQ(f.cameras[2].cullingMask, 0xffffffffu) << "all layers by default";
}

// What game logic computes with a camera is what the renderer draws, at any
// field of view and clip planes the level may give.
TEST_F(FrameTest, SceneCameraAndDrawnCameraShareOneProjection) {
    // The scene camera takes its aspect from this size. It has to match the 800 by 600 handed to
    // the drawn camera further down, or the two matrices would differ in their horizontal scale.
    runtime.input().setScreenSize(800, 600);
    Camera* cam = camera("Main", 0);
    cam->transform().setPosition({1, 2, -6});
    cam->transform().setRotation(fromEuler(10, 15, 0));
    const struct {
        float fov, nearPlane, farPlane;
    } cases[] = {{60, 0.3f, 1000}, {0, 0.3f, 1000}, {180, 0.3f, 1000}, {400, 0.3f, 100},
                 {std::nanf(""), 0.3f, 1000}, {60, 0, 1000}, {60, 5, 1}};
    // Ten units further along z than the camera and off its axis, so the point has a usable depth
    // and both x and y of the screen position are tested.
    const Vec3 target(2, 2.5f, 4);
    // Besides the ordinary first case, the table holds fields of view of 0, 180, 400 and
    // not-a-number, a near plane at 0, and a near plane beyond the far one. Used raw, such values
    // can give infinite or undefined matrix entries, so both sides have to bring them into range
    // in the same way.
    for (const auto& c : cases) {
        cam->fieldOfView = c.fov;
        cam->nearClipPlane = c.nearPlane;
        cam->farClipPlane = c.farPlane;
        const RenderFrame& f = build();
        ASSERT_EQ(f.cameras.size(), 1u);
        const std::string where = "fov " + std::to_string(c.fov) + " near " + std::to_string(c.nearPlane);
        // The game's matrix comes from the component, the drawn one from the camera copied into
        // the frame, so a limit applied on one path only shows up as a difference here.
        const Mat4 game = cam->projectionMatrix(), drawn = projectionMatrix(f.cameras[0], 800.0f / 600.0f);
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) {
                // Checked apart from the comparison so that a failure tells a broken matrix from
                // two matrices that merely disagree.
                EXPECT_TRUE(std::isfinite(game[col][row])) << where;
                // The tolerance grows with the entry: up to a size of 1 it is 0.0001, and for an
                // entry of 100 it is 0.01. A very narrow field of view gives large entries, where
                // a fixed tolerance would fail on rounding alone.
                EXPECT_NEAR(game[col][row], drawn[col][row], 1e-4f * std::max(1.0f, std::abs(drawn[col][row])))
                    << where;
            }
        const Vec3 mine = cam->worldToScreenPoint(target);
        const Vec3 theirs = worldToScreen(f.cameras[0], {800, 600}, target);
        EXPECT_NEAR(mine.x, theirs.x, 0.05f) << where;
        EXPECT_NEAR(mine.y, theirs.y, 0.05f) << where;
        // And back: the screen point at that depth is the world point again.
        if (c.fov > 1 && c.fov < 179) {
            // Only the cases with a field of view of 60 get here. Not-a-number fails both
            // comparisons above and is skipped like 0, 180 and 400, where a point cannot be
            // carried back with useful precision.
            EXPECT_LT(glm::distance(cam->screenToWorldPoint(mine), target), 1e-2f) << where;
        }
    }
}

TEST_F(FrameTest, RenderTexturesGetOneTargetEachAndTheirSize) {
    // Both scope cameras share this one asset, and its size of 128 by 64 is unlike the screen's,
    // so a target made with the wrong size is noticed.
    auto* scope = runtime.assets().add("textures/scope.json", std::make_unique<RenderTexture>());
    scope->width = 128;
    scope->height = 64;
    Camera* a = camera("Scope A", -1);
    a->targetTexture = scope;
    Camera* b = camera("Scope B", -2);
    b->targetTexture = scope;
    camera("Main", 0);

    build();
    const RenderFrame& f = build();  // a second frame reuses the target
    ASSERT_EQ(f.cameras.size(), 3u);
    // Depth order puts Scope B (-2) first, Scope A (-1) second and Main (0) last. Target 0 stands
    // for the screen, so the first two must be non-zero and equal.
    EXPECT_NE(f.cameras[0].target, 0u);
    EXPECT_EQ(f.cameras[0].target, f.cameras[1].target);
    EXPECT_EQ(f.cameras[2].target, 0u);
    EXPECT_EQ(resources.textureSize(f.cameras[0].target), Vec2(128, 64));
    EXPECT_FALSE(f.cameras[0].drawDebugLines) << "debug lines belong on the screen";
    // This works because new textures get the next number up. Had the second build or the second
    // camera made another target, the id after the first would have a size instead of zero.
    EXPECT_EQ(resources.textureSize(f.cameras[0].target + 1), Vec2(0)) << "one texture made in two frames";

    // A material and an interface image show what the cameras drew, instead of their own pictures.
    auto* picture = runtime.assets().add("textures/picture.png", std::make_unique<Texture>());
    // The material and the image both get a real picture as well, so showing the camera's target
    // proves that the render texture takes precedence and is not merely filling a gap.
    picture->setPixels(1, 1, {255, 255, 255, 255});
    auto* lensMaterial = runtime.assets().add("materials/lens.json", std::make_unique<Material>());
    lensMaterial->mainTexture = picture;
    lensMaterial->renderTexture = scope;
    auto* lens = object("Lens")->addComponent<MeshRenderer>();
    lens->material = lensMaterial;
    SceneObject* canvas = createInterfaceObject(scene, "Canvas");
    canvas->addComponent<Canvas>();
    auto* image = createInterfaceObject(scene, "Scope Image", &canvas->transform())->addComponent<TextureImage>();
    image->texture = picture;
    image->renderTexture = scope;
    const RenderFrame& shown = build();
    ASSERT_EQ(shown.meshes.size(), 1u);
    EXPECT_EQ(shown.meshes[0].material.texture, shown.cameras[0].target);
    ASSERT_FALSE(shown.ui.quads().empty());
    // The image is the only thing on the canvas that draws, so the last quad is its own.
    EXPECT_EQ(shown.ui.quads().back().texture, shown.cameras[0].target);
    image->renderTexture.reset();
    EXPECT_NE(build().ui.quads().back().texture, shown.cameras[0].target) << "without a target its own picture";
}

// ---- Renderers -------------------------------------------------------------------------------
TEST_F(FrameTest, OnlyRenderersOfActiveObjectsThatAreEnabledDraw) {
    SceneObject* parent = object("Parent");
    struct Case {
        const char* name;
        int layer;
        bool draws;
        void (*change)(MeshRenderer&);
    };
    // Each lambda captures nothing and so converts to a plain function pointer. The layer is the
    // only mark left on a mesh draw by which to recognise a case, which is why one drawing case
    // sits on layer 8.
    const Case cases[] = {
        {"plain", 0, true, [](MeshRenderer&) {}},
        {"on layer 8", 8, true, [](MeshRenderer&) {}},
        {"disabled", 0, false, [](MeshRenderer& r) { r.setEnabled(false); }},
        {"inactive object", 0, false, [](MeshRenderer& r) { r.object().setActive(false); }},
        {"re-enabled", 0, true, [](MeshRenderer& r) { r.setEnabled(false); r.setEnabled(true); }},
        {"destroyed", 0, false, [](MeshRenderer& r) { r.destroy(&r); }},
    };
    for (const Case& c : cases) {
        SceneObject* o = object(c.name, Vec3(0), &parent->transform());
        o->setLayer(c.layer);
        c.change(*o->addComponent<MeshRenderer>());
    }
    // The object and its renderer stay active and enabled themselves. Only the parent is switched
    // off, after the renderer was added, so the builder has to respect the state of the ancestors.
    SceneObject* under = object("under an inactive parent", Vec3(0), &object("Hidden")->transform());
    under->addComponent<MeshRenderer>();
    under->transform().parent()->object().setActive(false);
    runtime.frame(kDt);  // destruction takes effect at the end of the frame

    const RenderFrame& f = build();
    std::vector<int> layers;
    for (const MeshDraw& d : f.meshes) layers.push_back(d.layer);
    // Sorted so that the check is about which renderers draw and not about the order they come in.
    std::sort(layers.begin(), layers.end());
    EXPECT_EQ(layers, (std::vector<int>{0, 0, 8})) << "plain, re-enabled, on layer 8";
    // The children's own flags are untouched here, so an empty list means the parent's state
    // reaches them.
    parent->setActive(false);
    EXPECT_TRUE(build().meshes.empty()) << "deactivating the parent hides them all";
}

TEST_F(FrameTest, MeshRendererPlacesItsShapeOrMeshFile) {
    SceneObject* o = object("Crate", {1, 0, 2});
    o->transform().setLocalEulerAngles({0, 90, 0});
    // The box goes through three steps: scaled by its size, moved by its offset in object space,
    // then placed by the object's transform. Shadow casting is turned off while receiving keeps
    // its default, to show that the two flags are independent.
    auto* box = o->addComponent<MeshRenderer>();
    box->offset = {0, 0.5f, 0};
    box->size = {2, 1, 3};
    box->castShadows = false;
    auto* mesh = runtime.assets().add("meshes/tri.obj", std::make_unique<Mesh>());
    auto tri = parseObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "tri.obj", nullptr);
    // The parse must succeed before its result is dereferenced on the next line.
    ASSERT_TRUE(tri);
    mesh->setData(*tri);
    auto* fromFile = object("Prop")->addComponent<MeshRenderer>();
    // The sphere is set together with the mesh file, so the check on the second draw can tell
    // which of the two is used.
    fromFile->shape = MeshShape::Sphere;
    fromFile->mesh = mesh;
    object("Ball")->addComponent<MeshRenderer>()->shape = MeshShape::Capsule;

    // Built twice so that the later check on the number of created meshes proves the file's mesh
    // is kept from one frame to the next.
    build();
    const RenderFrame& f = build();
    ASSERT_EQ(f.meshes.size(), 3u);
    EXPECT_EQ(f.meshes[0].mesh, meshId(BuiltinMesh::Box));
    // The unit box's corner (0.5, 0.5, 0.5) times the size gives (1, 0.5, 1.5), and the offset
    // makes it (1, 1, 1.5). The turn takes it to (1.5, 1, -1), and the object's position (1, 0, 2)
    // to (2.5, 1, 1).
    const Vec3 corner = Vec3(f.meshes[0].world * Vec4(0.5f, 0.5f, 0.5f, 1));
    // Local (1, 1, 1.5) turned 90 degrees about y: +z goes to +x.
    EXPECT_NEAR(corner.x, 1 + 1.5f, 1e-5f);
    EXPECT_NEAR(corner.y, 1, 1e-5f);
    EXPECT_NEAR(corner.z, 2 - 1, 1e-5f);
    EXPECT_FALSE(f.meshes[0].castShadows);
    EXPECT_TRUE(f.meshes[0].receiveShadows);
    // Built-in shapes take the low mesh ids, so an id above their count can only belong to an
    // uploaded mesh.
    EXPECT_GT(f.meshes[1].mesh, kBuiltinMeshCount) << "the file's mesh wins over the shape";
    EXPECT_EQ(resources.meshesCreated(), 1) << "uploaded once";
    EXPECT_EQ(f.meshes[2].mesh, meshId(BuiltinMesh::Capsule));
}

TEST_F(FrameTest, MaterialAssetsBecomeDrawMaterials) {
    auto* picture = runtime.assets().add("textures/crate.png", std::make_unique<Texture>());
    picture->setPixels(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    struct Case {
        const char* name;
        void (*setUp)(Material&);
        std::uint32_t keywords;
        BlendMode blend;
        Toggle depthWrite;
        int queue;
    };
    // Expected results follow each setup. Blend factors that are not set leave the mode at Auto,
    // while the pairs 5 and 10, 1 and 10, and 5 and 1 give Alpha, Premultiplied and Additive.
    // Depth writing likewise stays Auto until the property is set, and the queue stays -1 until
    // one is chosen. Keywords become bits of their own: the additive case has the factors but no
    // keyword.
    const Case cases[] = {
        {"plain", [](Material&) {}, 0, BlendMode::Auto, Toggle::Auto, -1},
        {"cutout",
         [](Material& m) {
             m.enableKeyword("_ALPHATEST_ON");
             m.renderQueue = 2450;
         },
         kAlphaTest, BlendMode::Auto, Toggle::Auto, 2450},
        {"fade",
         [](Material& m) {
             m.setInt("_SrcBlend", 5);
             m.setInt("_DstBlend", 10);
             m.setInt("_ZWrite", 0);
             m.enableKeyword("_ALPHABLEND_ON");
             m.renderQueue = 3000;
         },
         kAlphaBlend, BlendMode::Alpha, Toggle::Off, 3000},
        {"transparent",
         [](Material& m) {
             m.setInt("_SrcBlend", 1);
             m.setInt("_DstBlend", 10);
             m.enableKeyword("_ALPHAPREMULTIPLY_ON");
         },
         kAlphaPremultiply, BlendMode::Premultiplied, Toggle::Auto, -1},
        {"additive",
         [](Material& m) {
             m.setInt("_SrcBlend", 5);
             m.setInt("_DstBlend", 1);
         },
         0, BlendMode::Additive, Toggle::Auto, -1},
        {"unlit", [](Material& m) { m.shader = "Unlit/Color"; }, kUnlit, BlendMode::Auto, Toggle::Auto, -1},
    };
    for (const Case& c : cases) {
        auto* m = runtime.assets().add(std::string("materials/") + c.name + ".json", std::make_unique<Material>());
        // The material's colour and the renderer's are multiplied channel by channel: (0.5, 1, 1,
        // 0.5) times (1, 0.5, 1, 1) is (0.5, 0.5, 1, 0.5). Each factor changes a different
        // channel, so dropping either one is noticed.
        m->color = {0.5f, 1, 1, 0.5f};
        m->mainTexture = picture;
        c.setUp(*m);
        auto* r = object(c.name)->addComponent<MeshRenderer>();
        r->material = m;
        r->color = {1, 0.5f, 1, 1};
    }
    object("no material")->addComponent<MeshRenderer>()->color = {0.2f, 0.3f, 0.4f, 1};

    const RenderFrame& f = build();
    // One draw for each case plus the renderer without a material. The loop pairs draw i with case
    // i, so it relies on draws coming in the order the objects were created.
    ASSERT_EQ(f.meshes.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const DrawMaterial& m = f.meshes[i].material;
        EXPECT_EQ(m.keywords, cases[i].keywords) << cases[i].name;
        EXPECT_EQ(m.blend, cases[i].blend) << cases[i].name;
        EXPECT_EQ(m.depthWrite, cases[i].depthWrite) << cases[i].name;
        EXPECT_EQ(m.renderQueue, cases[i].queue) << cases[i].name;
        expectColor(m.color, {0.5f, 0.5f, 1, 0.5f}, cases[i].name);
        EXPECT_EQ(m.texture, f.meshes[0].material.texture) << "one texture for every material";
    }
    EXPECT_NE(f.meshes[0].material.texture, 0u);
    EXPECT_EQ(resources.textureSize(f.meshes[0].material.texture), Vec2(2, 1));
    // Without a material the texture id is 0, meaning no texture, and the renderer's colour is
    // used unmultiplied.
    EXPECT_EQ(f.meshes.back().material.texture, 0u);
    expectColor(f.meshes.back().material.color, {0.2f, 0.3f, 0.4f, 1}, "colour alone");
}

// ---- Mannequins ---------------------------------------------------------------------------------
TEST_F(FrameTest, MannequinDrawsBoneSegmentsAndTheHead) {
    SceneObject* body = object("Character", {10, 0, 0});
    auto* mannequin = body->addComponent<MannequinRenderer>();
    mannequin->color = {0.3f, 0.4f, 0.3f, 1};
    // With no child objects there are no segments to draw, so one capsule takes the place of the
    // whole body.
    EXPECT_EQ(build().meshes.size(), 1u) << "a stand-in capsule before the skeleton exists";
    // The capsule shape reaches from -1 to 1 in its own y, so local (0, 1, 0) is its top, which
    // must end up 1.8 above the character's origin.
    EXPECT_NEAR(Vec3(frame.meshes[0].world * Vec4(0, 1, 0, 1)).y, 1.8f, 1e-5f) << "the stand-in's top";

    // The offsets are local and add up. With the character at x = 10, the pelvis is at height 1,
    // the spine at 1.3 and the head at 1.7; the thigh is at (9.9, 1, 0) and the shin at (9.9,
    // 0.55, 0).
    SceneObject* pelvis = object("pelvis", {0, 1, 0}, &body->transform());
    SceneObject* spine = object("spine", {0, 0.3f, 0}, &pelvis->transform());
    SceneObject* head = object("head", {0, 0.4f, 0}, &spine->transform());
    SceneObject* thigh = object("thigh.L", {-0.1f, 0, 0}, &pelvis->transform());
    object("shin.L", {0, -0.45f, 0}, &thigh->transform());
    // Not bones: a weapon held by the spine, and a camera.
    object("Rifle", {0.2f, 0, 0}, &spine->transform())->addComponent<MeshRenderer>();
    object("Camera", {0, 1.7f, -3}, &body->transform())->addComponent<Camera>()->cullingMask = 0;
    // A plain object on the spine is a bone too, unless a skeleton says otherwise.
    object("Aim Point", {0, 0.3f, 0.1f}, &spine->transform());
    std::vector<std::pair<Vec3, Vec3>> segments;
    mannequin->segments(segments);
    // Without a skeleton the child objects decide: pelvis to spine, spine to head, spine to Aim
    // Point, pelvis to thigh and thigh to shin. The rifle and the camera are left out because they
    // carry components, and the character's own object starts no segment.
    EXPECT_EQ(segments.size(), 5u);
    auto skeleton = std::make_shared<Skeleton>();
    int parent = -1;
    // Every added bone returns its index, which becomes the parent of the next, so the three form
    // a chain; -1 marks the root.
    for (const char* bone : {"pelvis", "spine", "head"}) parent = skeleton->addBone(bone, parent, {});
    // The inner call runs first and hangs the thigh on bone 0, the pelvis. Its index is then the
    // shin's parent.
    skeleton->addBone("shin.L", skeleton->addBone("thigh.L", 0, {}), {});
    mannequin->skeleton = runtime.assets().add("avatars/body.json", std::make_unique<SkeletonAsset>(skeleton));

    // Named by the skeleton, a bone may carry a hit volume and still be drawn.
    thigh->addComponent<BoxCollider>();
    segments.clear();
    mannequin->segments(segments);
    // Aim Point is not named by the skeleton and drops out, leaving four. The thigh now has a
    // collider, which does not exclude it because the skeleton names it.
    ASSERT_EQ(segments.size(), 4u);
    expectNear(segments[0].first, {10, 1, 0}, "pelvis");
    expectNear(segments[0].second, {10, 1.3f, 0}, "spine");
    expectNear(segments[1].second, {10, 1.7f, 0}, "head");
    expectNear(segments[3].second, {9.9f, 0.55f, 0}, "shin");

    // Bending the knee moves the shin's segment: the pose is read every frame.
    thigh->transform().setLocalEulerAngles({-90, 0, 0});
    const RenderFrame& f = build();
    // Draws come as the four segments, then the head sphere, so the shin is at index 3 and the
    // sphere at index 4.
    ASSERT_EQ(f.meshes.size(), 4u + 1 + 1) << "segments, the head sphere, the rifle";
    const Mat4& shin = f.meshes[3].world;
    EXPECT_NEAR(Vec3(shin[3]).z, 0.225f, 1e-4f) << "the shin points forward now";
    EXPECT_EQ(f.meshes[4].mesh, meshId(BuiltinMesh::Sphere));
    // The sphere's centre sits one head radius above the head bone, so the sphere rests on the end
    // of the neck and is not centred on it.
    EXPECT_NEAR(Vec3(f.meshes[4].world[3]).y, 1.7f + mannequin->headRadius, 1e-5f);
    expectColor(f.meshes[0].material.color, {0.3f, 0.4f, 0.3f, 1}, "body colour");
    head->setActive(false);
    // The spine-to-head segment and the sphere both go, leaving three segments and the rifle.
    EXPECT_EQ(build().meshes.size(), 3u + 1) << "an inactive bone and its head go";
}

TEST_F(FrameTest, MannequinFingersAreThin) {
    SceneObject* body = object("Character", {0, 0, 0});
    auto* mannequin = body->addComponent<MannequinRenderer>();
    SceneObject* pelvis = object("pelvis", {0, 1, 0}, &body->transform());
    SceneObject* hand = object("hand.L", {-0.6f, 0.4f, 0}, &pelvis->transform());
    SceneObject* finger = object("index1.L", {-0.09f, 0, 0.03f}, &hand->transform());
    object("index2.L", {-0.04f, 0, 0}, &finger->transform());
    auto skeleton = std::make_shared<Skeleton>();
    const int handBone = skeleton->addBone("hand.L", skeleton->addBone("pelvis", -1, {}), {});
    const int index1 = skeleton->addBone("index1.L", handBone, {});
    // The thin radius depends on this mapping to human finger bones; the hand itself gets no
    // mapping here.
    skeleton->setHumanBone(HumanBone::LeftIndexProximal, index1);
    skeleton->setHumanBone(HumanBone::LeftIndexIntermediate, skeleton->addBone("index2.L", index1, {}));
    mannequin->skeleton = runtime.assets().add("avatars/hand.json", std::make_unique<SkeletonAsset>(skeleton));
    std::vector<MannequinRenderer::Segment> segments;
    mannequin->segments(segments);
    // The radius is chosen by the bone a segment ends at. Hand to index1 starts at an unmapped
    // bone and is thin all the same, while pelvis to hand keeps the normal radius.
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_FLOAT_EQ(segments[0].radius, mannequin->boneRadius) << "pelvis to hand";
    EXPECT_FLOAT_EQ(segments[1].radius, mannequin->fingerRadius) << "hand to the finger's first bone";
    EXPECT_FLOAT_EQ(segments[2].radius, mannequin->fingerRadius);
}

// ---- Decals --------------------------------------------------------------------------------------
TEST_F(FrameTest, DecalSpansItsSizeOnTheObjectAxes) {
    SceneObject* o = object("Hole", {0, 1, 5});
    auto* decal = o->addComponent<ProjectorDecal>();
    decal->size = {0.2f, 0.4f};
    const RenderFrame& f = build();
    ASSERT_EQ(f.decals.size(), 1u);
    // Local (1, 1, 0) lands a full size away from the object on each axis: 0 + 0.2, 1 + 0.4 and z
    // unchanged at 5.
    EXPECT_EQ(Vec3(f.decals[0].projector * Vec4(1, 1, 0, 1)), Vec3(0.2f, 1.4f, 5));
    // The queue a decal gets when it has no material.
    EXPECT_EQ(f.decals[0].renderQueue, 2500);
}

// Each decal may carry its own picture: changing one leaves the others and the shared material alone.
TEST_F(FrameTest, DecalShowsItsOwnTextureOverTheSharedMaterial) {
    auto* shared = runtime.assets().add("test/decal.material", std::make_unique<Material>());
    auto* a = runtime.assets().add("test/a.png", std::make_unique<Texture>());
    auto* b = runtime.assets().add("test/b.png", std::make_unique<Texture>());
    a->setPixels(1, 1, {255, 0, 0, 255});
    b->setPixels(1, 1, {0, 0, 255, 255});
    shared->mainTexture = a;
    std::vector<ProjectorDecal*> decals;
    for (int i = 0; i < 3; ++i) {
        decals.push_back(object("Blood", {static_cast<float>(i), 0, 3})->addComponent<ProjectorDecal>());
        decals.back()->material = shared;
    }
    // Only the middle decal gets its own picture, so its neighbours on both sides show whether the
    // change leaks to others that use the same material.
    decals[1]->texture = b;
    const RenderFrame& f = build();
    ASSERT_EQ(f.decals.size(), 3u);
    EXPECT_EQ(f.decals[0].texture, f.decals[2].texture) << "the material's picture";
    EXPECT_NE(f.decals[0].texture, f.decals[1].texture);
    EXPECT_NE(f.decals[1].texture, 0u);
    // The material asset itself must still point to its first picture; an override written into it
    // would change every decal sharing it.
    EXPECT_EQ(shared->mainTexture.get(), a);
}

// A box or sphere added by code to an object with a mesh takes the mesh's local bounds.
TEST_F(FrameTest, CollidersAddedAtRunTimeFitTheRenderer) {
    SceneObject* o = object("Crate", {0, 0, 0});
    auto* mesh = o->addComponent<MeshRenderer>();
    // Shape, size and offset are set before any collider is added, because the colliders are
    // fitted at the moment they are added. No frame runs between adding one and checking it.
    mesh->shape = MeshShape::Box;
    mesh->size = {0.4f, 0.2f, 1.0f};
    mesh->offset = {0, 0.1f, 0};
    auto* box = o->addComponent<BoxCollider>();
    EXPECT_EQ(box->size, Vec3(0.4f, 0.2f, 1.0f));
    EXPECT_EQ(box->center, Vec3(0, 0.1f, 0));
    auto* sphere = o->addComponent<SphereCollider>();
    // The half-extents are 0.2, 0.1 and 0.5, and the largest becomes the radius, so the sphere
    // reaches the ends of the long side.
    EXPECT_FLOAT_EQ(sphere->radius, 0.5f) << "the largest half-extent";
    EXPECT_EQ(sphere->center, Vec3(0, 0.1f, 0));

    SceneObject* capsule = object("Post");
    auto* post = capsule->addComponent<MeshRenderer>();
    post->shape = MeshShape::Capsule;
    post->size = Vec3(0.2f);
    // A capsule is twice as tall as it is wide at equal scale, so a size of 0.2 gives bounds of
    // 0.2 by 0.4 by 0.2.
    EXPECT_EQ(capsule->addComponent<BoxCollider>()->size, Vec3(0.2f, 0.4f, 0.2f));

    SceneObject* bare = object("Empty");
    // With no renderer to measure, the colliders keep their defaults: a box of side 1 and a sphere
    // of radius 0.5.
    EXPECT_EQ(bare->addComponent<BoxCollider>()->size, Vec3(1));
    EXPECT_FLOAT_EQ(bare->addComponent<SphereCollider>()->radius, 0.5f);
}

// ---- Light and environment -------------------------------------------------------------------------
TEST_F(FrameTest, FirstEnabledLightAndTheLevelsAmbientLightTheFrame) {
    EXPECT_FALSE(build().light.enabled) << "no light: ambient only";
    Light* off = object("Off")->addComponent<Light>();
    // Created first but disabled, so it must be passed over in favour of the sun.
    off->setEnabled(false);
    SceneObject* sun = object("Sun");
    sun->transform().setEulerAngles({90, 0, 0});  // pointing straight down
    Light* light = sun->addComponent<Light>();
    light->color = {1, 0.9f, 0.8f, 1};
    light->intensity = 1.2f;
    light->shadows = LightShadows::None;
    // Its intensity of 5 would show up in the frame if a later light replaced the first enabled
    // one or were added to it.
    object("Second")->addComponent<Light>()->intensity = 5;
    scene.setSettings(Json::parse(R"({"render": {"ambient": [0.1, 0.2, 0.3, 1], "shadowDistance": 25}})"));
    // The fixture's builder has already built this scene, before the settings were given. A new
    // one has nothing remembered about the scene and reads them afresh.
    SceneFrameBuilder fresh(resources);

    fresh.build(scene, frame);
    EXPECT_TRUE(frame.light.enabled);
    // A light shines along its forward axis, +z, which a pitch of 90 degrees turns to -y.
    EXPECT_NEAR(frame.light.direction.y, -1, 1e-5f);
    EXPECT_EQ(frame.light.intensity, 1.2f);
    EXPECT_FALSE(frame.light.shadows);
    EXPECT_EQ(frame.light.shadowDistance, 25);
    expectColor(frame.environment.ambient, {0.1f, 0.2f, 0.3f, 1}, "ambient");
}

// The graphics quality in force shapes the frame; the simulation is left alone.
TEST_F(FrameTest, QualityLevelTurnsShadowsScalesAndThinsParticles) {
    object("Sun")->addComponent<Light>()->shadows = LightShadows::Soft;
    scene.setSettings(Json::parse(R"({"render": {"shadowDistance": 40}})"));
    ParticleSystem* a = object("Smoke")->addComponent<ParticleSystem>();
    ParticleSystem* b = object("Sparks")->addComponent<ParticleSystem>();
    a->emit(300);
    b->emit(100);
    // After the name come shadows on or off, the shadow map size, a factor on the level's shadow
    // distance, the particle budget and the render scale. A budget of 0 means no limit, as the
    // High level shows.
    runtime.app().setQualityLevels({{"Low", false, 512, 0.5f, 200, 0.5f}, {"High", true, 4096, 1.5f, 0, 1}});
    struct Case {
        int level;
        bool shadows;
        int mapSize;
        float distance, scale;
        std::size_t smoke, sparks;
    };
    // The level's distance of 40 becomes 20 at factor 0.5 and 60 at 1.5. Low allows 200 particles
    // and 400 are alive, so each system draws half of its own: 150 of 300 and 50 of 100.
    for (const Case& c : {Case{0, false, 512, 20, 0.5f, 150, 50}, Case{1, true, 4096, 60, 1, 300, 100}}) {
        runtime.app().setQualityLevel(c.level);
        SceneFrameBuilder fresh(resources);
        fresh.build(scene, frame);
        EXPECT_EQ(frame.light.shadows, c.shadows) << c.level;
        EXPECT_EQ(frame.shadowMapSize, c.mapSize) << c.level;
        EXPECT_FLOAT_EQ(frame.light.shadowDistance, c.distance) << c.level;
        EXPECT_FLOAT_EQ(frame.renderScale, c.scale) << c.level;
        ASSERT_EQ(frame.particles.size(), 2u);
        EXPECT_EQ(frame.particles[0].particles.size(), c.smoke) << "the same share of each system";
        EXPECT_EQ(frame.particles[1].particles.size(), c.sparks) << c.level;
        EXPECT_EQ(a->particleCount(), 300) << "drawing fewer does not kill any";
    }
    // Values out of range are brought in and reported by entry and field.
    const std::vector<std::string> problems =
        runtime.app().setQualityLevels({{"Odd", true, 100, 0.5f, -4, std::nanf("")}});
    // Each message starts with the entry's index and the field's name, and they follow the order
    // of the fields. The distance factor of 0.5 is in range and gives no message.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], "0/shadowResolution: 100 is below 256; 256 is used");
    EXPECT_EQ(problems[1], "0/particleBudget: -4 is below 0; 0 is used");
    EXPECT_EQ(problems[2], "0/renderScale: not a number; 1 is used");
    // Level 1 was in force from the loop above. The new list has one entry, so the index has to
    // come down to 0.
    EXPECT_EQ(runtime.app().qualityLevel(), 0) << "clamped to the one level left";
}

TEST_F(FrameTest, BadRenderSettingsAreReportedWithTheirPlace) {
    Scene& level = runtime.newEmptyScene("Broken");
    // The second component is a word where a number is needed, so the whole colour is refused and
    // not just that channel.
    level.setSettings(Json::parse(R"({"render": {"ambient": [0.1, "dark"]}})"));
    builder.build(level, frame);
    // The second build of the same scene must not report again, or a level with bad settings would
    // fill the log at every frame.
    builder.build(level, frame);
    ASSERT_EQ(runtime.log().count(LogLevel::Error), 1) << "once per scene";
    const std::string message = runtime.log().history().back().message;
    EXPECT_NE(message.find("Broken"), std::string::npos) << message;
    EXPECT_NE(message.find("/settings/render/ambient"), std::string::npos) << message;
    expectColor(frame.environment.ambient, RenderSettings{}.ambient, "defaults stay");
}

// ---- Lines and trails --------------------------------------------------------------------------------
TEST_F(FrameTest, LineWidthsAndColoursRunAlongTheLine) {
    SceneObject* o = object("Path", {0, 0, 10});
    auto* line = o->addComponent<LineRenderer>();
    // The count has to come first: it makes the room that the calls below write into. Index 7 lies
    // outside those three points and must not extend the line.
    line->setPositionCount(3);
    line->setPosition(0, {0, 0, 0});
    line->setPosition(1, {1, 0, 0});
    line->setPosition(2, {2, 0, 0});
    line->setPosition(7, {9, 9, 9});  // outside: ignored
    line->startWidth = 0.5f;
    line->endWidth = 1;
    line->widthMultiplier = 0.1f;
    line->startColor = {1, 1, 1, 0};
    line->endColor = {1, 1, 1, 1};
    // Points are now relative to the object at z = 10, so the last one, (2, 0, 0), is drawn at (2,
    // 0, 10).
    line->useWorldSpace = false;

    const RenderFrame& f = build();
    ASSERT_EQ(f.lines.size(), 1u);
    const auto& p = f.lines[0].points;
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[2].position, Vec3(2, 0, 10)) << "object space";
    // Widths run from start to end and are then multiplied: 0.5 times 0.1 is 0.05 at the first
    // point, and halfway 0.75 times 0.1 is 0.075. Alpha runs the same way from 0 to 1, giving 0.5
    // in the middle.
    EXPECT_NEAR(p[0].width, 0.05f, 1e-6f);
    EXPECT_NEAR(p[1].width, 0.075f, 1e-6f);
    EXPECT_NEAR(p[1].color.a, 0.5f, 1e-6f);
    EXPECT_EQ(f.lines[0].blend, BlendMode::Alpha);
    line->setPositionCount(1);
    EXPECT_TRUE(build().lines.empty()) << "a single point draws nothing";
}

TEST_F(FrameTest, TrailFollowsTheObjectAndFadesAfterItsTime) {
    SceneObject* o = object("Tracer");
    auto* trail = o->addComponent<TrailRenderer>();
    trail->trailTime = 0.5f;
    trail->minVertexDistance = 0.1f;
    trail->startColor = {1, 0.4f, 0, 1};
    trail->endColor = {1, 0.8f, 0, 0};
    // Every step moves the object by 1, well over the minimum distance of 0.1, so each frame
    // leaves a point. Ten frames take about 0.17 s, so none of them has reached its time limit of
    // 0.5 s yet.
    for (int i = 0; i < 10; ++i) {
        o->transform().setPosition({0, 0, static_cast<float>(i)});
        runtime.frame(kDt);
    }
    EXPECT_EQ(trail->pointCount(), 10);
    o->transform().setPosition({0, 0, 9.05f});  // too close to the last point for a new one
    runtime.frame(kDt);
    EXPECT_EQ(trail->pointCount(), 10);
    const RenderFrame& f = build();
    ASSERT_EQ(f.lines.size(), 1u);
    const auto& points = f.lines[0].points;
    // The object is only 0.05 past the last kept point, so it adds no point, but the drawn line
    // still has to reach it. Points run from oldest to newest, which puts the start colour at the
    // back.
    ASSERT_EQ(points.size(), 11u) << "the kept points and the object itself";
    EXPECT_EQ(points.front().position, Vec3(0, 0, 0));
    EXPECT_EQ(points.back().position, Vec3(0, 0, 9.05f));
    EXPECT_NEAR(points.back().color.g, 0.4f, 1e-5f) << "start colour at the object";
    EXPECT_LT(points.front().color.a, points.back().color.a);

    // Holds a checked reference, because the object is destroyed inside the loop below; the raw
    // pointers to it and its trail must not be used after that.
    const Ref<SceneObject> tracer(o);
    trail->autodestruct = true;
    // Forty frames are about 0.67 s, longer than the 0.5 s a point lives, and the object does not
    // move, so the trail runs empty.
    for (int i = 0; i < 40; ++i) runtime.frame(kDt);  // resting for longer than its time
    EXPECT_FALSE(tracer.alive()) << "an idle trail with autodestruct removes its object";
}

// ---- Debug overlay ------------------------------------------------------------------------------------
TEST_F(FrameTest, OverlayAddsColliderShapesAndTheActiveCharactersState) {
    object("Ground")->addComponent<BoxCollider>();
    SceneObject* a = object("Soldier", {1, 0, 2});
    a->addComponent<FrameTestGame::Controller>();
    SceneObject* b = object("Scout", {3, 0, 4});
    auto* active = b->addComponent<FrameTestGame::Controller>();
    active->ActiveCharacter = true;
    active->PlayerHealth = 75;
    active->isCrouch = true;
    DebugOverlay overlay;
    // The settings keep only a pointer, so the overlay has to outlive every build made with them.
    settings.overlay = &overlay;

    EXPECT_TRUE(build().debugLines.empty()) << "hidden overlay, no shapes";
    runtime.frame(kDt);
    overlay.setVisible(true);
    // A box has 12 edges and each is one debug line. The characters have no colliders and add
    // nothing.
    EXPECT_EQ(build().debugLines.size(), 12u) << "the box's edges";
    EXPECT_TRUE(frame.ui.empty()) << "no font given: no text panel";

    // Soldier comes first but is not active, so Scout is reported: a line with name and position,
    // then its fields. ActiveCharacter only selects the object and is not listed.
    const std::vector<std::string> state = readCharacterState(scene);
    ASSERT_EQ(state.size(), 3u);
    EXPECT_EQ(state[0], "Scout at (3.00, 0.00, 4.00)");
    EXPECT_EQ(state[1], "PlayerHealth: 75.00");
    EXPECT_EQ(state[2], "isCrouch: true");
    // The reader is set by a free function and belongs to no scene or runtime, so it would stay in
    // force for later tests. The empty one set below brings the by-name reading back.
    setCharacterStateReader([](Scene&) { return std::vector<std::string>{"custom"}; });
    EXPECT_EQ(readCharacterState(scene), std::vector<std::string>{"custom"});
    setCharacterStateReader({});
    active->ActiveCharacter = false;
    // With no active character there is no fallback to the first one found; the list is simply
    // empty.
    EXPECT_TRUE(readCharacterState(scene).empty());
}

// ---- Level data ---------------------------------------------------------------------------------------
class LevelFileTest : public ::testing::Test {
protected:
    void write(const std::string& path, const std::string& text) { assets.write(path, text); }
    // Points a runtime at the temporary asset folder. A test writes its files first and then
    // builds its own runtime from these options, as the fixture above has no files to load.
    RuntimeOptions options() const { return assets.options(); }
    Halvenmark::Fennick::Testing::TempAssets assets{"fennick-render-scene"};
};

TEST_F(LevelFileTest, RenderingComponentsAreLevelData) {
    write("meshes/wedge.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // Fields are written by name, enumerations as their names and assets as paths. The colour of
    // the ambient light is given here as a hex string, where other tests use a list of numbers.
    write("levels/room.json", R"({"settings": {"render": {"ambient": "#336699ff"}}, "objects": [
        {"name": "Floor", "layer": "Default", "components": [{"type": "MeshRenderer", "fields": {
            "shape": "Plane", "color": [0.2, 0.6, 0.2, 1], "receiveShadows": true}}]},
        {"name": "Wedge", "components": [{"type": "MeshRenderer", "fields": {"mesh": "meshes/wedge.obj"}}]},
        {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "fields": {"intensity": 0.9}}]},
        {"name": "Smoke", "components": [{"type": "ParticleSystem", "fields": {"bursts": [{"time": 0, "count": 4}],
            "stopAction": "Destroy", "looping": false}}]},
        {"name": "Cam", "components": [{"type": "Camera"}]}]})");
    Runtime runtime(options());
    // Loading returns an error when it fails, so a false result means success.
    ASSERT_FALSE(runtime.loadLevel("levels/room.json"));
    // The burst is due at time 0 but needs a step of the simulation to be emitted; this frame
    // produces the four particles counted below.
    runtime.frame(kDt);
    HeadlessResources resources;
    SceneFrameBuilder builder(resources);
    RenderFrame frame;
    builder.build(*runtime.scene(), frame);
    ASSERT_EQ(frame.meshes.size(), 2u);
    EXPECT_EQ(frame.meshes[0].mesh, meshId(BuiltinMesh::Plane));
    // The first uploaded mesh gets the id just after the built-in ones.
    EXPECT_EQ(frame.meshes[1].mesh, kBuiltinMeshCount + 1);
    EXPECT_EQ(frame.light.intensity, 0.9f);
    // The first two hex digits are red: 0x33 is 51, and 51 / 255 is 0.2.
    EXPECT_NEAR(frame.environment.ambient.r, 0x33 / 255.0f, 1e-5f);
    ASSERT_EQ(frame.particles.size(), 1u);
    EXPECT_EQ(frame.particles[0].particles.size(), 4u);
}

TEST_F(LevelFileTest, BadRenderingDataNamesTheFileAndPlace) {
    struct Case {
        const char* name;
        std::string objects;
        std::string expected;
    };
    // The second vertex has two numbers instead of three, which is what the expected message
    // points to, line number included.
    write("meshes/broken.obj", "v 0 0 0\nv 1 0\n");
    const Case cases[] = {
        {"unknown shape", R"([{"components": [{"type": "MeshRenderer", "fields": {"shape": "Teapot"}}]}])",
         "/objects/0/components/0/fields/shape"},
        {"broken mesh file", R"([{"components": [{"type": "MeshRenderer", "fields": {"mesh": "meshes/broken.obj"}}]}])",
         "meshes/broken.obj: line 2: 'v' needs 3 numbers"},
        {"missing mesh file", R"([{"components": [{"type": "MeshRenderer", "fields": {"mesh": "meshes/none.obj"}}]}])",
         "meshes/none.obj"},
        {"bad burst", R"([{"components": [{"type": "ParticleSystem", "fields": {"bursts": [{"count": "many"}]}}]}])",
         "/objects/0/components/0/fields/bursts/0/count"},
    };
    for (const Case& c : cases) {
        write("levels/bad.json", R"({"objects": )" + c.objects + "}");
        // A fresh runtime for each case, so an error or a scene from one cannot affect the next.
        Runtime runtime(options());
        auto error = runtime.loadLevel("levels/bad.json");
        ASSERT_TRUE(error) << c.name;
        // The message must name the level file as well as the place inside it, or, for a mesh, the
        // mesh file. Someone fixing the data needs both to find the spot.
        EXPECT_NE(error->format().find("levels/bad.json"), std::string::npos) << c.name << ": " << error->format();
        EXPECT_NE(error->format().find(c.expected), std::string::npos) << c.name << ": " << error->format();
        // A failed load must leave no scene at all, so objects read before the error are not kept.
        EXPECT_EQ(runtime.scene(), nullptr) << c.name << ": nothing half-built";
    }
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
