// The enemy's set-up at creation and start, its per-frame order, the work
// after all per-frame updates (blip, spine aim) and root motion.

#include "ai/enemy_controller.hpp"
#include "platform/animation_scene/animation_events.hpp"
#include "platform/registration.hpp"

#include "ai/enemy_attack.hpp"
#include "ai/movement_behavior.hpp"
#include "character/body_part_collider.hpp"
#include "character/controller.hpp"
#include "session/game_manager.hpp"
#include "ui/ui_manager.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {
using AttackTypes = AIHelper::AttackTypes;
}  // namespace

// ---- Queries --------------------------------------------------------------------------------

AIHelper::Player* EnemyController::player() {
    // Only the first entry is used. A non-null result guarantees p->player but not p->controller,
    // which callers test themselves. It points into Players, so it must not be kept across changes
    // to that list.
    if (Players.empty() || !Players.front().player) return nullptr;
    return &Players.front();
}

AIHelper::EnemyAttack* EnemyController::firstAttack() { return Attacks.empty() ? nullptr : &Attacks.front(); }

bool EnemyController::isMelee() const {
    return !Attacks.empty() && Attacks.front().AttackType == AttackTypes::Melee;
}

bool EnemyController::agentOnMesh() const { return agent && agent->isActiveAndEnabled() && agent->isOnNavMesh(); }

// A point given while the agent is off the mesh is dropped, not stored for later. The patrol
// repeats its request while walking.
void EnemyController::setDestination(const P::Vec3& point) {
    if (agentOnMesh()) agent->setDestination(point);
}

void EnemyController::setAutoRotation(bool on) {
    if (agent) agent->setUpdateRotation(on);
}

void EnemyController::PlayPhrase(const P::Ref<P::SoundClip>& phrase) {
    if (!phrase || !AudioSource) return;
    // A new phrase cuts off the one still playing, so they do not overlap. A missing phrase
    // returns earlier and leaves the current sound alone.
    AudioSource->stop();
    AudioSource->playOnce(phrase.get());
}

// An unset clip and one that fails to load both give null; the error is not passed on, so callers
// treat the two alike.
std::shared_ptr<const P::Clip> EnemyController::clipOf(const P::Ref<P::AnimationClipAsset>& clip) {
    if (!clip) return nullptr;
    P::AssetError error;
    return clip->get(runtime().assets(), error);
}

// A missing clip leaves the slot as it was. The change only reaches the animator when
// applyOverrides is called with the list.
void EnemyController::applyClip(const char* slot, const P::Ref<P::AnimationClipAsset>& clip) {
    if (auto c = clipOf(clip)) ClipOverrides.set(slot, std::move(c));
}

// ---- At creation ----------------------------------------------------------------------------

