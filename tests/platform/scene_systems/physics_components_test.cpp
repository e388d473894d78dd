// Colliders as components: contact calls reach the components of both objects,
// queries report components, the mover follows direct writes.

#include "platform/engine.hpp"
#include "platform/physics_scene/physics.hpp"
#include "platform/registration.hpp"

#include <gtest/gtest.h>

using namespace Halvenmark::Fennick::Platform;

namespace {

std::vector<std::string> contacts;

class ContactLog : public Component {
public:
    void onTriggerEnter(Collider& o) override { add("trigger enter", o); }
    void onTriggerStay(Collider& o) override { add("trigger stay", o); }
    void onTriggerExit(Collider& o) override { add("trigger exit", o); }
    void onCollisionEnter(const Collision& c) override { add("collision enter", *c.collider); }
    void onCollisionExit(const Collision& c) override { add("collision exit", *c.collider); }
    void add(const char* what, Collider& other) { contacts.push_back(name() + ": " + what + " " + other.name()); }
};

// Hears only what is tagged "Fire".
class FireLog : public ContactLog {
public:
    bool hearsTrigger(const Collider&, const Collider& other) const override { return other.object().compareTag("Fire"); }
    TriggerTags triggerTags() const override { return {false, {"Fire"}}; }
};

// Hears what lies on the layer it names, and counts how often it was asked.
class LayerLog : public ContactLog {
public:
    int layer = 4;
    mutable int asked = 0;
    bool hearsTrigger(const Collider&, const Collider& other) const override {
        ++asked;
        return other.object().layer() == layer;
    }
};

}  // namespace

FENNICK_COMPONENT(ContactLog)
FENNICK_COMPONENT(FireLog)
FENNICK_COMPONENT(LayerLog)

class PhysicsComponents : public ::testing::Test {
protected:
    void SetUp() override {
        contacts.clear();
        scene = &runtime.newEmptyScene();
        runtime.time().fixedDeltaTime = 1.0f / 60;
    }
    SceneObject* make(const std::string& name, Vec3 at) {
        SceneObject* o = scene->createObject(name);
        o->transform().setPosition(at);
        return o;
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) runtime.frame(1.0f / 60);
    }
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(contacts.begin(), contacts.end(), entry));
    }
    Runtime runtime{RuntimeOptions{}};
    Scene* scene = nullptr;
};

TEST_F(PhysicsComponents, TriggerAndKinematicBodySequenceReachesBothSides) {
    SceneObject* pickup = make("Pickup", {0, 0, 0});
    auto* box = pickup->addComponent<BoxCollider>();
    box->setTrigger(true);
    pickup->addComponent<ContactLog>();
    SceneObject* hand = make("Hand", {5, 0, 0});
    hand->addComponent<SphereCollider>()->setRadius(0.3f);
    hand->addComponent<RigidBody>()->setKinematic(true);
    hand->addComponent<ContactLog>();
    step(2);
    EXPECT_TRUE(contacts.empty());
    hand->transform().setPosition({0.2f, 0, 0});
    step(3);
    EXPECT_EQ(count("Pickup: trigger enter Hand"), 1);
    EXPECT_EQ(count("Hand: trigger enter Pickup"), 1);
    EXPECT_EQ(count("Pickup: trigger stay Hand"), 2) << "stay every step after the first";
    hand->transform().setPosition({5, 0, 0});
    step(1);
    EXPECT_EQ(count("Pickup: trigger exit Hand"), 1);
    EXPECT_EQ(count("Hand: trigger exit Pickup"), 1);
}

