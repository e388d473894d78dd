// The aiming view: zoom in each view mode, deep aim, the full-screen aim
// texture and what it does to the shared heads-up display, the scope camera
// and its lens; and the crosshair and cursor step.

#include "../weapons/weapon_fixture.hpp"

#include "platform/render_scene/renderers.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;

namespace {

// Each helper goes through c at the moment it is called, so a test that assigns c, or spawns
// another soldier, moves all of them to the new character at once. They dereference without
// checking: c must be set first, and the display helpers also need the interface that
// withDemoInterface() sets up. A test either drives the rig directly with Aim() or goes through
// the input with aimKey(), which also waits for the weapon's hands.
class AimingView : public WeaponTest {
public:
    // Open to the per-case settings of the table tests.
    using WeaponTest::c;
    using WeaponTest::weapon;
    CameraController& rig() const { return *c->CameraController; }
    float fov() const { return rig().Camera->fieldOfView; }
    UIHelper::CharacterUI& hud() const { return c->UIManager->CharacterUI; }
    P::TextureImage& overlay() const { return *hud().aimPlaceholder; }
    // Reads the object's own switch, not that of its parents, so this tells what the aim did to
    // the display itself.
    bool hudShown() const { return hud().MainObject->activeSelf(); }
    bool crosshairShown() const { return hud().crosshairMainObject->object().activeSelf(); }
    P::Camera& aimCamera() const { return *rig().AimCamera; }
    // Unlike the display helpers this takes the parents into account: a camera that is switched on
    // under a switched-off parent counts as off.
    bool aimCameraOn() const { return aimCamera().object().activeInHierarchy(); }

