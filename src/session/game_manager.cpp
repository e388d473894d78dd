/*
 * Runs a single-player session: it builds the interface, spawns the characters and enemies, and
 * handles pause, menus, quality and switching between characters. onCreate prepares the interface
 * and the flight camera and starts the enemy spawner, onStart fills the character lists, and
 * onFrame then reads the current character's input. The controller, inventory and camera lists run
 * in parallel and share the index CurrentCharacter. A switch moves that index at once, but the new
 * character takes control when the FlyCamera routine has finished; switchingCamera blocks another
 * switch until then.
 */
#include "session/game_manager.hpp"
#include "platform/registration.hpp"

#include "ai/enemy_controller.hpp"
#include "ai/movement_behavior.hpp"
#include "camera/camera_controller.hpp"
#include "platform/animation_scene/animation_controller.hpp"
#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "session/character_helper.hpp"
#include "session/spawn_zone.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {


namespace {
constexpr const char* kNoCharacter = "Game Manager hasn't any character.";
constexpr const char* kQualityKey = "GraphicIndex";

// Null when the character has no camera or the camera has no listener, so callers test the result.
P::AudioListener* listenerOf(const Controller& c) {
    return c.thisCamera ? c.thisCamera->getComponent<P::AudioListener>() : nullptr;
}
}  // namespace

bool GameManager::touchMode() const { return Helper::IsTouchMode(runtime().app(), projectSettings.get()); }

Controller* GameManager::active() const {
    // The range test covers an empty list as well, so callers can ask before any character exists
    // and get null.
    if (CurrentCharacter < 0 || CurrentCharacter >= static_cast<int>(controllers.size())) return nullptr;
    return controllers[static_cast<std::size_t>(CurrentCharacter)].get();
}

// ---- Creation ---------------------------------------------------------------------------

void GameManager::onCreate() {
    if (UIManager) {
        CurrentUIManager = scene()->instantiate(*UIManager);
    } else {
        log().error("UI Manager was not be loaded.", this);
    }

    if (CurrentUIManager) {
        CurrentUIManager->HideAllMultiplayerRoomUI();
        CurrentUIManager->HideAllSinglePlayerMenus();
        CurrentUIManager->CharacterUI.Inventory.ActivateAll();
        CurrentUIManager->CharacterUI.DisableAll();
        CurrentUIManager->CharacterUI.ActivateAll();
    }

    // onFrame does nothing until this is set.
    gameStarted = true;

    // Made once here and kept inactive; SwitchCharacter activates it without testing that it
    // exists.
    cameraForSwitching = Helper::NewCamera("Camera for switching", &transform(), "GameManager");
    if (defaultCamera) defaultCamera->object().setActive(false);
    cameraForSwitching->object().setActive(false);

    if (projectSettings)
        for (const std::string& problem : runtime().app().setQualityLevels(projectSettings->qualityLevels))
            log().warning(projectSettings->path() + ": qualityLevels/" + problem, this);
    P::SettingsStore& store = runtime().settings();
    // The project's levels are installed above first, so the stored index is applied to the final
    // list.
    if (store.hasKey(kQualityKey)) SetQuality(store.getInt(kQualityKey), false);
    // Read back from the application, which also covers the case where no level was stored.
    CurrentQuality = runtime().app().qualityLevel();

    if (EnemiesSpawnZones.empty())
        log().warning("(Game Manager) There are not any spawn zone for enemies in the scene.", this);

    startRoutine("SpawnEnemies", SpawnEnemies());

    // What remains is button wiring, so quality and the enemy spawner work without an interface.
    if (!CurrentUIManager) return;
    auto& menus = CurrentUIManager->SinglePlayerGame;
    // The listeners hold the game manager weakly: a button that outlives it does nothing.
    const P::Ref<GameManager> self(this);
    auto wire = [&self](const P::Ref<P::Button>& button, std::function<void(GameManager&)> action) {
        if (button)
            button->onClick.addListener([self, action = std::move(action)] {
                if (self) action(*self);
            });
    };
    wire(menus.SinglePlayerGameGameOver.Exit, [](GameManager& gm) { gm.ExitGame(); });
    wire(menus.SinglePlayerGameGameOver.Restart, [](GameManager& gm) { gm.RestartScene(); });
    // Pause is a toggle, so the call that opened the menu also closes it.
    wire(menus.SinglePlayerGamePause.Resume, [](GameManager& gm) { gm.Pause(true); });
    wire(menus.SinglePlayerGamePause.Exit, [](GameManager& gm) { gm.ExitGame(); });
    wire(menus.SinglePlayerGamePause.Options, [](GameManager& gm) { gm.OptionsMenu(); });
    // OptionsMenu is a toggle too: pressed while the options show, it leads back to the pause
    // menu.
    wire(menus.SinglePlayerGameSettings.Back, [](GameManager& gm) { gm.OptionsMenu(); });

    for (auto& entry : menus.SinglePlayerGameSettings.graphicsButtons) {
        if (!entry.Button) continue;
        // Copied so that the listener holds the number itself and not a reference to the menu
        // entry.
        const int quality = entry.QualityIndex;
        wire(entry.Button, [quality](GameManager& gm) { gm.SetQuality(quality, true); });
        // Records the look the button starts with, a colour or a sprite by its transition kind;
        // other kinds record nothing.
        if (entry.Button->transition == P::SelectableTransition::ColorTint) {
            entry.normColor = entry.Button->colors.normalColor;
        } else if (entry.Button->transition == P::SelectableTransition::SpriteSwap) {
            if (P::SpriteImage* img = entry.Button->image()) entry.normSprite = img->sprite;
        }
    }
}

