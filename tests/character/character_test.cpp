// The character component: what creation and enabling prepare, the failure
// messages, health on re-enabling, the inactive character, the navigation
// check and the missing project settings.

#include "character_fixture.hpp"

#include "platform/layers.hpp"
#include "platform/navigation_scene/navigation.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;

namespace {

TEST_F(CharacterTest, EnablingPreparesCapsuleNoiseSphereLayersAndTag) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    const P::CapsuleMover& capsule = *c->CharacterController;
    // The centre height of 0.51 is half the height of 1 plus the skin width of 0.01, so the
    // capsule's lower end sits 0.01 above the character's origin. These four numbers have to
    // change together.
    EXPECT_EQ(capsule.center, P::Vec3(0, 0.51f, 0));
    EXPECT_FLOAT_EQ(capsule.height, 1);
    EXPECT_FLOAT_EQ(capsule.radius, 0.35f);
    EXPECT_FLOAT_EQ(capsule.skinWidth, 0.01f);
    EXPECT_FLOAT_EQ(c->defaultCharacterCenter, 0.51f);
    EXPECT_FLOAT_EQ(c->defaultGravity, -9.81f);
    EXPECT_EQ(c->object().getComponents<P::CapsuleMover>().size(), 1u) << "the template's capsule is used";
    const auto* obstacle = c->getComponent<P::CarvingObstacle>();
    ASSERT_NE(obstacle, nullptr);
    EXPECT_EQ(obstacle->shape, P::ObstacleShape::Capsule);
    EXPECT_TRUE(obstacle->carve);

    ASSERT_TRUE(c->noiseCollider);
    const P::SphereCollider& noise = *c->noiseCollider;
    EXPECT_EQ(noise.object().name(), "Noise Collider");
    EXPECT_EQ(noise.transform().parent(), &c->transform());
    // As a trigger the sphere pushes nothing, and its kinematic body without gravity leaves it to
    // follow the character as a child instead of falling or being knocked away.
    EXPECT_TRUE(noise.isTrigger);
    EXPECT_TRUE(noise.object().hideInHierarchy());
    const auto* body = noise.getComponent<P::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(body->useGravity);

    // Everything on the character layer except the head, which keeps its own.
    const int character = P::layerFromName("Character"), head = P::layerFromName("Head");
    EXPECT_EQ(c->object().layer(), character);
    EXPECT_EQ(c->BodyObjects.Hips->object().layer(), character);
    EXPECT_EQ(c->BodyObjects.Head->object().layer(), head);
    // An eye bone is checked along with the head: a part of the face left on the body layer would
    // stay visible when the rig's cameras drop the head in first person.
    EXPECT_EQ(c->transform().findDeep("eye.L")->object().layer(), head);
    EXPECT_TRUE(c->object().compareTag("Player"));

    EXPECT_TRUE(c->anim->isBound());
    EXPECT_EQ(c->ClipOverrides.size(), c->newController->overridesCount());
    // Equal sizes alone would also pass with two empty lists, so this makes sure that the demo
    // controller's clips really arrived.
    EXPECT_GT(c->ClipOverrides.size(), 30);
    EXPECT_EQ(c->anim->overrideController(), c->newController);
    EXPECT_TRUE(c->ColliderToObjectsDetection);
    EXPECT_EQ(c->ColliderToObjectsDetection->parent(), c->BodyObjects.TopBody.get());
    EXPECT_EQ(c->UIManager, gm->CurrentUIManager);
    EXPECT_EQ(c->CanKillOthers, 1);
}

// The first enabling remembers the full health and clears firstTake. A later one has to restore
// that remembered 100; if it took the current value as the new full health, the character would
// come back with 40.
TEST_F(CharacterTest, ReEnablingRestoresTheHealthOfTheFirstEnabling) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->healthPercent, 100);
    c->PlayerHealth = 40;
    c->setEnabled(false);
    // A whole frame passes while the component is off, so the restore is tested after a real pause
    // and not just after two calls in a row.
    step();
    c->setEnabled(true);
    step();
    EXPECT_FLOAT_EQ(c->PlayerHealth, 100);
    EXPECT_FALSE(c->firstTake);
}

TEST_F(CharacterTest, CameraRigSittingAsAChildIsFoundAndActivated) {
    Controller* c = spawn(P::Vec3(0), [&](Controller& t) {
        // With both references cleared and the child switched off, the character can only reach
        // its rig by looking through its own children, inactive ones included.
        t.thisCamera = nullptr;
        t.CameraController = nullptr;
        t.transform().find("Soldier Camera")->object().setActive(false);
    });
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->CameraController);
    // The two references are filled separately, so this checks that they lead to one and the same
    // object.
    EXPECT_EQ(c->thisCamera.get(), &c->CameraController->object());
    EXPECT_TRUE(c->thisCamera->activeInHierarchy());
    EXPECT_FALSE(logged("[This camera]", P::LogLevel::Error));
}

