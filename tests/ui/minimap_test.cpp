// The minimap: calibration against the map example, the turning and moving
// picture, and blips placed, sized, turned and kept inside the frame.

#include "session/game_manager.hpp"
#include "ui/blip.hpp"
#include "ui/ui_manager.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;

namespace {

constexpr float kDt = 1.0f / 60;

// Fixture around one runtime. build() makes a game manager with the map example, an interface with
// a 200 x 200 frame, a camera and a player, then runs a frame and a layout pass so that the UI
// manager's state can be read. Tests then move the player, call place() for the picture and
// setBlip() for each blip, in that order, since blips rely on the placement made before them.
class Minimap : public ::testing::Test {
protected:
    void SetUp() override { build(P::Vec3(1)); }

    // A 100 x 100 map example lying flat at (10, 0, 20) (north is +z), scaled by `exampleScale`.
    void build(const P::Vec3& exampleScale, bool withExample = true) {
        // build() may run again inside a test after SetUp. The scene and object pointers are
        // replaced, so anything taken from the earlier build must not be used afterwards. The new
        // game manager starts without a map example unless one is asked for.
        scene = &runtime.newEmptyScene("minimap");
        runtime.input().setScreenSize(1920, 1080);
        gm = scene->createObject("Game Manager")->addComponent<GameManager>();
        gm->useMinimap = true;
        gm->mapTexture = runtime.assets().add("ui/map.png", std::make_unique<P::Texture>());
        if (withExample) {
            P::SceneObject* example = P::createInterfaceObject(*scene, "Map Example");
            example->addComponent<P::Canvas>()->renderMode = P::CanvasMode::WorldSpace;
            auto& rt = static_cast<P::RectangleTransform&>(example->transform());
            rt.sizeDelta = P::Vec2(100, 100);
            rt.setPosition(P::Vec3(10, 0, 20));
            // A quarter turn about x lays the rectangle on the ground and points its local up
            // along +z, which makes the upper edge the northern one.
            rt.setRotation(P::fromEuler(90, 0, 0));
            rt.setLocalScale(exampleScale);
            gm->mapExample = example->addComponent<P::TextureImage>();
        }
        P::SceneObject* canvas = P::createInterfaceObject(*scene, "Interface");
        canvas->addComponent<P::Canvas>();
        ui = canvas->addComponent<UIManager>();
        P::SceneObject* frame = P::createInterfaceObject(*scene, "Minimap Mask", &canvas->transform());
        auto& frt = static_cast<P::RectangleTransform&>(frame->transform());
        // With both anchors at zero the position counts from the canvas's lower corner. The
        // frame's half size of 100 is the edge distance the clamping tests expect.
        frt.anchorMin = frt.anchorMax = P::Vec2(0);
        frt.anchoredPosition = P::Vec2(1700, 860);
        frt.sizeDelta = P::Vec2(200, 200);
        ui->CharacterUI.mapMask = frame->addComponent<P::TextureImage>();
        camera = &scene->createObject("Camera")->transform();
        player = &scene->createObject("Player")->transform();
        runtime.frame(kDt);
        // World corners and positions are read straight after this, so the layout has to be up to
        // date.
        P::Canvas::updateLayout(*scene);
    }