void EnemyController::onCreate() {
    anim = getComponent<P::AnimationController>();
    if (anim && AnimatorController) anim->setController(AnimatorController);
    isHuman = anim && anim->isHuman();
    gameManager = scene()->findObjectOfType<GameManager>(true);
    agent = getComponent<P::PathAgent>();
    if (!AudioSource) AudioSource = getComponent<P::SoundSource>();
    if (Attacks.empty()) {
        log().error("(Enemy) <color=red>Missing component</color> [Attacks] of \"" + object().name() +
                        "\": the list is empty, the default attack is used.",
                    this);
        // Keeps the list non-empty for code that reads Attacks.front() without a test, such as the
        // rest of this method and onLateFrame.
        Attacks.emplace_back();
    }
    // A reference into the list, so nothing may be added to Attacks while it is in use.
    AIHelper::EnemyAttack& first = Attacks.front();

    auto* attackComponent = getComponent<Scripts::EnemyAttack>();
    if (!attackComponent) attackComponent = object().addComponent<Scripts::EnemyAttack>();
    EnemyAttack = attackComponent;
    attackComponent->EnemyController = this;

    if (anim) {
        if (auto content = anim->controllerContent()) {
            newController = std::make_shared<P::AnimationOverrideController>(content);
            anim->setOverrideController(newController);
            // The list is first filled with the controller's own pairs, so slots without a clip of
            // this enemy keep their original animation. PlayFindAnimation later changes the same
            // list and applies it again.
            ClipOverrides = P::ClipOverrideList(newController->overridesCount());
            newController->getOverrides(ClipOverrides);
            applyClip("_EnemyWalk", WalkAnimation);
            applyClip("_EnemyIdle", IdleAnimation);
            applyClip("_LeftRotation", LeftRotationAnimation);
            applyClip("_RightRotation", RightRotationAnimation);
            applyClip("_EnemyCrouchIdle", CrouchIdleAnimation);
            applyClip("_EnemyRun", RunAnimation);
            applyClip("_EnemyHandsIdle", first.HandsIdleAnimation);
            applyClip("_EnemyHandsAttack", first.HandsAttackAnimation);
            applyClip("_EnemyHandsReload", first.HandsReloadAnimation);
            // The first melee entry that is set fills the attack slot; empty entries before it are
            // skipped.
            for (const auto& melee : first.MeleeAttackAnimations)
                if (melee) {
                    applyClip("_EnemyAttack", melee);
                    break;
                }
            // Clips and slot names are paired by index, so the name list must be at least as long
            // as the clip list.
            for (std::size_t i = 0; i < AllSidesMovementAnimations.size(); ++i)
                applyClip(allSidesMovementOverrideAnimations[i].c_str(), AllSidesMovementAnimations[i]);
            newController->applyOverrides(ClipOverrides);
        }
        // Layer 1 counts fully for a humanoid with a ranged attack and not at all otherwise, so a
        // melee or non-humanoid enemy is not posed by it.
        if (anim->layerCount() > 1)
            anim->setLayerWeight(1, isHuman && first.AttackType != AttackTypes::Melee ? 1.0f : 0.0f);
    }

    if (Weapon && !Weapon->getComponent<P::SoundSource>()) Weapon->addComponent<P::SoundSource>()->playOnEnable = false;
    if (first.AttackType == AttackTypes::Melee) {
        first.UseReload = false;
        if (anim) anim->setBool("Melee", true);
    }
    // Overrides the enemy's own setting: melee and flame attackers do not use covers.
    if (first.AttackType == AttackTypes::Melee || first.AttackType == AttackTypes::Fire) useCovers = false;
    if (StateCanvas) StateCanvas->object().setActive(UseStates);
    if (HealthCanvas) HealthCanvas->object().setActive(UseHealthBar);
    // The enemy starts with a full load: an InventoryAmmo of 20 gives a CurrentAmmo of 20.
    first.CurrentAmmo = first.InventoryAmmo;
    rateOfAttack = first.RateOfAttack;

    // stepMask leaves out the Enemy layer, so the enemy's own colliders do not stop its footstep
    // ray.
    Helper::ChangeLayersRecursively(transform(), "Enemy");
    if (isHuman) Helper::ManageBodyColliders(BodyParts, this);
    else Helper::ManageBodyColliders(genericColliders, this);
}

// ---- At start ----------------------------------------------------------------------------------

void EnemyController::onStart() {
    // The starting health is the full bar that onFrame divides by: starting at 100, a health of 25
    // fills 0.25 of it. A start of 0 shows an empty bar instead of dividing by zero.
    healthValuePercent = EnemyHealth;
    if (FeetAudioSource) FeetAudioSource->object().setHideInHierarchy(true);
    if (Behaviour && anim) anim->setBool("Move", true);
    // From here on only the minimap blip is set up, so an enemy without a game manager or UI skips
    // nothing else.
    if (!gameManager) return;
    Scripts::UIManager* ui = gameManager->CurrentUIManager.get();
    if (!ui) return;
    P::TextureImage* mask = ui->CharacterUI.mapMask.get();
    if (blipMainTexture && mask) {
        if (P::SceneObject* canvas = Helper::NewCanvas("Enemy Blip", &mask->transform())) {
            auto* image = canvas->addComponent<P::TextureImage>();
            static_cast<P::RectangleTransform&>(canvas->transform()).sizeDelta = P::Vec2(30, 30);
            image->texture = blipMainTexture;
            // An alpha of 0 counts as no colour chosen, and the image keeps its own.
            if (blipColor.a != 0) image->color = blipColor;
            blipRawImage = image;
        }
    }
    ui->allMinimapImages.push_back(UIHelper::MinimapImage{nullptr, blipRawImage, true});
}