TEST_F(PhysicsComponents, ExitOnDisableDestroyAndDeactivation) {
    SceneObject* zone = make("Zone", {0, 0, 0});
    zone->addComponent<BoxCollider>()->setTrigger(true);
    zone->addComponent<ContactLog>();
    SceneObject* player = make("Player", {0, 0, 0});
    auto* mover = player->addComponent<CapsuleMover>();
    player->addComponent<ContactLog>();
    step(2);
    ASSERT_EQ(count("Zone: trigger enter Player"), 1);
    mover->setEnabled(false);
    EXPECT_EQ(count("Zone: trigger exit Player"), 1) << "exit at once when a collider is disabled";
    mover->setEnabled(true);
    step(2);
    EXPECT_EQ(count("Zone: trigger enter Player"), 2);
    player->setActive(false);
    EXPECT_EQ(count("Zone: trigger exit Player"), 2);
    player->setActive(true);
    step(2);
    scene->destroy(player);
    step(1);
    EXPECT_EQ(count("Zone: trigger exit Player"), 3);
    step(3);
    EXPECT_EQ(count("Zone: trigger exit Player"), 3) << "no second exit from the world";
}

TEST_F(PhysicsComponents, TriggersOverStaticGeometryReportNothing) {
    SceneObject* a = make("Static", {0, 0, 0});
    a->addComponent<BoxCollider>();
    a->addComponent<ContactLog>();
    SceneObject* b = make("Grass", {0, 0, 0});
    b->addComponent<BoxCollider>()->setTrigger(true);
    b->addComponent<ContactLog>();
    step(3);
    EXPECT_TRUE(contacts.empty());
}