    P::Vec3 maskCentre() const {
        // Corners 0 and 2 lie diagonally opposite, so their average is the centre whatever the
        // frame's pivot is.
        const auto c = static_cast<P::RectangleTransform&>(ui->CharacterUI.mapMask->transform()).worldCorners();
        return (c[0] + c[2]) / 2.0f;
    }
    P::Transform& picture() const { return ui->CharacterUI.mapPlaceholder->transform(); }
    // Turns the camera, places the picture for the player's current position and lays out again.
    // Call it after moving the player, or the picture still shows the old position.
    void place(float cameraYaw = 0) {
        camera->setRotation(P::fromEuler(0, cameraYaw, 0));
        ui->PlaceAndRotateMinimap(camera, player, 1, true);
        P::Canvas::updateLayout(*scene);
    }
    // Makes an owner in the world and its image under the mask. The owner is filed under the
    // image's name, so names must differ within a test, or the later owner replaces the earlier
    // one.
    P::TextureImage* blip(const std::string& name, const P::Vec3& at) {
        P::SceneObject* owner = scene->createObject(name);
        owner->transform().setPosition(at);
        P::SceneObject* b = P::createInterfaceObject(*scene, name + " Blip", &ui->CharacterUI.mapMask->transform());
        owners[b->name()] = &owner->transform();
        return b->addComponent<P::TextureImage>();
    }
    // Accepts only images made by blip(): the lookup would add a null owner for an unknown name
    // and then dereference it.
    void setBlip(P::TextureImage* b, const std::string& type) { ui->SetBlip(*owners[b->object().name()], b, type); }
    static P::Vec2 size(const P::TextureImage* b) {
        return static_cast<const P::RectangleTransform&>(b->transform()).sizeDelta;
    }

    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene* scene = nullptr;
    GameManager* gm = nullptr;
    UIManager* ui = nullptr;
    P::Transform* camera = nullptr;
    P::Transform* player = nullptr;
    std::map<std::string, P::Transform*> owners;
};

}  // namespace

// The example is 100 wide around (10, 20), so its corner is at 10 - 50 = -40 and 20 - 50 = -30,
// and the middle of its northern edge at z = 20 + 50 = 70.
TEST_F(Minimap, CalibratesAgainstTheMapExample) {
    EXPECT_FLOAT_EQ(ui->mapCenterPosition.x, 10);
    EXPECT_FLOAT_EQ(ui->mapCenterPosition.z, 20);
    EXPECT_NEAR(ui->mapCornerPosition.x, -40, 1e-3f);
    EXPECT_NEAR(ui->mapCornerPosition.z, -30, 1e-3f);
    EXPECT_NEAR(ui->mapMiddleCenterPosition.z, 70, 1e-3f);
    // Asserted rather than expected, because the next lines dereference it.
    ASSERT_TRUE(ui->convertDirectionObject);
    EXPECT_TRUE(ui->convertDirectionObject->object().hideInHierarchy());
    EXPECT_EQ(ui->convertDirectionObject->object().name(), "correct direction");
    EXPECT_EQ(picture().object().name(), "Map Placeholder");
    EXPECT_EQ(ui->CharacterUI.mapPlaceholder->texture.get(), gm->mapTexture.get());
    // Clips, practically invisible.
    EXPECT_NEAR(ui->CharacterUI.mapMask->color.a, 1.0f / 255, 1e-6f);
}

TEST_F(Minimap, TheNorthOfAScaledExampleIsItsUpperEdgesMiddle) {
    build(P::Vec3(2, 2, 1));
    // Twice the size: the upper edge runs from (-90, 120) to (110, 120); its middle is above the centre.
    EXPECT_NEAR(ui->mapMiddleCenterPosition.x, 10, 1e-3f);
    EXPECT_NEAR(ui->mapMiddleCenterPosition.z, 120, 1e-3f);
    // From the centre (10, 20) to the edge's middle (10, 120) is straight along +z, so the
    // correction is no turn at all.
    EXPECT_NEAR(ui->convertDirectionObject->eulerAngles().y, 0, 1e-3f);
}