// ---- Start -------------------------------------------------------------------------------

bool GameManager::checkFields(const GameManager& g, P::LoadContext& ctx, const std::string& place) {
    for (std::size_t i = 0; i < g.Characters.size(); ++i) {
        // References to objects of the same file resolve later; those are checked at start.
        const P::SceneObject* prefab = g.Characters[i].characterPrefab.get();
        // An empty reference passes here; onStart skips it if it is still empty and tests each
        // copy for a Controller again.
        if (prefab && !prefab->getComponent<Controller>())
            return ctx.fail(P::appendPlace(P::appendPlace(P::appendPlace(place, "Characters"), i), "characterPrefab"),
                            "the character template \"" + prefab->name() + "\" has no Controller");
    }
    return true;
}

void GameManager::onStart() {
    if (Characters.empty()) log().error(kNoCharacter, this);

    bool anySpawned = false;
    for (std::size_t i = 0; i < Characters.size(); ++i) {
        const Helper::CharacterInGameManager& entry = Characters[i];
        if (!entry.characterPrefab) continue;
        // Set for a template, not for a working character: a copy without a Controller logs its
        // own error and does not add the one about having no character.
        anySpawned = true;

        P::Vec3 position(0);
        P::Quat rotation = P::identityQuat();
        // Without a zone the character appears at the world origin, unrotated.
        if (entry.spawnZone) {
            position = CharacterHelper::SpawnPosition(*entry.spawnZone);
            rotation = P::fromEuler(0, entry.spawnZone->spawnDirection, 0);
        }
        P::SceneObject* copy = scene()->instantiate(*entry.characterPrefab, position, rotation);
        auto* controller = copy->getComponent<Controller>();
        if (!controller) {
            log().error("(Game Manager) The character template \"" + copy->name() + "\" has no Controller.", this);
            continue;
        }
        controller->setEnabled(true);
        if (controller->WeaponManager) controller->WeaponManager->setEnabled(true);
        // The three lists grow together so that one index fits them all. Skipped entries leave no
        // gap: with three authored characters and the middle one empty, index 1 is the third.
        controllers.push_back(controller);
        inventoryManager.push_back(controller->WeaponManager);
        cameraController.push_back(controller->CameraController);

        startRoutine("rotationTimeout", rotationTimeout());

        controller->ActiveCharacter = i == 0;
        if (touchMode() && controller->UIManager && controller->UIManager->UIButtonsMainObject)
            UIHelper::show(controller->UIManager->UIButtonsMainObject);
        if (P::AudioListener* listener = listenerOf(*controller)) listener->setEnabled(i == 0);
    }
    if (!anySpawned) log().error(kNoCharacter, this);
    // Every character wires the shared touch buttons at its creation, so the
    // last one created would own them: the current one takes them back once
    // all exist (which also shows the switch button when there are several).
    if (touchMode() && !controllers.empty() && controllers.front())
        UIHelper::SetMobileButtons(controllers.front().get(), this);

    // The hidden flag doubles as a done mark: an example that is already hidden is left as it is.
    if (mapExample && !mapExample->object().hideInHierarchy()) {
        mapExample->object().setHideInHierarchy(true);
        mapExample->object().setActive(false);
    }
    CurrentCharacter = 0;
}

