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

}  // namespace

FENNICK_COMPONENT(ContactLog)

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

// A damage ray goes over movement capsules and the noise layer; everything else stops it.
TEST_F(PhysicsComponents, DamageRayPassesOverCapsulesAndNoiseSpheres) {
    SceneObject* mover = make("Character", {0, 0, 3});
    mover->addComponent<CapsuleMover>()->refreshShape();
    SceneObject* noise = make("Noise Collider", {0, 0, 5});
    noise->setLayer(layerFromName("Noise Collider"));
    noise->addComponent<SphereCollider>()->setTrigger(true);
    SceneObject* wall = make("Wall", {0, 0, 9});
    wall->addComponent<BoxCollider>();
    RaycastHitInfo hit;
    ASSERT_TRUE(Physics::raycast(*scene, {0, 0, 0}, {0, 0, 1}, hit, 100, -1));
    EXPECT_EQ(&hit.collider->object(), mover) << "an ordinary ray stops at the capsule";
    ASSERT_TRUE(Physics::damageRaycast(*scene, {0, 0, 0}, {0, 0, 1}, hit, 100, -1));
    EXPECT_EQ(&hit.collider->object(), wall);
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    EXPECT_FALSE(Physics::damageRaycast(*scene, {0, 0, 0}, {0, 0, 1}, hit, 5, -1)) << "nothing else within 5";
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