TEST_F(Minimap, ThePictureTurnsAgainstTheCameraAndCentresThePlayer) {
    player->setPosition(P::Vec3(10, 0, 20));
    place(0);
    EXPECT_NEAR(ui->deltaAngle, 0, 1e-4f);
    EXPECT_NEAR(picture().position().x, maskCentre().x, 1e-3f);
    EXPECT_NEAR(picture().position().y, maskCentre().y, 1e-3f);
    place(90);
    EXPECT_NEAR(ui->deltaAngle, -90, 1e-3f);
    // The picture's angle has the opposite sign to deltaAngle: a camera yaw of 90 gives -90 there
    // and +90 on the picture.
    EXPECT_NEAR(picture().eulerAngles().z, 90, 1e-3f);

    // 25 units north of the centre: the picture moves down so that spot lands on the frame's centre.
    player->setPosition(P::Vec3(10, 0, 45));
    place(0);
    // The square roots cancel, leaving 512 / 100 = 5.12 interface units for each world unit. The
    // 25 units north therefore move the picture down by 128.
    EXPECT_NEAR(ui->mapDistanceScale, 512 * std::sqrt(2.0f) / 2 / (50 * std::sqrt(2.0f)), 1e-3f);
    EXPECT_NEAR(picture().position().y, maskCentre().y - 25 * ui->mapDistanceScale, 1e-2f);
    // A blip at the player's own spot must land on the frame's centre, which checks that blips and
    // picture use the same scale and offset.
    P::TextureImage* me = blip("Me", P::Vec3(10, 0, 45));
    setBlip(me, "positionOnly");
    EXPECT_NEAR(me->transform().position().x, maskCentre().x, 1e-2f);
    EXPECT_NEAR(me->transform().position().y, maskCentre().y, 1e-2f);
}

TEST_F(Minimap, BlipsScaleWithTheScreen) {
    P::TextureImage* b = blip("Enemy", P::Vec3(12, 0, 22));
    place();
    setBlip(b, "positionOnly");
    EXPECT_NEAR(size(b).x, 30, 1e-3f);
    runtime.input().setScreenSize(3840, 2160);
    // The size is worked out inside SetBlip, so the new resolution shows only after another call.
    // Twice the width and height gives 60 instead of 30.
    setBlip(b, "positionOnly");
    EXPECT_NEAR(size(b).x, 60, 1e-3f);
}

TEST_F(Minimap, AlwaysVisibleBlipsHoldAtTheEdgeAndShrinkWithDistance) {
    gm->blipsAreAlwaysVisible = true;
    player->setPosition(P::Vec3(10, 0, 20));
    place();
    // 280 units north is about 1434 interface units at a scale of 5.12, far beyond the frame, so
    // the blip is held at a distance of 100.
    P::TextureImage* far = blip("Far", P::Vec3(10, 0, 300));
    setBlip(far, "positionOnly");
    EXPECT_NEAR(glm::distance(far->transform().position(), maskCentre()), 100, 1e-2f);
    // A held blip moves out from under the mask to the mask's parent, where the mask can't clip it
    // at the edge.
    EXPECT_EQ(far->transform().parent(), ui->CharacterUI.mapMask->transform().parent());
    EXPECT_NEAR(size(far).x, 30, 1e-3f);

    // Shrinking, D = 70 and k = 1: a blip e units from the frame's centre.
    gm->scaleBlipsByDistance = true;
    const float unit = ui->mapDistanceScale;
    // The expected sizes fit 30 - (e - 70) / 2, kept between 0 and 30: 100 gives 15, 130 gives 0,
    // 200 would be negative and 50 would exceed 30. The distance is the one before holding at the
    // edge, otherwise 130 would give 15 as well.
    for (auto [e, expected] : {std::pair{100.0f, 15.0f}, {130.0f, 0.0f}, {200.0f, 0.0f}, {50.0f, 30.0f}}) {
        P::TextureImage* b = blip("At " + std::to_string(e), P::Vec3(10, 0, 20 + e / unit));
        setBlip(b, "positionOnly");
        EXPECT_NEAR(size(b).x, expected, 1e-2f) << e;
    }
    // Shrinking needs the always-visible setting: the same distance of 100 that gave 15 now keeps
    // the full 30, and the blip stays under the mask.
    gm->blipsAreAlwaysVisible = false;
    P::TextureImage* b = blip("Only scaled", P::Vec3(10, 0, 20 + 100 / unit));
    setBlip(b, "positionOnly");
    EXPECT_NEAR(size(b).x, 30, 1e-3f);
    EXPECT_EQ(b->transform().parent(), &ui->CharacterUI.mapMask->transform());
}