// ---- Once per frame --------------------------------------------------------------------

void GameManager::onFrame() {
    if (!gameStarted || Characters.empty() || controllers.empty() || inventoryManager.empty()) return;
    Controller* character = active();
    if (!character) return;
    // onStart stores the inventory manager untested, so an entry can be null; such a character
    // gets neither switching nor pause here.
    if (CurrentCharacter >= static_cast<int>(inventoryManager.size()) ||
        !inventoryManager[static_cast<std::size_t>(CurrentCharacter)])
        return;
    if (!character->projectSettings) return;

    if (character->actionPressed(ActionSlots::SwitchCharacter)) SwitchCharacter();

    // SwitchCharacter may just have moved CurrentCharacter, so the checks below must look at the
    // new one. It moves only to an existing controller, so the result is not null.
    character = active();
    if (character->PlayerHealth <= 0) {
        // Without a game-over panel there is no restart button to press, so the scene restarts by
        // itself after a second.
        if (!CurrentUIManager || !CurrentUIManager->SinglePlayerGame.SinglePlayerGameGameOver.MainObject) {
            // The return below also keeps a dead character from opening the pause menu.
            startRoutine("FastRestart", FastRestart());
        } else if (!UIHelper::isShown(CurrentUIManager->SinglePlayerGame.SinglePlayerGameGameOver.MainObject)) {
            SwitchMenu("gameOver");
        }
        return;
    }

    if (character->actionPressed(ActionSlots::Pause)) {
        const auto& inventoryPanel = character->UIManager ? character->UIManager->CharacterUI.Inventory.MainObject
                                                          : P::Ref<P::SceneObject>();
        // While the inventory panel is open the pause button is ignored.
        if (inventoryPanel && inventoryPanel->activeInHierarchy()) return;
        Pause(true);
    }
}

// ---- Pause and menus ---------------------------------------------------------------------

void GameManager::Pause(bool showUI) {
    // The flag flips first and everything below reads the new state: from false, the call pauses
    // audio and sets the time scale to 0; the next call undoes both.
    isPause = !isPause;
    SwitchMenu("null");
    // Left set, it would make the next OptionsMenu call go to the pause menu instead of opening
    // the options.
    if (!isPause) isOptions = false;

    Controller* character = active();
    InventoryManager* inventory = CurrentCharacter < static_cast<int>(inventoryManager.size())
                                      ? inventoryManager[static_cast<std::size_t>(CurrentCharacter)].get()
                                      : nullptr;
    if (character && character->CameraController) character->CameraController->canUseCursorInPause = true;

    if (isPause) {
        runtime().app().audioPaused = true;
        if (character) {
            character->isPause = true;
            UIHelper::ManageUIButtons(character, inventory, CurrentUIManager.get(), false);
        }
    } else {
        runtime().app().audioPaused = false;
        // Time and audio resume in this call, but the character's own pause flag stays set until
        // the routine has waited 0.1 s.
        startRoutine("ControllerPauseDelay", ControllerPauseDelay());
    }

    SwitchMenu(isPause && showUI ? "pause" : "null");
    // Resuming sets the scale to 1 whatever it was before the pause.
    runtime().time().timeScale = isPause ? 0.0f : 1.0f;
}

P::Routine GameManager::ControllerPauseDelay() {
    co_await P::WaitSeconds{0.1f};
    // Looked up after the wait, so a character that has gone in the meantime is not touched.
    if (Controller* character = active()) {
        character->isPause = false;
        InventoryManager* inventory = CurrentCharacter < static_cast<int>(inventoryManager.size())
                                          ? inventoryManager[static_cast<std::size_t>(CurrentCharacter)].get()
                                          : nullptr;
        UIHelper::ManageUIButtons(character, inventory, CurrentUIManager.get(), false);
    }
}

void GameManager::SwitchMenu(const std::string& type) {
    if (!CurrentUIManager) return;
    // Hiding all menus first keeps at most one open. A name not matched below, such as "null",
    // therefore just closes them.
    CurrentUIManager->HideAllSinglePlayerMenus();
    auto& menus = CurrentUIManager->SinglePlayerGame;
    if (type == "pause") menus.SinglePlayerGamePause.ActivateAll();
    else if (type == "options") menus.SinglePlayerGameSettings.ActivateAll();
    else if (type == "gameOver") menus.SinglePlayerGameGameOver.ActivateAll();
}

