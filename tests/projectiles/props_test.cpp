// Cases landing on surfaces with their drop sounds, loose props that wake on
// their first hit, timed removal with its blip, and labels facing the camera.

#include "weapons/weapon_fixture.hpp"

#include "projectiles/timed_removal.hpp"
#include "ui/blip.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;

namespace {

// Runs shell cases, hit-activated props, a timed marker and a camera-facing label in the weapon
// fixture's scene. Helpers build a prop and a weight to drop on it; the tests then step the
// simulation and read positions, component state and the sounds collected in heard. As heard keeps
// growing, it is cleared just before the stretch whose sounds are counted. Removal is read from
// P::Ref handles, which turn false when their object is destroyed.
class PropTest : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        armed({});
    }
    // A failed load marks the test as failed but does not stop it, so the caller then gets null.
    P::SoundClip* clip(const std::string& path) {
        P::LoadError error;
        P::SoundClip* c = runtime.assets().load<P::SoundClip>(path, error);
        EXPECT_TRUE(c) << error.format();
        return c;
    }
    // A prop at `at` that stays put until something hits it.
    ActivateOnCollision* prop(const P::Vec3& at, P::SceneObject* holder = nullptr) {
        // Built detached so that the collider and the holder are set before attach brings the
        // object into the scene.
        P::SceneObject* o = scene->newDetachedObject("Tin Can");
        o->transform().setPosition(at);
        o->addComponent<P::BoxCollider>()->setSize(P::Vec3(0.2f));
        auto* a = o->addComponent<ActivateOnCollision>();
        a->holder = holder;
        scene->attach({o});
        return a;
    }
    // A falling weight over `at`.
    void drop(const P::Vec3& at) {
        P::SceneObject* w = box("Weight", at, P::Vec3(0.3f));
        w->addComponent<P::RigidBody>()->mass = 5;
    }
    // Adds up both clips, so a test can count hits without depending on which of the two was
    // played.
    int hitSounds() const { return heardCount("prop_clatter") + heardCount("prop_knock"); }
};

TEST_F(PropTest, CasesLandOnceWithADropSoundButNeverTheLastOfSeveral) {
    P::LoadError error;
    P::SceneObject* shellTemplate = runtime.assets().loadTemplate("templates/effects/shell.json", error);
    ASSERT_TRUE(shellTemplate) << error.format();
    auto* surface = scene->find("Floor")->addComponent<Surface>();
    // One sound is played for all twelve cases; of three, the first two must both turn up and the
    // last must not; an empty list stays silent.
    const struct Case {
        std::vector<std::string> sounds;
        std::map<std::string, int> expected;  // -1: any number but at least one
    } cases[] = {
        {{"sounds/weapons/drop.wav"}, {{"drop", 12}}},
        {{"sounds/weapons/drop.wav", "sounds/weapons/punch.wav", "sounds/weapons/swing.wav"},
         {{"drop", -1}, {"punch", -1}, {"swing", 0}}},
        {{}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.sounds.size()) + " sounds");
        // The same surface serves all rows, so the previous row's sounds have to go first.
        surface->ShellDropSounds.clear();
        for (const std::string& s : k.sounds) surface->ShellDropSounds.emplace_back(clip(s));
        heard.clear();
        std::vector<P::Ref<P::SceneObject>> shells;
        for (int i = 0; i < 12; ++i) {
            P::SceneObject* point = scene->createObject("Shell Point");
            // Spreads the cases half a unit apart along x, from -3 for i = 0 to 2.5 for i = 11.
            point->transform().setPosition(P::Vec3(static_cast<float>(i) * 0.5f - 3, 1.2f, 3));
            P::SceneObject* shell = scene->instantiate(*shellTemplate, point->transform().position(), P::identityQuat());
            shell->addComponent<ShellControll>()->ShellPoint = &point->transform();
            shells.emplace_back(shell);
        }
        step(150);
        EXPECT_EQ(static_cast<int>(heard.size()), k.sounds.empty() ? 0 : 12) << "one landing each";
        for (const auto& [name, n] : k.expected) {
            if (n >= 0) {
                EXPECT_EQ(heardCount(name), n) << name;
            } else {
                EXPECT_GT(heardCount(name), 0) << name;
            }
        }
        step(static_cast<int>(10.0f / kDt));
        for (const auto& s : shells) EXPECT_FALSE(s) << "gone 10 s after landing";
    }
}