// Each row breaks one piece of the template, expects its exact message and then lets the character
// run on, so a missing piece must be reported without stopping the component.
TEST_F(CharacterTest, MissingPiecesAreReportedWithTheirMessages) {
    const struct {
        const char* what;
        std::function<void(Controller&)> edit;
        const char* message;
    } cases[] = {
        {"direction object", [](Controller& t) { t.DirectionObject = nullptr; },
         "<color=yellow>Missing component</color>: [Direction Object]. Please create your character again."},
        {"camera", [](Controller& t) {
             t.thisCamera = nullptr;
             t.CameraController = nullptr;
             // Clearing the references is not enough, because a rig sitting as a child is found
             // again and no message appears. The camera object has to leave the hierarchy as well.
             P::Transform* cam = t.transform().find("Soldier Camera");
             cam->setParent(nullptr);
         },
         "<Color=red>Missing component</color> [This camera] in Controller Script"},
        {"view modes", [](Controller& t) {
             t.CameraParameters.activeFP = t.CameraParameters.activeTP = t.CameraParameters.activeTD = false;
         },
         "Please select any active camera view."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The history is emptied first so that only messages from this row's spawn can satisfy the
        // check.
        runtime.log().clearHistory();
        freshSoldier();
        Controller* c = spawn(P::Vec3(0), k.edit);
        ASSERT_TRUE(c);
        EXPECT_TRUE(logged(k.message, P::LogLevel::Error));
        step(30);  // and the character keeps running
        despawn(c);
    }
}

// The project settings asset is reported missing at creation; enabling then
// must not read it (the character still enables, with no bindings).
TEST_F(CharacterTest, MissingProjectSettingsIsReportedAndNotReadWhenEnabled) {
    // Only the character's own reference is cleared. The game manager still receives the settings,
    // so the message also shows that the character does not borrow them from there.
    Controller* c = spawn(P::Vec3(0), [](Controller& t) { t.projectSettings = nullptr; });
    ASSERT_TRUE(c);
    EXPECT_TRUE(logged("<color=red>Missing component</color> [Project Settings]. Please reimport this kit.",
                       P::LogLevel::Error));
    EXPECT_TRUE(c->isActiveAndEnabled());
    EXPECT_FALSE(c->WeaponManager->pressInventoryButton);
    // The list keeps its full 20 entries, all None, so code that indexes it by action slot stays
    // in range without settings.
    ASSERT_EQ(c->_keyboardCodes.size(), 20u);
    for (P::KeyCode k : c->_keyboardCodes) EXPECT_EQ(k, KeyCode::None);
    const P::Vec3 start = c->transform().position();
    hold(KeyCode::W);
    step(30);
    EXPECT_EQ(c->transform().position(), start) << "no bindings, no movement";
    c->setEnabled(false);
    c->setEnabled(true);  // enabling again is just as safe
    step();
}

TEST_F(CharacterTest, InactiveCharacterIgnoresInputButKeepsItsNoiseSphere) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    c->ActiveCharacter = false;
    c->noiseRadius = 3;
    const P::Vec3 start = c->transform().position();
    // W stays down through the tap of Space and the 60 frames after it, 62 frames in all, long
    // enough for a character that still listened to walk far past the 0.01 allowed below.
    hold(KeyCode::W);
    tap(KeyCode::Space);
    step(60);
    EXPECT_LT(glm::distance(c->transform().position(), start), 0.01f);
    EXPECT_FALSE(c->isJump);
    // The radius was raised to 3 after the character went inactive, so the sphere must still be
    // updated every time the rest of the input handling is skipped.
    EXPECT_FLOAT_EQ(c->noiseCollider->radius, 3);
}