void GameManager::OptionsMenu() {
    isOptions = !isOptions;
    // Refreshed before either menu opens, so the buttons match the current level even if it was
    // set without a reset.
    if (CurrentUIManager) CurrentUIManager->ResetGraphicsButtons(CurrentQuality);
    SwitchMenu(isOptions ? "options" : "pause");
}

void GameManager::SetQuality(int index, bool resetButtons) {
    runtime().app().setQualityLevel(index);
    // Stored at once, so onCreate finds the choice the next time it runs.
    runtime().settings().setInt(kQualityKey, index);
    CurrentQuality = index;
    if (resetButtons && CurrentUIManager) CurrentUIManager->ResetGraphicsButtons(index);
}

void GameManager::RestartScene() {
    P::Scene* s = scene();
    // A scene with a negative build index cannot be loaded by number and is reloaded as the active
    // one.
    if (s->buildIndex() >= 0) runtime().app().loadScene(s->buildIndex());
    else runtime().app().reloadActiveScene();
}

void GameManager::ExitGame() { runtime().app().quit(); }

P::Routine GameManager::FastRestart() {
    co_await P::WaitSeconds{1.0f};
    RestartScene();
}

P::Routine GameManager::rotationTimeout() {
    co_await P::WaitSeconds{0.1f};
    // Tested after the wait, since the character or its zone may have gone by then.
    if (Characters.empty() || !Characters[0].spawnZone || controllers.empty() || !controllers[0]) co_return;
    float yaw = Characters[0].spawnZone->spawnDirection;
    controllers[0]->transform().setRotation(P::fromEuler(0, yaw, 0));
    // The camera keeps its own yaw, so it must get the same value as the body: a zone direction of
    // 90 gives a body yaw of 90 and (90, 0) here.
    if (controllers[0]->CameraController) controllers[0]->CameraController->_mouseAbsolute = P::Vec2(yaw, 0);
}

// ---- Enemy spawner -------------------------------------------------------------------------

P::Routine GameManager::SpawnEnemies() {
    while (true) {
        for (std::size_t i = 0; i < Enemies.size(); ++i) {
            Helper::EnemyInGameManager& entry = Enemies[i];
            // The timer also runs while the entry is full. With a timeout of 5 and 20 s spent
            // full, a freed place is refilled on the next pass.
            entry.currentTime += time().deltaTime;
            if (entry.currentSpawnCount >= entry.count || EnemiesSpawnZones.empty() || !entry.enemyPrefab ||
                entry.currentTime < entry.spawnTimeout)
                continue;
            // Reset before the zone is looked up, so an entry whose zone is missing waits a full
            // timeout before it tries again.
            entry.currentTime = 0;
            // Method 0 draws a random zone from the shared list and other methods use the entry's
            // own. The test above needs the shared list to be non-empty in both cases.
            SpawnZone* zone = entry.currentSpawnMethodIndex == 0
                                  ? EnemiesSpawnZones[static_cast<std::size_t>(
                                                          random().range(0, static_cast<int>(EnemiesSpawnZones.size())))]
                                        .get()
                                  : entry.spawnZone.get();
            if (!zone) continue;
            P::Vec3 position = CharacterHelper::SpawnPosition(*zone);
            EnemyController* enemy =
                scene()->instantiate(*entry.enemyPrefab, position, P::fromEuler(0, zone->spawnDirection, 0));
            // The entry's position in Enemies, which is the index RemoveEnemyFromScene takes.
            enemy->indexInGameManager = static_cast<int>(i);
            entry.currentSpawnCount += 1;
            // Without a behaviour on the entry the enemy keeps the one from its template.
            if (entry.movementBehavior) enemy->Behaviour = entry.movementBehavior;
        }
        // One pass over the entries per frame, so an entry adds at most one enemy a frame.
        co_await P::NextFrame{};
    }
}

void GameManager::RemoveEnemyFromScene(int index) {
    if (index < 0 || index >= static_cast<int>(Enemies.size())) return;
    Helper::EnemyInGameManager& entry = Enemies[static_cast<std::size_t>(index)];
    // For other entries the count is a running total: with a count of 5 they stop for good after
    // five enemies, however many are removed.
    if (entry.spawnConstantly) entry.currentSpawnCount -= 1;
}