TEST_F(PropTest, PropStaysPutUntilHitThenFallsWithOneSoundAndGoesFiveSecondsLater) {
    ActivateOnCollision* can = prop(P::Vec3(3, 2, 3));
    // Taken while the prop exists: can is a plain pointer and must not be read after the removal,
    // while o can still be tested.
    P::Ref<P::SceneObject> o = &can->object();
    EXPECT_FALSE(can->hitClips.empty()) << "the HitClips folder";
    ASSERT_TRUE(can->rBody);
    EXPECT_FALSE(can->rBody->useGravity);
    step(60);
    EXPECT_NEAR(o->transform().position().y, 2, 1e-3f) << "asleep in the air";
    heard.clear();
    drop(P::Vec3(3, 2.8f, 3));
    int hit = 0;
    // Stops at the step that activates the prop, so the waits below count from the hit. The limit
    // of 120 keeps a miss from looping forever.
    while (!can->active && hit < 120) {
        step();
        ++hit;
    }
    ASSERT_TRUE(can->active) << "the weight lands on it";
    EXPECT_TRUE(can->rBody->useGravity);
    step(90);
    EXPECT_LT(o->transform().position().y, 1) << "it fell";
    EXPECT_EQ(hitSounds(), 1) << "later collisions (the floor, the weight) are ignored";
    // The 90 steps already taken since the hit are subtracted, which puts this check at 4.8 s; the
    // next 0.4 s carries it past 5 s.
    step(static_cast<int>(4.8f / kDt) - 90);
    EXPECT_TRUE(o);
    step(static_cast<int>(0.4f / kDt));
    EXPECT_FALSE(o) << "5 s after the first hit";

    // With a holder, the holder is what goes.
    P::Ref<P::SceneObject> shelf = scene->createObject("Shelf");
    ActivateOnCollision* held = prop(P::Vec3(-3, 2, 3), shelf.get());
    drop(P::Vec3(-3, 2.8f, 3));
    // Half a second more than the delay, to cover the weight's fall before the hit.
    step(static_cast<int>(5.5f / kDt));
    EXPECT_FALSE(shelf);
    EXPECT_TRUE(held);
}

TEST_F(PropTest, TimedRemovalTakesTheBlipAlongAndSurvivesDeactivation) {
    // A minimap frame for the blip to sit in.
    P::SceneObject* frame = scene->createObject("Minimap");
    scene->findObjectOfType<UIManager>()->CharacterUI.mapMask = frame->addComponent<P::TextureImage>();
    P::LoadError error;
    P::SceneObject* marker = scene->newDetachedObject("Marker");
    auto* blip = marker->addComponent<Blip>();
    blip->icon = runtime.assets().load<P::Texture>("ui/textures/blip_weapon.png", error);
    marker->addComponent<DestroyObject>()->DestroyTime = 1;
    P::Ref<P::SceneObject> m = marker;
    scene->attach({marker});
    // The image is not there at once; these steps let the blip create it before it is read.
    step(2);
    ASSERT_TRUE(blip->blipImage);
    // The blip goes with its marker, so the image needs a handle of its own to be checked
    // afterwards.
    P::Ref<P::SceneObject> image = &blip->blipImage->object();
    // Switched off well before its 1 s is over: the countdown has to go on for an inactive object.
    m->setActive(false);
    step(static_cast<int>(1.1f / kDt));
    EXPECT_FALSE(m);
    EXPECT_FALSE(image);
}

TEST_F(PropTest, LabelTurnsToThePlayersCamera) {
    P::SceneObject* sign = scene->createObject("Sign");
    sign->transform().setPosition(P::Vec3(4, 2.4f, -5));
    auto* look = sign->addComponent<LookAtCamera>();
    stopRig(*c);  // the camera stays where the label turned to
    step(2);
    ASSERT_TRUE(look->characterCamera);
    // Points from the sign to the camera. A dot product above 0.999 with the forward axis allows
    // about 2.6 degrees of error.
    const P::Vec3 to = look->characterCamera->position() - sign->transform().position();
    EXPECT_GT(glm::dot(sign->transform().forward(), P::normalizeSafe(to)), 0.999f);
    EXPECT_LT(std::abs(glm::dot(sign->transform().right(), P::kUp)), 1e-4f) << "kept upright";
}

}  // namespace