// ---- Once per frame --------------------------------------------------------------------------------

void EnemyController::releaseAgent() {
    // Turns the agentIsStopped request into the agent's real state. Even when movement is wanted,
    // the agent advances only while the base layer is in a walking, running or strafing state, so
    // the enemy does not slide along in an idle or find pose. Without an animator it stays
    // stopped.
    if (!agentOnMesh()) return;
    if (agentIsStopped) {
        agent->setStopped(true);
        return;
    }
    bool moving = false;
    if (anim) {
        const P::StateInfo state = anim->currentState(0);
        moving = state.is("Walk") || state.is("Run") || state.is("All-Sides Movement");
    }
    agent->setStopped(!moving);
}

void EnemyController::updateIndicators() {
    AIHelper::Player* p = player();
    if (!p) {
        // Without a player the bars and the mesh flag are reset, so they do not keep the last
        // player's values.
        playerOnNavMesh = false;
        if (yellowImg) yellowImg->fillAmount = 0;
        if (redImg) redImg->fillAmount = 0;
        return;
    }
    if (yellowImg) yellowImg->fillAmount = p->warningValue;
    if (redImg) redImg->fillAmount = p->attackValue;
    playerOnNavMesh = p->controller && p->controller->onNavMesh;
}

// Damage and health come first, then perception, then the state method, so a state acts on what
// CheckArea found in the same frame. Cover and strafing follow the state, and the fight clean-up
// comes last.
void EnemyController::onFrame() {
    if (dead_) return;
    const float dt = time().deltaTime;
    currentDamageAnimationTime += dt;
    releaseAgent();

    GetDamageInBodyColliders();
    findPlayersTimer += dt;
    // Players are looked for only once more than 2 seconds have been counted, and only while the
    // list is empty.
    if (findPlayersTimer > 2 && Players.empty()) FindPlayers();
    updateIndicators();
    if (healthBarValue)
        healthBarValue->fillAmount = healthValuePercent > 0 ? EnemyHealth / healthValuePercent : 0.0f;
    if (isHuman && anim) {
        if (P::Transform* head = anim->boneTransform(P::HumanBone::Head)) {
            AIHelper::Player* p = player();
            P::Transform* camera = p && p->controller ? p->controller->cameraTransform() : nullptr;
            // Places a canvas above the head bone and gives it the camera's rotation, so it stays
            // readable from the player's view. Without a camera only the position follows.
            auto follow = [&](P::Canvas* canvas, float height) {
                if (!canvas) return;
                canvas->transform().setPosition(head->position() + P::Vec3(0, height, 0));
                if (camera) canvas->transform().setRotation(camera->rotation());
            };
            follow(StateCanvas.get(), 1);
            follow(HealthCanvas.get(), 0.5f);
        }
    }

    CheckHealth();
    // Tested again because death can be found within this frame; a dead enemy must not go on to
    // perceive or act.
    if (dead_) return;
    CheckArea();
    ReduceValuesFromWeapon();

    switch (State) {
        case EnemyStates::Waypoints: WayPointsMoving(); break;
        case EnemyStates::Warning: CheckSomePoints(); break;
        case EnemyStates::Attack: Attack(); break;
        case EnemyStates::FindAfterAttack: FindAfterAttack(); break;
        case EnemyStates::Cover: break;
    }
    if (State != EnemyStates::Attack) playAttackPhrase = false;

    CoverBehaviour();
    RandomMovementBehaviour();
    // Comes after the cover and strafing calls, so no point they may still hold outlives a frame
    // outside the fight. State is read afresh, since the state methods can change it.
    if (State != EnemyStates::Attack) clearFightState();
}