TEST_F(CharacterTest, OnNavMeshChangesAtMostEveryTwoSeconds) {
    // The floor ends at x = 20 and this platform covers 28 to 32 with its top at the same height
    // of 0, so the moved character has ground under it but no navigation mesh.
    box("Off Mesh Platform", {30, -0.5f, 0}, {4, 1, 4}, P::kIgnoreRaycastLayer);  // not baked into the mesh
    Controller* c = spawn();
    ASSERT_TRUE(c);
    std::vector<int> changes;  // frames at which onNavMesh changed
    bool last = c->onNavMesh;
    // The loop runs 540 frames, or nine seconds, and moves the character after three. Two changes
    // that end in false mean that the flag started false, turned true before the move and fell
    // afterwards.
    for (int frame = 0; frame < 60 * 9; ++frame) {
        if (frame == 60 * 3) c->transform().setPosition({30, 0, 0});
        step();
        if (c->onNavMesh != last) {
            changes.push_back(frame);
            last = c->onNavMesh;
        }
    }
    ASSERT_EQ(changes.size(), 2u) << "on the mesh, then off it after the move";
    EXPECT_TRUE(changes[0] < 60 * 3);
    EXPECT_FALSE(c->onNavMesh);
    // At 60 frames a second 120 frames are two seconds. The move can fall just after a check, so
    // the loss may take a full interval to show, and the bound below adds 5 frames of slack.
    EXPECT_GE(changes[1] - changes[0], 120) << "at most one change per two seconds";
    EXPECT_LE(changes[1] - 60 * 3, 125) << "noticed at the next check";
}

// Every reader tests an action through the character's converted bindings:
// the devices it asks for, and only while the action's activity entry is set.
TEST_F(CharacterTest, ActionsReadTheirSlotsOnTheDevicesAskedFor) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    using D = ActionDevices;
    struct Case {
        ActionSlot action;
        KeyCode key;       // None: the axis below instead
        const char* axis;  // a gamepad axis bound to the action's gamepad slot
        // These are the expected answers: `all` for a query that names no device, the other two
        // for a query limited to that device. The health kit's shoulder button must therefore
        // answer true, false, true.
        bool all, keyboard, gamepad;
    };
    // The demo bindings: attack on the left mouse button and the right trigger,
    // weapon down on Q, the health kit on the left shoulder (gamepad only), pick up on F.
    const Case cases[] = {
        {ActionSlots::Attack, KeyCode::Mouse0, nullptr, true, true, false},
        {ActionSlots::Attack, KeyCode::None, "Gamepad 10th axis", true, false, true},
        {ActionSlots::WeaponDown, KeyCode::Q, nullptr, true, true, false},
        {ActionSlots::UseHealthKit, KeyCode::JoystickButton4, nullptr, true, false, true},
        {ActionSlots::PickUp, KeyCode::F, nullptr, true, true, false},
        {ActionSlots::Jump, KeyCode::Mouse0, nullptr, false, false, false},
    };
    for (const Case& k : cases) {
        const std::string where = std::to_string(k.action.keyboard) + "/" + std::to_string(k.action.gamepad);
        // Only the input moves on here, not the runtime, so the character never acts on these
        // keys. It also ends the previous row's frame, which makes the key set next count as newly
        // pressed.
        runtime.input().beginFrame();
        if (k.axis) runtime.input().setAxis(k.axis, 1);
        else hold(k.key);
        EXPECT_EQ(c->actionHeld(k.action, D::Keyboard), k.keyboard) << where;
        EXPECT_EQ(c->actionHeld(k.action, D::Gamepad), k.gamepad) << where;
        EXPECT_EQ(c->actionHeld(k.action), k.all) << where;
        if (!k.axis) {
            EXPECT_EQ(c->actionPressed(k.action), k.all) << where;
        }
        if (k.axis) runtime.input().setAxis(k.axis, 0);
        else release(k.key);
        c->actionHeld(k.action);  // lets an axis used as a button come back
    }

    // Weapon up and down share one activity entry; pick up has none.
    settings->ButtonsActivityStatuses[static_cast<std::size_t>(ActionSlots::WeaponUp.enabledBy)] = false;
    runtime.input().beginFrame();
    hold(KeyCode::Q);
    hold(KeyCode::F);
    // The entry cleared above was looked up through WeaponUp, so WeaponDown going quiet while Q is
    // held proves that the two share it.
    EXPECT_FALSE(c->actionEnabled(ActionSlots::WeaponDown));
    EXPECT_FALSE(c->actionPressed(ActionSlots::WeaponDown));
    EXPECT_TRUE(c->actionPressed(ActionSlots::PickUp));
    settings->ButtonsActivityStatuses.fill(false);
    // F is still down from before. With every entry now false, pick up must answer all the same,
    // because an action without an entry cannot be switched off.
    EXPECT_TRUE(c->actionHeld(ActionSlots::PickUp));
    EXPECT_EQ(c->axisName(AxisSlots::LookVertical), "Gamepad 4th axis");
    // The count is one past the last valid slot, so the lookup has to check its range and return
    // an empty name instead of reading beyond the table.
    EXPECT_EQ(c->axisName(kAxisSlotCount), "") << "no such slot";
}

}  // namespace