    // The scoped rifle in hand, in `mode`, with the demo interface.
    void scoped(CameraType mode) {
        withDemoInterface();
        ASSERT_TRUE(armed({{"scoped_rifle"}}, [mode](Controller& t) { t.TypeOfCamera = mode; }));
        ASSERT_TRUE(waitTaken());
    }
    // The aim key, and the frames until the hands have settled.
    void aimKey() {
        // The wait ends as soon as the hands are in the aim position, or after 120 frames. Running
        // out of frames is not reported here, so the caller's own checks have to show that the aim
        // was reached.
        tap(KeyCode::Mouse1);
        for (int i = 0; i < 120 && !weapon()->setHandsPositionsAim; ++i) step();
    }
};

// Aim() is a toggle, so the four calls in third person read as in, out, in, out. The last two come
// before the zoom has finished returning, which is where a wrong normal depth could be picked up.
TEST_F(AimingView, EachModeZoomsToItsDepthAndAQuickSecondAimKeepsTheNormalView) {
    Controller* ch = spawn(P::Vec3(0), {}, 30);
    ASSERT_TRUE(ch);
    c = ch;
    // Taken before the first aim, as the reference for every later comparison.
    const float normal = fov();
    rig().Aim();
    step(60);
    EXPECT_NEAR(fov(), ch->CameraParameters.tpAimDepth, 0.05f);
    rig().Aim();
    step(3);  // on its way back
    // Makes sure the view is still more than one degree from normal. If it had already arrived,
    // the check on normDepth below would pass whichever of the two values had been stored.
    ASSERT_GT(std::abs(fov() - normal), 1);
    rig().Aim();
    EXPECT_FLOAT_EQ(rig().normDepth, normal) << "a zoomed view is not taken as the normal one";
    // Leaves the aim again, so the view must now come back to the depth remembered from before the
    // first aim.
    rig().Aim();
    step(90);
    EXPECT_NEAR(fov(), normal, 0.01f);

    ch->TypeOfCamera = CameraType::TopDown;
    // The mode is changed directly on the character, so this call meets the new mode with no frame
    // in between. The toggle is refused: CameraAim stays false.
    rig().Aim();
    EXPECT_FALSE(rig().CameraAim) << "no aiming from above";
    ch->TypeOfCamera = CameraType::ThirdPerson;
    // Here the mode says third person, yet the flag alone must keep the field of view at normal.
    // The check is on the zoom and not on CameraAim.
    ch->tdModeLikeTp = true;
    rig().Aim();
    step(30);
    EXPECT_NEAR(fov(), normal, 0.01f) << "placed from above, the view does not zoom";
}

// Both changes of view mode happen inside the calls themselves: the mode and flags are checked
// before any frame runs, and only the zoom needs frames.
TEST_F(AimingView, DeepAimGoesToFirstPersonAndLeavingTheAimComesBack) {
    Controller* ch = spawn(P::Vec3(0), {}, 60);
    ASSERT_TRUE(ch);
    c = ch;
    rig().DeepAim();
    EXPECT_EQ(ch->TypeOfCamera, CameraType::FirstPerson);
    EXPECT_TRUE(rig().deepAim);
    EXPECT_TRUE(rig().CameraAim);
    step(60);
    // The depth is the first-person one, although the aim was started in third person, because
    // DeepAim() changes the mode as well.
    EXPECT_NEAR(fov(), ch->CameraParameters.fpAimDepth, 0.05f);
    // The ordinary toggle ends a deep aim too, and has to undo the mode change along with both
    // flags.
    rig().Aim();
    EXPECT_EQ(ch->TypeOfCamera, CameraType::ThirdPerson) << "releasing a deep aim returns to third person";
    EXPECT_FALSE(rig().deepAim);
    EXPECT_FALSE(rig().CameraAim);
}

TEST_F(AimingView, TheAimTextureFadesInOverTheAimCameraAndTheDisplayGivesWayOnlyAtHalfOpacity) {
    scoped(CameraType::FirstPerson);
    ASSERT_FALSE(overlay().object().activeSelf());
    ASSERT_TRUE(hudShown());
    // The reticle is already in place while the overlay is still switched off, before any aim.
    EXPECT_EQ(overlay().texture.get(), weapon()->AimCrosshairTexture.get()) << "the weapon's reticle";
    aimKey();
    ASSERT_TRUE(rig().CameraAim);
    // Alpha 0 -> 0.5 -> 0.75: the display goes as it passes 0.5.
    std::vector<float> alphas;
    std::vector<bool> shown;
    // Each frame covers half of the remaining distance, so four frames from zero give 0.5, 0.75,
    // 0.875 and 0.9375, which is why the last sample must be above 0.9.
    for (int i = 0; i < 4; ++i) {
        step();
        alphas.push_back(overlay().color.a);
        // Opacity and display are sampled after the same frame, so that the pairs can be compared
        // one by one below.
        shown.push_back(hudShown());
    }
    EXPECT_TRUE(overlay().object().activeSelf());
    EXPECT_GT(alphas.back(), 0.9f);
    // At exactly 0.5 the display is still shown; it goes only when the opacity is above that.
    for (std::size_t i = 0; i < alphas.size(); ++i) EXPECT_EQ(shown[i], alphas[i] <= 0.5f) << i;
    EXPECT_TRUE(aimCameraOn());
    EXPECT_FALSE(aimCamera().targetTexture) << "the aim camera draws on the screen";
    step(60);
    // The aim camera has a zoom of its own, which eases to the weapon's depth for the full-screen
    // texture; the scope picture uses scopeDepth instead.
    EXPECT_NEAR(aimCamera().fieldOfView, weapon()->aimTextureDepth, 0.05f);
    // Something else shows the display again: the aim does not hide it every frame.
    hud().ActivateAll();
    step(3);
    EXPECT_TRUE(hudShown());
    // Hides the display again by hand, so that its return during the fade-out below is the work of
    // the aim and not left over from the call above.
    hud().DisableAll();

    tap(KeyCode::Mouse1);  // the view leaves the aim at once; the hands follow
    ASSERT_FALSE(rig().CameraAim);
    int frames = 0;
    bool back = false;
    // Runs until the overlay switches itself off, with 30 frames as the limit so that a fade that
    // never ends fails the checks below instead of hanging the test.
    while (overlay().object().activeSelf() && frames < 30) {
        step();
        ++frames;
        // Latches: true once the display has been seen in any frame of the fade.
        back = back || hudShown();
        // The opacity is compared only while the overlay is on; the frame that switches it off is
        // covered by the checks after the loop. The limit is strict this time: at exactly 0.5 the
        // display is still hidden on the way out, whereas on the way in it is still shown.
        if (overlay().object().activeSelf()) {
            EXPECT_EQ(hudShown(), overlay().color.a < 0.5f) << frames;
        }
    }
    EXPECT_TRUE(back);
    EXPECT_FALSE(overlay().object().activeSelf()) << "off once faded";
    EXPECT_LE(overlay().color.a, 0.05f);
    EXPECT_EQ(aimCamera().targetTexture.get(), c->WeaponManager->ScopeScreenTexture.get()) << "back to the scope";
}

// The overlay and the display belong to the interface, not to one character, so who may change
// them depends on ActiveCharacter. The two halves show the rule from both sides: an aim that ends
// without being played changes nothing, and the pending fade is finished once the character is
// played again.
TEST_F(AimingView, OnlyThePlayedCharacterFadesTheSharedOverlayWhateverIsInHand) {
    scoped(CameraType::FirstPerson);
    aimKey();
    step(6);
    // The display must be hidden at this point, or finding it hidden later would not show that it
    // was left alone.
    ASSERT_FALSE(hudShown());
    // Not the played character: the shared overlay and display are left alone.
    c->ActiveCharacter = false;
    // The opacity at the moment control is lost. It must still have this value after six frames,
    // although the aim has ended in the meantime.
    const float alpha = overlay().color.a;
    ASSERT_TRUE(rig().CameraAim);
    rig().Aim();
    step(6);
    EXPECT_FLOAT_EQ(overlay().color.a, alpha);
    EXPECT_FALSE(hudShown());
    // Played again with a weapon that has no aim texture: the overlay still fades and the display returns.
    c->ActiveCharacter = true;
    // Ending the fade must not depend on the weapon now in hand; otherwise changing weapons in the
    // middle of a fade would leave the overlay on the screen and the display hidden.
    weapon()->useAimTexture = false;
    step(12);
    EXPECT_FALSE(overlay().object().activeSelf());
    EXPECT_TRUE(hudShown());
}

// No aim is needed for the lens: the first checks run with the rifle merely held. The chain goes
// from the aim camera to ScopeScreenTexture to the material on the weapon's lens, and each link is
// checked.
TEST_F(AimingView, AScopeWeaponsAimCameraRendersIntoTheLensWhileItIsHeld) {
    scoped(CameraType::ThirdPerson);
    InventoryManager& inv = *c->WeaponManager;
    ASSERT_TRUE(inv.ScopeScreenTexture);
    EXPECT_EQ(inv.ScopeScreenTexture->width, 1024);
    EXPECT_EQ(inv.ScopeScreenTexture->depthBits, 24);
    EXPECT_TRUE(aimCameraOn());
    EXPECT_EQ(aimCamera().targetTexture.get(), inv.ScopeScreenTexture.get());
    EXPECT_NEAR(aimCamera().fieldOfView, weapon()->scopeDepth, 0.01f);
    const auto* lens = weapon()->ScopeScreen->getComponent<P::MeshRenderer>();
    ASSERT_TRUE(lens && lens->material);
    EXPECT_EQ(lens->material->renderTexture.get(), inv.ScopeScreenTexture.get());
    // The render texture is set on the lens's material, so with the shared asset every other user
    // of that file would show this scope's picture.
    EXPECT_NE(lens->material->path(), "effects/scope_lens.material.json") << "a material of the lens's own";
    aimKey();  // third-person aim: the scope keeps drawing
    step(10);
    EXPECT_EQ(aimCamera().targetTexture.get(), inv.ScopeScreenTexture.get());

    // Missing pieces are skipped.
    hud().aimPlaceholder.reset();
    // Both are released on the live objects, and the frames that follow only have to run through.
    // overlay() and aimCamera() dereference these pointers, so neither may be called for this
    // character any more.
    rig().AimCamera.reset();
    step(5);

    // A level loaded again takes the same scope image instead of making another.
    const std::string image = inv.ScopeScreenTexture->path();
    // inv refers to the manager of the character removed here, so the path was copied into a
    // string beforehand, and the last check reads the new manager through c.
    despawn(c);
    freshSoldier();
    scoped(CameraType::ThirdPerson);
    EXPECT_EQ(c->WeaponManager->ScopeScreenTexture->path(), image);
}

// ---- Crosshair and cursor -----------------------------------------------------------------------------

TEST_F(AimingView, TheCrosshairFollowsTheViewModeTheAimAndTheWeapon) {
    withDemoInterface();
    ASSERT_TRUE(armed({{"rifle"}}));
    ASSERT_TRUE(waitTaken());
    // One more frame, so that the crosshair has been updated with the rifle already taken.
    step();
    EXPECT_FALSE(crosshairShown()) << "third person: only while aiming";
    EXPECT_EQ(runtime.input().cursorLock, P::CursorLock::Locked);
    aimKey();
    step();
    EXPECT_TRUE(crosshairShown());
    EXPECT_EQ(hud().crosshairMainObject->anchoredPosition, P::Vec2(0));
    // The states below are set for one crosshair step each.
    const struct {
        // The mode is applied first and set() second, so a row can override what the mode implies.
        // Rows without a change of CameraAim run with the aim still on from aimKey().
        const char* what;
        CameraType mode;
        std::function<void(AimingView&)> set;
        bool shown;
    } cases[] = {
        {"a wall pulls the lens in", CameraType::ThirdPerson, [](AimingView& t) { t.rig().cameraOcclusion = true; }, false},
        {"reloading", CameraType::ThirdPerson, [](AimingView& t) { t.weapon()->isReloadEnabled = true; }, false},
        {"reloading, seen from above", CameraType::TopDown, [](AimingView& t) { t.weapon()->isReloadEnabled = true; }, true},
        {"the weapon pulled back from a wall", CameraType::TopDown, [](AimingView& t) { t.weapon()->DetectObject = true; }, false},
        {"first person, aiming", CameraType::FirstPerson, [](AimingView&) {}, false},
        {"first person", CameraType::FirstPerson, [](AimingView& t) { t.rig().CameraAim = false; }, true},
        {"first person, sprinting", CameraType::FirstPerson,
         [](AimingView& t) {
             // Aiming in first person hides the crosshair by itself, so the aim is switched off
             // here; otherwise the row would pass without the sprint having any effect.
             t.rig().CameraAim = false;
             t.c->isSprint = true;
             t.c->anim->setBool("Move", true);
         },
         false},
        {"bare hands", CameraType::FirstPerson,
         [](AimingView& t) {
             // The aim is off for the same reason as in the sprint row, leaving the fist attack as
             // the cause.
             t.rig().CameraAim = false;
             t.c->WeaponManager->slots[0].weaponSlotInGame[0].fistAttack = true;
         },
         false},
        {"a pick-up offered", CameraType::TopDown, [](AimingView& t) { t.c->WeaponManager->isPickUp = true; }, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Some rows clear the aim, so its value is kept and put back for the next row.
        const bool aiming = rig().CameraAim;
        c->TypeOfCamera = k.mode;
        k.set(*this);
        // Called directly instead of through step(), so no other update runs between setting the
        // state and checking it.
        rig().CrosshairAnimation();
        EXPECT_EQ(crosshairShown(), k.shown);
        // Back to the aiming rifle in third person.
        c->TypeOfCamera = CameraType::ThirdPerson;
        // The rows share one character, so a new row that changes another field needs that field
        // put back here as well.
        rig().CameraAim = aiming;
        rig().cameraOcclusion = false;
        weapon()->isReloadEnabled = weapon()->DetectObject = false;
        c->isSprint = false;
        c->WeaponManager->slots[0].weaponSlotInGame[0].fistAttack = false;
        c->WeaponManager->isPickUp = false;
    }

    c->TypeOfCamera = CameraType::TopDown;
    rig().CrosshairAnimation();
    // From above the crosshair takes the rig's own offset, where third person puts it at the
    // centre.
    EXPECT_EQ(hud().crosshairMainObject->anchoredPosition, P::Vec2(rig().CrosshairOffsetX, rig().CrosshairOffsetY));
    EXPECT_FALSE(hud().topCrosshairPart->object().activeSelf()) << "from above only the middle";
    EXPECT_TRUE(hud().middleCrosshairPart->object().activeSelf());

    // The wheel: no crosshair, no hint, the mouse free.
    c->WeaponManager->isPickUp = true;
    // The pick-up is still offered while the wheel is open, which shows that the wheel takes
    // precedence over the hint.
    c->WeaponManager->inventoryIsOpened = true;
    rig().CrosshairAnimation();
    EXPECT_FALSE(crosshairShown());
    EXPECT_FALSE(hud().PickupImage->object().activeSelf());
    EXPECT_EQ(runtime.input().cursorLock, P::CursorLock::None);
    EXPECT_TRUE(runtime.input().cursorVisible);
    // Only the wheel is closed. The hint comes back because isPickUp was never cleared.
    c->WeaponManager->inventoryIsOpened = false;
    rig().CrosshairAnimation();
    EXPECT_TRUE(hud().PickupImage->object().activeSelf()) << "a pick-up offered shows its hint";
    c->WeaponManager->isPickUp = false;
}

TEST_F(AimingView, FiringAndMovingSpreadTheArmsAndTheyEaseBack) {
    withDemoInterface();
    ASSERT_TRUE(armed({{"rifle"}}, [](Controller& t) { t.TypeOfCamera = CameraType::FirstPerson; }));
    ASSERT_TRUE(waitTaken());
    // Gives the arms time to settle, so that the resting values below are not read from a spread
    // still easing back.
    step(120);
    // Index 1 is the top arm: the same index is compared with topCrosshairPart below.
    const P::Vec2 rest = attack().crosshairPartsPositions[1];
    EXPECT_FLOAT_EQ(rig().crosshairMultiplier, 1);
    EXPECT_NEAR(rig().currentCrosshairPositions[1].y, rest.y, 0.01f);
    EXPECT_EQ(hud().topCrosshairPart->rectTransform()->anchoredPosition, rig().currentCrosshairPositions[1]);
    const struct {
        const char* what;
        bool attack;
        float vertical;
        // Firing gives 1.5 and moving gives 2, but both together give 1.5 and not 3: firing takes
        // precedence and the factors are not multiplied.
        float multiplier;
    } cases[] = {{"firing", true, 0, 1.5f}, {"moving", false, 0.5f, 2}, {"firing while moving", true, 1, 1.5f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The animator's parameters are written directly, so the rows need neither a shot nor a
        // step, and each row sets both so that nothing carries over from the one before.
        c->anim->setBool("Attack", k.attack);
        c->anim->setFloat("Vertical", k.vertical);
        rig().CrosshairAnimation();
        EXPECT_FLOAT_EQ(rig().crosshairMultiplier, k.multiplier);
    }
    c->anim->setBool("Attack", false);
    c->anim->setFloat("Vertical", 0);
}

TEST_F(AimingView, LockedTopDownUsesTheCursorPictureWithAMouseAndTheAimPointWithAGamepad) {
    withDemoInterface();
    P::LoadError error;
    auto* picture = runtime.assets().load<P::Sprite>("ui/sprites/crosshair_dot.json", error);
    ASSERT_TRUE(picture) << error.format();
    ASSERT_TRUE(armed({{"rifle"}}, [picture](Controller& t) {
        t.TypeOfCamera = CameraType::TopDown;
        t.CameraParameters.lockCamera = true;
        t.CameraParameters.CursorImage = picture;
    }));
    ASSERT_TRUE(waitTaken());
    P::InputState& in = runtime.input();
    // The input holds the path of the sprite's texture, not that of the sprite file loaded above.
    EXPECT_EQ(in.cursorPicture, picture->texture->path());
    EXPECT_TRUE(in.cursorVisible);
    EXPECT_EQ(in.cursorLock, P::CursorLock::Confined);
    EXPECT_FALSE(crosshairShown()) << "the cursor picture serves";

    // A gamepad: the crosshair sits on the aim point, in the canvas's units.
    in.setScreenSize(1920, 1080);
    in.setAxis("Gamepad 3rd axis", 0.8f);
    // The stick is held long enough to move the aim point, then let go for one frame before
    // measuring. The crosshair must stay with the stick at zero, so the gamepad remains the device
    // in use after its last input.
    step(20);
    in.setAxis("Gamepad 3rd axis", 0);
    step();
    ASSERT_TRUE(crosshairShown());
    // Projected to pixels, while anchoredPosition is in canvas units; the scale below converts
    // between the two.
    const P::Vec3 at = rig().Camera->worldToScreenPoint(rig().BodyLookAt->position());
    const float scale = hud().crosshairMainObject->canvas()->rootCanvas()->scaleFactorFor({1920, 1080});
    // With a scale near 1 the two units would agree, and a crosshair placed in plain pixels would
    // pass too.
    ASSERT_GT(scale, 1.2f);
    const P::Vec2 placed = hud().crosshairMainObject->anchoredPosition * scale;
    // The anchored position counts from the middle of the screen, 960 by 540 for this size. With a
    // scale of 1.5, a point at x 1260 lies 300 pixels from the middle and needs an anchored x of
    // 200. The tolerance is one canvas unit.
    EXPECT_NEAR(placed.x, at.x - 960, scale);
    EXPECT_NEAR(placed.y, at.y - 540, scale);
    // On screen, once laid out, the crosshair stands over the aim point.
    step();
    // Projected again, because the frame just run may have moved the camera or the aim point.
    const P::Vec3 now = rig().Camera->worldToScreenPoint(rig().BodyLookAt->position());
    const P::Vec3 shown = hud().crosshairMainObject->position();
    EXPECT_NEAR(shown.x, now.x, 2);
    EXPECT_NEAR(shown.y, now.y, 2);

    // Leaving the mode gives the system cursor back, once.
    c->TypeOfCamera = CameraType::ThirdPerson;
    step();
    EXPECT_EQ(in.cursorPicture, "");
    EXPECT_FALSE(rig().cursorImageHasChanged);
}

}  // namespace