TEST_F(PhysicsComponents, FallingBodyCollidesLandsAndMovesItsObject) {
    SceneObject* ground = make("Ground", {0, -0.5f, 0});
    ground->addComponent<BoxCollider>()->setSize({20, 1, 20});
    ground->addComponent<ContactLog>();
    SceneObject* crate = make("Crate", {0, 3, 0});
    crate->addComponent<BoxCollider>();
    crate->addComponent<RigidBody>();
    crate->addComponent<ContactLog>();
    step(120);
    EXPECT_EQ(count("Crate: collision enter Ground"), 1);
    EXPECT_EQ(count("Ground: collision enter Crate"), 1);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    // A ray finds the crate's component and its body.
    RaycastHitInfo hit;
    ASSERT_TRUE(Physics::raycast(*scene, {0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(&hit.collider->object(), crate);
    EXPECT_EQ(hit.rigidbody, crate->getComponent<RigidBody>());
    EXPECT_NEAR(hit.point.y, 1.0f, 0.05f);
}

// A weapon held under a kinematic hand and then dropped: its own new body
// takes its collider from the hand's, so it lands instead of falling forever.
TEST_F(PhysicsComponents, ABodyAddedBelowAnotherTakesItsSubtreesColliders) {
    make("Ground", {0, -0.5f, 0})->addComponent<BoxCollider>()->setSize({20, 1, 20});
    SceneObject* hand = make("Hand", {0, 1.5f, 0});
    hand->addComponent<SphereCollider>()->setRadius(0.05f);
    hand->addComponent<RigidBody>()->setKinematic(true);
    SceneObject* gun = make("Gun", {0.3f, 1.5f, 0});
    gun->transform().setParent(&hand->transform(), true);
    auto* gunBox = gun->addComponent<BoxCollider>();
    gunBox->setSize({0.1f, 0.1f, 0.5f});
    step();
    EXPECT_EQ(gunBox->attachedRigidbody(), hand->getComponent<RigidBody>());
    gun->transform().setParent(nullptr, true);
    auto* body = gun->addComponent<RigidBody>();
    EXPECT_EQ(gunBox->attachedRigidbody(), body);
    step(120);
    EXPECT_NEAR(gun->transform().position().y, 0.05f, 0.03f);
    EXPECT_NEAR(hand->transform().position().y, 1.5f, 1e-4f);
}

TEST_F(PhysicsComponents, QueriesUseLayerMasksAndCreationOrder) {
    SceneObject* a = make("A", {0, 0, 0});
    a->setLayer(8);
    a->addComponent<SphereCollider>();
    SceneObject* b = make("B", {0.5f, 0, 0});
    b->addComponent<SphereCollider>();
    SceneObject* c = make("C", {-0.5f, 0, 0});
    c->addComponent<SphereCollider>()->setTrigger(true);
    auto all = Physics::overlapSphere(*scene, {0, 0, 0}, 1);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(&all[0]->object(), a);
    EXPECT_EQ(&all[2]->object(), c);
    EXPECT_EQ(Physics::overlapSphere(*scene, {0, 0, 0}, 1, ~(1 << 8)).size(), 2u);
    EXPECT_EQ(Physics::overlapSphere(*scene, {0, 0, 0}, 1, -1, QueryTriggers::Ignore).size(), 2u);
    Collider* buffer[2];
    EXPECT_EQ(Physics::overlapSphere(*scene, {0, 0, 0}, 1, buffer), 2u);
    // Moving an object moves its collider for the next query.
    b->transform().setPosition({30, 0, 0});
    EXPECT_EQ(Physics::overlapSphere(*scene, {0, 0, 0}, 1).size(), 2u);
    EXPECT_TRUE(Physics::checkSphere(*scene, {30, 0, 0}, 0.1f));
}

// Queries push only what moved into the world, yet always see the scene as it is.
TEST_F(PhysicsComponents, QueriesSeeMovesLayerChangesAndSwitchedOffMovesAtOnce) {
    SceneObject* carrier = make("Carrier", {0, 0, 0});
    SceneObject* held = scene->createObject("Held", &carrier->transform());
    held->transform().setLocalPosition({0, 2, 0});
    held->addComponent<SphereCollider>()->setRadius(0.25f);
    SceneObject* crate = make("Crate", {10, 0, 0});
    crate->addComponent<BoxCollider>();
    crate->addComponent<RigidBody>()->setKinematic(true);
    SceneObject* lid = scene->createObject("Lid", &crate->transform());
    lid->transform().setLocalPosition({0, 1, 0});
    lid->addComponent<BoxCollider>()->setSize({1, 0.2f, 1});
    auto hitAt = [&](Vec3 p, int mask = -1) { return Physics::checkSphere(*scene, p, 0.1f, mask); };
    ASSERT_TRUE(hitAt({0, 2, 0}));
    // A parent's move carries the child's collider.
    carrier->transform().setPosition({4, 0, 0});
    EXPECT_FALSE(hitAt({0, 2, 0}));
    EXPECT_TRUE(hitAt({4, 2, 0}));
    // A body carries the collider of a child object, and a child moved on its own lands relative to it.
    crate->transform().setPosition({10, 0, 5});
    lid->transform().setLocalPosition({0, 1.5f, 0});
    EXPECT_TRUE(hitAt({10, 1.5f, 5}));
    EXPECT_FALSE(hitAt({10, 1, 0}));
    // A layer change needs no move and no step.
    held->setLayer(8);
    EXPECT_FALSE(hitAt({4, 2, 0}, ~(1 << 8)));
    EXPECT_TRUE(hitAt({4, 2, 0}, 1 << 8));
    // Moved while switched off, found where it is when switched on.
    auto* sphere = held->getComponent<SphereCollider>();
    sphere->setEnabled(false);
    EXPECT_FALSE(hitAt({4, 2, 0}));
    carrier->transform().setPosition({-6, 0, 0});
    EXPECT_FALSE(Physics::checkSphere(*scene, {-6, 2, 0}, 0.1f));
    sphere->setEnabled(true);
    EXPECT_TRUE(hitAt({-6, 2, 0}));
    EXPECT_FALSE(hitAt({4, 2, 0}));
    step(2);
    EXPECT_TRUE(hitAt({-6, 2, 0})) << "steps leave the pose alone";

    // A query that cannot meet a collider leaves it for later; one that can finds it moved.
    SceneObject* ear = make("Ear", {0, 0, 20});
    ear->setLayer(8);
    ear->addComponent<SphereCollider>()->setTrigger(true);
    ear->addComponent<RigidBody>()->setKinematic(true);
    ear->transform().setPosition({3, 0, 20});
    EXPECT_FALSE(hitAt({3, 0, 20}, ~(1 << 8)));
    EXPECT_TRUE(Physics::checkSphere(*scene, {3, 0, 20}, 0.1f, 1 << 8, QueryTriggers::Include));
    EXPECT_FALSE(Physics::checkSphere(*scene, {3, 0, 20}, 0.1f, 1 << 8, QueryTriggers::Ignore));
    ear->transform().setPosition({6, 0, 20});
    ear->setLayer(9);  // moved and moved layer while waiting
    EXPECT_FALSE(Physics::checkSphere(*scene, {6, 0, 20}, 0.1f, 1 << 8));
    EXPECT_TRUE(Physics::checkSphere(*scene, {6, 0, 20}, 0.1f, 1 << 9));
    EXPECT_FALSE(Physics::checkSphere(*scene, {3, 0, 20}, 0.1f, 1 << 9));
}

// A trigger pair forms only when someone takes its calls; a listener that comes later gets them.
TEST_F(PhysicsComponents, TriggerPairsNeedSomeoneToTell) {
    auto sensor = [&](const std::string& name, Vec3 at) {
        SceneObject* o = make(name, at);
        o->addComponent<SphereCollider>()->setTrigger(true);
        o->addComponent<RigidBody>()->setKinematic(true);
        return o;
    };
    SceneObject* a = sensor("A", {0, 0, 0});
    SceneObject* b = sensor("B", {0.3f, 0, 0});
    step(2);
    EXPECT_TRUE(scene->system<PhysicsSystem>().world().contactEvents().empty()) << "nobody listens: no pair at all";
    a->addComponent<ContactLog>();
    step(2);
    EXPECT_EQ(count("A: trigger enter B"), 1);
    EXPECT_EQ(count("A: trigger stay B"), 1);
    // A listener on a body's object hears the trigger of a child object.
    SceneObject* rig = make("Rig", {20, 0, 0});
    rig->addComponent<RigidBody>()->setKinematic(true);
    rig->addComponent<ContactLog>();
    SceneObject* ear = scene->createObject("Ear", &rig->transform());
    ear->addComponent<SphereCollider>()->setTrigger(true);
    SceneObject* c = make("C", {20.2f, 0, 0});
    c->addComponent<BoxCollider>();
    step(2);
    EXPECT_EQ(count("Rig: trigger enter C"), 1);
    (void)b;
}

// A pair nobody hears does not form; a new tag makes it heard.
TEST_F(PhysicsComponents, TriggerPairsFormOnlyWhereTheyAreHeard) {
    SceneObject* bone = make("Bone", {0, 0, 0});
    bone->addComponent<SphereCollider>()->setTrigger(true);
    bone->addComponent<RigidBody>()->setKinematic(true);
    bone->addComponent<FireLog>();
    SceneObject* noise = make("Noise", {0.3f, 0, 0});
    noise->addComponent<SphereCollider>()->setTrigger(true);
    noise->addComponent<RigidBody>()->setKinematic(true);
    step(2);
    EXPECT_TRUE(contacts.empty());
    EXPECT_TRUE(scene->system<PhysicsSystem>().world().contactEvents().empty()) << "no pair at all";
    noise->setTag("Fire");
    step(2);
    EXPECT_EQ(count("Bone: trigger enter Noise"), 1);
    EXPECT_EQ(count("Bone: trigger stay Noise"), 1);
}

// Whether a pair matters is asked when the two come near, not every step; a
// new layer, a pair that begins anew or a new listener asks again.
TEST_F(PhysicsComponents, TriggerInterestIsAskedWhenAPairBegins) {
    SceneObject* ear = make("Ear", {0, 0, 0});
    ear->addComponent<SphereCollider>()->setTrigger(true);
    ear->addComponent<RigidBody>()->setKinematic(true);
    auto* log = ear->addComponent<LayerLog>();
    SceneObject* other = make("Other", {0.3f, 0, 0});
    other->addComponent<SphereCollider>();
    step(5);
    EXPECT_EQ(log->asked, 1);
    EXPECT_TRUE(contacts.empty());
    other->setLayer(4);
    step(2);
    EXPECT_EQ(count("Ear: trigger enter Other"), 1);
    EXPECT_EQ(count("Ear: trigger stay Other"), 1);
    EXPECT_EQ(log->asked, 2);
    // Apart and back: asked anew, heard anew.
    other->transform().setPosition({10, 0, 0});
    step(2);
    EXPECT_EQ(count("Ear: trigger exit Other"), 1);
    log->layer = 0;
    other->transform().setPosition({0.3f, 0, 0});
    step(2);
    EXPECT_EQ(count("Ear: trigger enter Other"), 1) << "the answer of the first meeting is not kept";
    // A listener that joins is asked about pairs already near; both hear the pair then.
    ear->addComponent<ContactLog>();
    step(2);
    EXPECT_EQ(count("Ear: trigger enter Other"), 3);
}

TEST_F(PhysicsComponents, MoverSlidesOnTheFloorAndFollowsDirectWrites) {
    SceneObject* ground = make("Ground", {0, -0.5f, 0});
    ground->addComponent<BoxCollider>()->setSize({50, 1, 50});
    SceneObject* player = make("Player", {0, 0.05f, 0});
    auto* mover = player->addComponent<CapsuleMover>();
    mover->setCenter({0, 1, 0});
    step(1);
    for (int i = 0; i < 30; ++i) mover->move({0.1f, -0.2f, 0});
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_NEAR(player->transform().position().x, 3.0f, 0.05f);
    EXPECT_NEAR(player->transform().position().y, 0.0f, 0.1f);
    player->transform().setPosition({-10, 0, 4});
    mover->move({0, -0.1f, 0});
    EXPECT_NEAR(player->transform().position().x, -10, 1e-3) << "the mover followed the direct write";
}

TEST_F(PhysicsComponents, RagdollHangsKinematicThenFallsAndRests) {
    SceneObject* ground = make("Ground", {0, -0.5f, 0});
    ground->addComponent<BoxCollider>()->setSize({20, 1, 20});
    // Two bones: a torso and a limb hanging from it, kinematic while "animated".
    SceneObject* torso = scene->newDetachedObject("Torso");
    torso->transform().setPosition({0, 2, 0});
    torso->addComponent<CapsuleCollider>()->setShape(0.2f, 0.8f, 1);
    torso->addComponent<RigidBody>()->isKinematic = true;
    SceneObject* limb = scene->newDetachedObject("Limb");
    limb->transform().setParent(&torso->transform(), false);
    limb->transform().setLocalPosition({0.5f, 0, 0});
    limb->addComponent<CapsuleCollider>()->setShape(0.1f, 0.6f, 0);
    auto* limbBody = limb->addComponent<RigidBody>();
    limbBody->isKinematic = true;
    auto* joint = limb->addComponent<Joint>();
    joint->connectedBody = torso->getComponent<RigidBody>();
    joint->anchor = {-0.3f, 0, 0};
    scene->attach({torso});
    step(30);
    EXPECT_NEAR(torso->transform().position().y, 2, 1e-4) << "kinematic bones stay where the animation puts them";
    for (RigidBody* b : {torso->getComponent<RigidBody>(), limbBody}) b->setKinematic(false);
    step(300);
    EXPECT_LT(torso->transform().position().y, 0.5f);
    EXPECT_GT(torso->transform().position().y, 0.05f) << "resting on the ground, not through it";
    // Still linked: the limb stays next to the torso.
    EXPECT_LT(glm::distance(limb->transform().position(), torso->transform().position()), 1.0f);
    EXPECT_LT(glm::length(limbBody->velocity()), 0.1f);
}