// Runs on every frame outside the Attack state, so it has to stand repetition: the references are
// emptied after destroying, and the animator's bools are written only when set.
void EnemyController::clearFightState() {
    setCoverPoint = reachedCoverPoint = setRandomMovementPoint = false;
    currentCover = nullptr;
    if (CoverPoint) destroy(&CoverPoint->object());
    if (MovementPoint) destroy(&MovementPoint->object());
    CoverPoint = nullptr;
    MovementPoint = nullptr;
    if (!anim) return;
    if (anim->getBool("Attack")) {
        anim->setBool("Attack", false);
        canPlayAttackAnimation = false;
    }
    if (anim->getBool("AllSidesMovement")) anim->setBool("AllSidesMovement", false);
    if (anim->getBool("Crouch")) anim->setBool("Crouch", false);
}

// ---- After all per-frame updates -----------------------------------------------------------------------

void EnemyController::onLateFrame() {
    // Comes before the dead_ test, so the blip is still updated for a dead enemy.
    if (blipRawImage && gameManager && gameManager->CurrentUIManager)
        gameManager->CurrentUIManager->SetBlip(transform(), blipRawImage.get(), "positionAndRotation");
    // The aim is applied in the late update because the animator's pose would overwrite a spine
    // turned earlier in the frame. It is only for a living, ranged humanoid in the fight.
    if (dead_ || !isHuman || !anim || !directionObject || State != EnemyStates::Attack || isMelee()) return;
    AIHelper::Player* p = player();
    if (!p || !p->controller) return;
    Controller& c = *p->controller;
    if (glm::distance(transform().position(), p->player->transform().position()) > firingRadius()) return;
    const P::StateInfo state = anim->currentState(0);
    if (state.is("Crouch") || state.is("Left Rotate 1") || state.is("Right Rotate 1")) return;
    // The spine corrects only small errors: an Angle of 6.9 is still aimed, while 7 or -7 leaves
    // the animated pose alone.
    if (std::abs(anim->getFloat("Angle")) >= 7) return;
    // Flames are aimed at the head, other ranged attacks at the upper body.
    P::Transform* target = Attacks.front().AttackType == AttackTypes::Fire ? c.BodyObjects.Head.get()
                                                                           : c.BodyObjects.TopBody.get();
    P::Transform* spine = anim->boneTransform(P::HumanBone::Spine);
    if (!target || !spine) return;
    const P::Vec3 eyes = directionObject->position();
    const P::Vec2 angles = Helper::AngleBetween(target->position() - eyes, *directionObject);
    // The angles are measured from the eyes, so the spine turns about that same point. Yaw goes
    // first, about the world's up axis; the right axis for the pitch is read afterwards, so it
    // includes any turn the yaw gave directionObject.
    spine->rotateAround(eyes, P::kUp, -angles.y);
    spine->rotateAround(eyes, directionObject->right(), -angles.x);
}

// ---- Root motion ----------------------------------------------------------------------------------------

void EnemyController::onRootMotion() {
    if (!anim) return;
    if (RootMotionMovement) {
        // In the find pose the clip itself turns the enemy, because PlayFindAnimation has switched
        // off the agent's rotation.
        if (anim->currentState(0).is("Find")) transform().setRotation(anim->rootRotation());
        anim->setFloat("SpeedOffset", SpeedOffset);
        const float dt = time().deltaTime;
        // The clip sets the pace: 0.05 units in 0.02 seconds is 2.5 per second, and a SpeedOffset
        // of 1.2 makes it 3. A frame of zero length would divide by zero, so the last speed is
        // kept.
        if (dt > 0 && agent) agent->setSpeed(glm::length(anim->deltaPosition() / dt) * SpeedOffset);
    } else {
        // Must run before setSpeed, as it works out currentSpeed for the direction of movement.
        // SpeedOffset plays no part in this branch, so the animator gets 1.
        AIHelper::GetCurrentSpeed(*this);
        if (agent) agent->setSpeed(currentSpeed);
        anim->setFloat("SpeedOffset", 1);
    }
}

}  // namespace Halvenmark::Fennick::Scripts

// Registers both components, and PlayStepSound as an animation event, which lets a clip trigger
// the footstep at the moment the foot lands.
FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::EnemyController)
FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::MovementBehavior)
FENNICK_ANIMATION_EVENT(Halvenmark::Fennick::Scripts::EnemyController, PlayStepSound)