// ---- Switching characters ---------------------------------------------------------------------

void GameManager::SwitchCharacter() {
    // A flight in progress reads LastCharacter, CurrentCharacter and the step flags, so a second
    // switch must not change them.
    if (switchingCamera || controllers.size() < 2) return;
    // The next of the spawned characters (their list may be shorter than the authored one).
    int next = CurrentCharacter + 1;
    // Wraps round: with three characters the order is 0, 1, 2, 0.
    if (next > static_cast<int>(controllers.size()) - 1) next = 0;
    if (next == CurrentCharacter) return;
    Controller* outgoing = active();
    // Both ends are checked before anything changes, so a refused switch leaves the current
    // character in control.
    if (!outgoing || !controllers[static_cast<std::size_t>(next)]) return;

    switchingCamera = true;
    // The incoming character is activated at the end of FlyCamera, so neither of the two is active
    // during the flight.
    outgoing->ActiveCharacter = false;
    if (touchMode() && outgoing->UIManager && outgoing->UIManager->UIButtonsMainObject)
        UIHelper::hide(outgoing->UIManager->UIButtonsMainObject);
    if (outgoing->anim) {
        // The outgoing character stays in the scene, so its attack and movement parameters are
        // cleared to keep it from animating on.
        outgoing->anim->setBool("Attack", false);
        outgoing->anim->setBool("Move", false);
        outgoing->anim->setFloat("Horizontal", 0);
        outgoing->anim->setFloat("Vertical", 0);
    }
    if (P::AudioListener* listener = listenerOf(*outgoing)) listener->setEnabled(false);
    if (InventoryManager* inv = outgoing->WeaponManager.get())
        if (inv->WeaponController && inv->WeaponController->isAimEnabled) inv->WeaponController->Aim(true, false, false);

    cameraForSwitching->object().setActive(true);
    // The flight starts from the outgoing camera's exact place and angle, so the view does not
    // jump.
    if (outgoing->thisCamera)
        cameraForSwitching->transform().setPositionAndRotation(outgoing->thisCamera->transform().position(),
                                                               outgoing->thisCamera->transform().rotation());

    // The old index must be saved before it is overwritten; flightStep reads the pair as its start
    // and its goal.
    LastCharacter = CurrentCharacter;
    CurrentCharacter = next;
    startRoutine("FlyCamera", FlyCamera());
}

// Moves the flight on by one frame and returns true when it is over. Distant characters get a high
// route that climbs above the start, crosses to above the goal and comes down; others go straight
// to finalLeg.
bool GameManager::flightStep(FlightEnd& end) {
    Controller* from = controllers[static_cast<std::size_t>(LastCharacter)].get();
    Controller* to = controllers[static_cast<std::size_t>(CurrentCharacter)].get();
    // A missing end finishes the flight, so FlyCamera goes on to clear the switching flags instead
    // of waiting forever.
    if (!from || !to || !to->thisCamera || !cameraForSwitching) return true;
    P::Transform& cam = cameraForSwitching->transform();
    P::Transform& target = to->thisCamera->transform();
    const float dt = time().deltaTime;
    end.flying += dt;
    // A time limit for the whole flight, since a moving goal might otherwise not be reached.
    if (end.flying >= kLongestFlight) return true;
    const P::Vec3 fromPos = from->transform().position();
    const P::Vec3 toPos = to->transform().position();
    const float d = glm::distance(fromPos, toPos);
    // A third of the distance above the goal: for characters 30 units apart, 10 units up.
    const float H = (toPos + P::kUp * (d / 3)).y;
    const float fromCamY = from->thisCamera ? from->thisCamera->transform().position().y : fromPos.y;
    // The high route needs more than 25 units between the characters and both cameras below its
    // height; a camera already above H would have to descend to join it.
    const bool high = d > 25 && fromCamY < H && target.position().y < H;

    if (!high) return finalLeg(cam, target, dt * 2.5f, end);

    const auto& crosshair = to->UIManager ? to->UIManager->CharacterUI.crosshairMainObject
                                          : P::Ref<P::RectangleTransform>();
    // The stages are latched in member flags. A stage that finishes falls through to the next in
    // the same frame.
    if (!cameraFlyingStep1) {
        P::Vec3 a = fromPos + P::kUp * (d / 3);
        cam.setPosition(Helper::MoveObjInNewPosition(cam.position(), a, dt * 5));
        P::Vec3 fromEuler = from->thisCamera ? from->thisCamera->transform().eulerAngles() : P::Vec3(0);
        // Covers half of the remaining turn each frame, toward looking straight down with the
        // outgoing camera's heading.
        cam.setRotation(P::slerp(cam.rotation(), P::fromEuler(90, fromEuler.y, fromEuler.z), 0.5f));
        UIHelper::hide(crosshair);
        if (to->UIManager) UIHelper::hide(to->UIManager->CharacterUI.PickupImage);
        cameraFlyingStep1 = Helper::ReachedPositionAndRotation(cam.position(), a);
        if (!cameraFlyingStep1) return false;
    }
    if (!cameraFlyingStep2) {
        // The same height above the goal as the first point has above the start; both are
        // recomputed each frame, so they follow moving characters.
        P::Vec3 b = toPos + P::kUp * (d / 3);
        cam.setPosition(Helper::MoveObjInNewPosition(cam.position(), b, dt * 3));
        cameraFlyingStep2 = Helper::ReachedPositionAndRotation(cam.position(), b);
        if (!cameraFlyingStep2) return false;
    }
    // The climb hid the crosshair; it comes back for the way down unless the new character is in
    // third person.
    if (to->TypeOfCamera != CharacterHelper::CameraType::ThirdPerson) UIHelper::show(crosshair);
    // The first-person view turns twice as fast as the others.
    const float turn = to->TypeOfCamera == CharacterHelper::CameraType::FirstPerson ? dt * 5 : dt * 2.5f;
    return finalLeg(cam, target, turn, end);
}

