// The rig's start (its objects and the eye point), the parameters of each
// view mode (culling, sensitivities, animation flags), and what it does
// without a character, without an eye point and for an inactive character.

#include "rig_fixture.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;

namespace {

// The checks run after the start frame and 60 settling frames, so the positions are resting
// values. Two transforms matter throughout: MainCamera, the unparented root that turns toward the
// head, and the controller's own transform, the lens, which holds a local offset under that root.
TEST_F(RigTest, StartBuildsTheRigAroundTheCharacter) {
    Controller* c = spawnIn(CameraType::ThirdPerson);
    ASSERT_TRUE(c);
    CameraController& r = rigOf(*c);
    ASSERT_TRUE(r.MainCamera);
    P::SceneObject& root = r.MainCamera->object();
    EXPECT_EQ(root.name(), "Camera");
    EXPECT_EQ(root.transform().parent(), nullptr);
    ASSERT_TRUE(root.getComponent<P::Camera>());
    EXPECT_FALSE(root.getComponent<P::Camera>()->enabled()) << "the root's own camera stays off";
    EXPECT_EQ(r.transform().parent(), r.MainCamera.get()) << "the lens sits in the rig";

    ASSERT_TRUE(r.preOcclededCamera);
    EXPECT_EQ(r.preOcclededCamera->object().name(), "preOclCamera");
    EXPECT_EQ(r.preOcclededCamera->parent(), r.MainCamera.get());
    EXPECT_TRUE(r.preOcclededCamera->object().hideInHierarchy());
    const CharacterHelper::CameraOffset& o = r.CameraOffset;
    // The helper's local position is made of the side offset, the height offset and Distance as z.
    // Distance is negative because the lens sits behind the root.
    EXPECT_EQ(r.preOcclededCamera->localPosition(), P::Vec3(o.tpCameraOffsetX, o.tpCameraOffsetY, o.Distance));

    ASSERT_TRUE(r.LayerCamera);
    const P::Camera* layer = r.LayerCamera->getComponent<P::Camera>();
    ASSERT_TRUE(layer);
    EXPECT_EQ(r.LayerCamera->transform().parent(), &r.transform());
    EXPECT_FALSE(r.LayerCamera->activeSelf());
    EXPECT_TRUE(r.LayerCamera->hideInHierarchy());
    // 256 is 1 << 8, so the expected mask is layers 8 and 11, or 2304. Comparing the whole mask
    // also rules out any further layer in this camera.
    EXPECT_EQ(layer->cullingMask, 256 | (1 << 11)) << "the character layer (and the head, shown in third person)";
    EXPECT_FLOAT_EQ(layer->depth, 1);
    EXPECT_EQ(layer->clearFlags, P::CameraClear::DepthOnly);
    EXPECT_FLOAT_EQ(layer->nearClipPlane, 0.01f);
    EXPECT_FLOAT_EQ(layer->fieldOfView, r.Camera->fieldOfView);

    ASSERT_TRUE(r.BodyLookAt);
    EXPECT_TRUE(r.BodyLookAt->object().hideInHierarchy());
    EXPECT_EQ(r.body.get(), c->BodyObjects.TopBody.get());
    ASSERT_TRUE(r.CameraPosition);
    EXPECT_EQ(r.CameraPosition->parent(), c->BodyObjects.Head.get()) << "the eye point rides on the head";
    EXPECT_EQ(r.CameraPosition->localPosition(), o.cameraObjPos);
    EXPECT_FLOAT_EQ(r.normDepth, r.Camera->fieldOfView);
    // In top-down aiming the stick's y stands for world z, so (0, 1) is the way the unrotated
    // soldier faces. A real starting direction matters because a released stick keeps the last
    // one.
    EXPECT_NEAR(r.LastGamepadAxis.y, 1, 1e-5f) << "the character's forward";
    EXPECT_FLOAT_EQ(o.Distance, o.normDistance);
    EXPECT_FLOAT_EQ(o.tpCameraOffsetX, o.normCameraOffsetX);

    // Behind the character at the authored distance, looking at the head.
    const P::Vec3 lens = r.transform().position();
    // The soldier stands at the origin facing +z, so behind it means a negative z. The lens can
    // rest exactly at its authored offsets because nothing but the floor is in the level.
    EXPECT_LT(lens.z, -2.5f);
    EXPECT_NEAR(r.transform().localPosition().z, o.Distance, 1e-4f);
    EXPECT_NEAR(r.transform().localPosition().x, o.tpCameraOffsetX, 1e-4f);
    // The root is tested rather than the lens: the lens is shifted sideways, so it is the root's
    // axis that runs through the head. A dot product above 0.9999 allows less than one degree of
    // error.
    EXPECT_GT(glm::dot(r.MainCamera->forward(), glm::normalize(headOf(*c) - r.MainCamera->position())), 0.9999f);
}

// The nine sensitivities given to the template all differ, so a wrong pick shows up. First-person
// aiming must give 1 and 0.5, not the 3 and 2.5 of plain first person or the 2 and 1.5 of
// third-person aiming.
TEST_F(RigTest, EachModeSetsItsCullingSensitivitiesAndAnimationFlags) {
    auto sensitivities = [](Controller& t) {
        CharacterHelper::CameraParameters& p = t.CameraParameters;
        p.tpXMouseSensitivity = 5, p.tpYMouseSensitivity = 4;
        p.tpAimXMouseSensitivity = 2, p.tpAimYMouseSensitivity = 1.5f;
        p.fpXMouseSensitivity = 3, p.fpYMouseSensitivity = 2.5f;
        p.fpAimXMouseSensitivity = 1, p.fpAimYMouseSensitivity = 0.5f;
        // Top-down has a single sensitivity that serves both axes, hence {6, 6} in its rows.
        p.tdXMouseSensitivity = 6;
    };
    const struct {
        const char* what;
        CameraType mode;
        bool aim;
        bool headShown;
        P::Vec2 sensitivity;
    } cases[] = {
        {"third person", CameraType::ThirdPerson, false, true, {5, 4}},
        {"third person, aiming", CameraType::ThirdPerson, true, true, {2, 1.5f}},
        {"first person", CameraType::FirstPerson, false, false, {3, 2.5f}},
        {"first person, aiming", CameraType::FirstPerson, true, false, {1, 0.5f}},
        {"top-down", CameraType::TopDown, false, true, {6, 6}},
        {"top-down ignores aiming", CameraType::TopDown, true, true, {6, 6}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The spawn edits the template's controller in place, so a new copy keeps the settings of
        // an earlier row out of this one.
        freshSoldier();
        Controller* c = spawnIn(k.mode, false, sensitivities);
        ASSERT_TRUE(c);
        CameraController& r = rigOf(*c);
        // No frame runs after this call, so culling and sensitivities must already be right when
        // it returns.
        if (k.aim) r.Aim();
        EXPECT_EQ(r.CameraAim, k.aim && k.mode != CameraType::TopDown);
        // The first-person eye point rides on the head, so layer 11 has to drop out of both
        // cameras or the head could block the view.
        EXPECT_EQ(r.Camera->showsLayer(11), k.headShown);
        EXPECT_EQ(r.LayerCamera->getComponent<P::Camera>()->showsLayer(11), k.headShown);
        EXPECT_FLOAT_EQ(r.CurrentSensitivityX, k.sensitivity.x);
        EXPECT_FLOAT_EQ(r.CurrentSensitivityY, k.sensitivity.y);
        P::AnimationController& a = *c->anim;
        EXPECT_EQ(a.getBool("TPS"), k.mode == CameraType::ThirdPerson) << "exactly one mode flag";
        EXPECT_EQ(a.getBool("FPS"), k.mode == CameraType::FirstPerson);
        EXPECT_EQ(a.getBool("TDS"), k.mode == CameraType::TopDown);
        if (k.mode == CameraType::FirstPerson) {
            EXPECT_EQ(c->currentAnimatorLayer, 1);
            EXPECT_EQ(a.layerWeight(1), 1);
            EXPECT_EQ(a.layerWeight(2), 0);
            EXPECT_EQ(a.layerWeight(3), 0);
        }
        // The next spawn() overwrites gm, after which this row's manager could no longer be
        // removed through it.
        despawn(c);
    }
}

TEST_F(RigTest, WithoutACharacterTheRigReportsAndStaysStill) {
    // Built detached so that the position, the camera and the rig component are all in place
    // before the object enters the scene.
    P::SceneObject* lens = scene->newDetachedObject("Lonely Camera");
    lens->transform().setPosition({1, 2, 3});
    lens->addComponent<P::Camera>();
    lens->addComponent<CameraController>();
    scene->attach({lens});
    step(5);
    EXPECT_TRUE(logged("Disconnect between camera and controller", P::LogLevel::Error));
    auto* r = lens->getComponent<CameraController>();
    EXPECT_FALSE(r->MainCamera);
    EXPECT_FALSE(r->BodyLookAt);
    EXPECT_EQ(lens->transform().position(), P::Vec3(1, 2, 3));
    // This search by name has to come before the spawn below, whose rig creates objects with these
    // names.
    for (const char* name : {"Camera", "BodyLookAt", "preOclCamera", "LayerCamera"})
        EXPECT_EQ(scene->find(name), nullptr) << name;

    // A character that goes away leaves its rig where it was.
    Controller* c = spawnIn(CameraType::ThirdPerson);
    ASSERT_TRUE(c);
    // The reference stays usable after the despawn because the rig's root has no parent, so
    // destroying the soldier does not take the rig with it.
    CameraController& rig = rigOf(*c);
    const P::Vec3 at = rig.MainCamera->position();
    despawn(c);
    runtime.input().setAxis("Mouse X", 1);
    step(10);
    EXPECT_FALSE(rig.Controller);
    EXPECT_EQ(rig.MainCamera->position(), at);
}

TEST_F(RigTest, MissingEyePointIsReportedAndFirstPersonWaitsForIt) {
    auto* template_rig = soldier->getComponentInChildren<CameraController>(true);
    ASSERT_TRUE(template_rig);
    // Cleared on the template before the spawn, so the spawned rig has no eye point from its first
    // frame on.
    template_rig->CameraPosition = nullptr;
    Controller* c = spawnIn(CameraType::FirstPerson);
    ASSERT_TRUE(c);
    EXPECT_TRUE(logged("<color=red>Missing component</color>: [Camera position]", P::LogLevel::Error));
    CameraController& r = rigOf(*c);
    const P::Vec3 at = r.MainCamera->position();
    step(10);
    EXPECT_EQ(r.MainCamera->position(), at) << "no eye point to go to";
}

TEST_F(RigTest, AnInactiveCharactersRigSwitchesItsCameraOffAndIgnoresTheLook) {
    Controller* c = spawnIn(CameraType::ThirdPerson);
    ASSERT_TRUE(c);
    CameraController& r = rigOf(*c);
    ASSERT_TRUE(r.Camera->enabled());
    c->ActiveCharacter = false;
    // Taken before the axis is pushed: the one frame that follows must both switch the camera off
    // and leave the yaw alone.
    const float x0 = r.mouseX;
    axis("Mouse X", 1);
    step();
    EXPECT_FALSE(r.Camera->enabled());
    EXPECT_FLOAT_EQ(r.mouseX, x0);
}

}  // namespace