TEST_F(Minimap, RectangleFramesClampEachAxis) {
    gm->blipsAreAlwaysVisible = true;
    ui->CharacterUI.currentMiniMapType = UIHelper::MiniMapType::Rectangle;
    player->setPosition(P::Vec3(10, 0, 20));
    place();
    // The offsets of 390 and 380 world units both exceed the half size of 100, so the blip sits in
    // the corner, about 141 from the centre, where a round frame would stop it at 100.
    P::TextureImage* b = blip("North east", P::Vec3(400, 0, 400));
    setBlip(b, "positionOnly");
    EXPECT_NEAR(b->transform().position().x, maskCentre().x + 100, 1e-2f);
    EXPECT_NEAR(b->transform().position().y, maskCentre().y + 100, 1e-2f);
}

TEST_F(Minimap, BlipTypesTurnAsTheirNamesSay) {
    place(30);
    P::TextureImage* b = blip("Enemy", P::Vec3(15, 0, 25));
    owners["Enemy Blip"]->setRotation(P::fromEuler(0, 45, 0));
    setBlip(b, "positionOnly");
    EXPECT_NEAR(b->transform().eulerAngles().z, 0, 1e-3f);
    setBlip(b, "positionAndRotation");
    // -(45) - (-30) + 0
    EXPECT_NEAR(P::wrap180(b->transform().eulerAngles().z), -15, 1e-3f);
    // The same image is reused, so this also checks that the offset and the -15 degrees of the
    // previous call are replaced.
    setBlip(b, "rotationOnly");
    EXPECT_NEAR(b->transform().localPosition().x, 0, 1e-4f);
    EXPECT_NEAR(b->transform().eulerAngles().z, 0, 1e-3f);
    gm->rotateBlips = false;
    setBlip(b, "rotationAndPosition");
    EXPECT_NEAR(b->transform().eulerAngles().z, 0, 1e-3f);
    // Minimap off: every blip hides itself.
    gm->useMinimap = false;
    setBlip(b, "positionOnly");
    EXPECT_FALSE(b->object().activeSelf());
}

TEST_F(Minimap, WithoutAnExampleNothingIsPlacedAndNothingIsNaN) {
    // Without the example there is no centre-to-corner distance to divide by, so placing must be
    // skipped rather than yield infinities.
    build(P::Vec3(1), false);
    EXPECT_FALSE(ui->minimapCalibrated());
    P::TextureImage* b = blip("Enemy", P::Vec3(5, 0, 5));
    // Taken before placing and compared exactly, since an uncalibrated minimap must not move the
    // blip even slightly.
    const P::Vec3 before = b->transform().position();
    player->setPosition(P::Vec3(3, 0, 4));
    place(20);
    setBlip(b, "positionAndRotation");
    EXPECT_TRUE(std::isfinite(ui->mapDistanceScale));
    for (const P::Vec3& p : {picture().position(), b->transform().position()})
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_EQ(b->transform().position(), before);
}

TEST_F(Minimap, BlipComponentsFollowTheirObjectAndGoneBlipsArePruned) {
    gm->useMinimap = false;  // the game manager's own placement needs a character
    P::SceneObject* crate = scene->createObject("Crate");
    auto* blipComponent = crate->addComponent<Blip>();
    blipComponent->icon = gm->mapTexture;
    P::SceneObject* plain = scene->createObject("No icon");
    plain->addComponent<Blip>();
    runtime.frame(kDt);
    ASSERT_TRUE(blipComponent->blipImage);
    EXPECT_EQ(blipComponent->blipImage->object().name(), "Blip Item");
    EXPECT_EQ(size(blipComponent->blipImage.get()).x, 30);
    // The entry without an image went at the next frame; so does one whose image is destroyed.
    runtime.frame(kDt);
    EXPECT_EQ(ui->allMinimapImages.size(), 1u);
    // Only the image's object goes. The crate and its Blip stay, and the list must still be empty
    // two frames later.
    scene->destroy(&blipComponent->blipImage->object());
    runtime.frame(kDt);
    runtime.frame(kDt);
    EXPECT_TRUE(ui->allMinimapImages.empty());
}