// Brings the camera onto the goal's camera and returns true once it has arrived and its rotation
// has settled. Both routes end here, and `end` carries the arrival state from frame to frame.
bool GameManager::finalLeg(P::Transform& cam, const P::Transform& target, float turnFactor, FlightEnd& end) {
    const float dt = time().deltaTime;
    cam.setPosition(Helper::MoveObjInNewPosition(cam.position(), target.position(), dt * 5));
    // Near the goal the camera turns toward the rotation stored on arrival, so a goal that keeps
    // turning cannot prolong the flight.
    cam.setRotation(P::slerp(cam.rotation(), end.atPosition ? end.rotationAtArrival : target.rotation(), turnFactor));
    if (Helper::ReachedPositionAndRotation(cam.position(), target.position(), cam.eulerAngles(), target.eulerAngles()))
        return true;
    const P::Vec3 offset = glm::abs(cam.position() - target.position());
    // Arrival is tested per axis: offsets of 0.19 on all three count, while 0.25 on one does not.
    // It is latched, so later movement of the goal does not undo it.
    if (!end.atPosition && offset.x < 0.2f && offset.y < 0.2f && offset.z < 0.2f) {
        end.atPosition = true;
        end.rotationAtArrival = target.rotation();
    }
    if (!end.atPosition) return false;
    end.settling += dt;
    // Ends on a close enough angle or when the settling time runs out, whichever comes first.
    return P::angleBetween(cam.rotation(), end.rotationAtArrival) < 0.2f || end.settling >= kFlightSettleTime;
}

P::Routine GameManager::FlyCamera() {
    // Local to the routine, so each flight starts with fresh timers; the stage flags are members
    // and must be cleared below.
    FlightEnd end;
    while (!flightStep(end)) co_await P::NextFrame{};

    Controller* to = active();
    if (to) {
        to->ActiveCharacter = true;
        if (touchMode() && to->UIManager && to->UIManager->UIButtonsMainObject)
            UIHelper::show(to->UIManager->UIButtonsMainObject);
        // The touch buttons are shared by all characters, so they are wired again to the one now
        // in control.
        if (touchMode()) UIHelper::SetMobileButtons(to, this);
        if (to->thisCamera)
            if (auto* camera = to->thisCamera->getComponent<P::Camera>()) camera->setEnabled(true);
    }
    // This reopens SwitchCharacter. Stage flags left set would make the next high flight skip its
    // climb and crossing.
    cameraFlyingStep1 = cameraFlyingStep2 = switchingCamera = false;
    if (to)
        if (P::AudioListener* listener = listenerOf(*to)) listener->setEnabled(true);
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::GameManager)
