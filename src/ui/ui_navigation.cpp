// The menu flow: which menu is open, its navigable buttons, the face buttons,
// the right stick and the selection frame, and scroll lists kept on the
// selected entry.

#include "ui/ui_manager.hpp"

#include "match/lobby.hpp"
#include "match/room_manager.hpp"
#include "session/game_manager.hpp"
#include "session/input_helper.hpp"

#include <algorithm>
#include <cmath>

namespace Halvenmark::Fennick::Scripts {

namespace {

// Beyond this on either axis counts as a push, and below it on both axes as rest.
constexpr float kStickThreshold = 0.3f;
constexpr float kConeDot = 0.95f;  // about 18.2 degrees either side of the push
// Multiplied by the frame time to give the share of the remaining way covered. At 60 frames a
// second that is 10 / 60, about a sixth per frame.
constexpr float kGlideRate = 10;
// Built once: axes are looked up by string each frame, and names this long would go to the heap.
const std::string kNavigationX = "Gamepad 3rd axis";
const std::string kNavigationY = "Gamepad 4th axis";

// "Active": assigned, and its own object active (not its ancestors).
template <class T>
bool active(const P::Ref<T>& element) {
    return element && element->object().activeSelf();
}
// Scene objects carry their own active flag, so they need this overload; being no template, it is
// preferred over the one above.
bool active(const P::Ref<P::SceneObject>& object) { return object && object->activeSelf(); }

P::Vec3 positionOf(const P::Button& b) { return b.transform().position(); }

// A rectangle's size on the screen (its rectangle in canvas units scaled with the canvas).
P::Vec2 screenSize(const P::RectangleTransform& rt) {
    // The absolute differences keep the size positive for a mirrored rectangle.
    const auto corners = rt.worldCorners();
    return {std::abs(corners[2].x - corners[0].x), std::abs(corners[2].y - corners[0].y)};
}

// In these menus moving the selection also presses the entry. The room list is left out because
// there a press waits for face button 1.
bool isLobbyList(const std::string& type) {
    return type == "loadout" || type == "gameModes" || type == "maps" || type == "avatars";
}

}  // namespace

// ---- Once per frame ----------------------------------------------------------------------------

void UIManager::onFrame() {
    // The menu is named before the cursor, the face buttons and the stick read it. The stick comes
    // last, so a selection it moves is glided to from the next frame on.
    pruneBlips();
    if (!lobby && gameManager) {
        if (gameManager->useMinimap) placeMinimapForCurrentCharacter();
        else if (active(CharacterUI.mapMask)) UIHelper::hide(CharacterUI.mapMask);
    }
    InputHelper::CheckGamepad(useGamepad, input());
    GetCurrentMenuType();
    if (gamepadCursor) {
        // The characters and createRoom menus have no case in SwitchMenu and keep the selection of
        // the menu before them, so they must be excluded by name. Match-room menus use fixed face
        // buttons and show no frame either.
        const bool shown = useGamepad && currentMenuType != "null" && currentMenuType != "characters" &&
                           currentMenuType != "createRoom" && !roomManager && currentButton;
        if (gamepadCursor->object().activeSelf() != shown) gamepadCursor->object().setActive(shown);
    }
    ManageButtonsInCurrentMenu();
    if (useGamepad) GamepadNavigation();
}

// ---- Which menu is open --------------------------------------------------------------------------

void UIManager::GetCurrentMenuType() {
    // The order of the tests is the priority when several panels are visible: the first match
    // names the menu. A lobby falls back to "mainMenu", the other two scenes to "null".
    if (lobby) {
        const auto& l = MultiplayerGameLobby;
        if (active(l.AvatarsMenu.MainObject)) currentMenuType = "avatars";
        else if (active(l.LoadoutMenu.MainObject)) currentMenuType = "loadout";
        else if (active(l.CharactersMenu.MainObject)) currentMenuType = "characters";
        else if (active(l.AllRoomsMenu.MainObject)) currentMenuType = "allRooms";
        else if (active(l.CreateRoomMenu.MainObject)) currentMenuType = "createRoom";
        else if (active(l.GameModesMenu.MainObject)) currentMenuType = "gameModes";
        else if (active(l.MapsMenu.MainObject)) currentMenuType = "maps";
        else currentMenuType = "mainMenu";
    } else if (roomManager) {
        const auto& r = MultiplayerGameRoom;
        if (active(r.StartMenu.MainObject)) currentMenuType = "multiplayerStart";
        else if (active(r.PauseMenu.TeamsPauseMenuMain)) currentMenuType = "multiplayerTeamsPause";
        else if (active(r.PauseMenu.NotTeamsPauseMenuMain)) currentMenuType = "multiplayerNotTeamsPause";
        else if (active(r.TimerAfterDeath.MainObject)) currentMenuType = "multiplayerTimerAfterDeath";
        else if (active(r.SpectateMenu.PlayerStats)) currentMenuType = "multiplayerSpectate";
        else if (active(r.GameOverMenu.ExitButton)) currentMenuType = "multiplayerGameOver";
        else currentMenuType = "null";
    } else if (gameManager) {
        const auto& s = SinglePlayerGame;
        if (active(s.SinglePlayerGamePause.MainObject)) currentMenuType = "singlePlayerPause";
        else if (active(s.SinglePlayerGameSettings.MainObject)) currentMenuType = "singlePlayerSettings";
        else if (active(s.SinglePlayerGameGameOver.MainObject)) currentMenuType = "singlePlayerGameOver";
        else currentMenuType = "null";
    }
    // SwitchMenu runs only when the name changes, including the first time, as `lastMenuType`
    // starts empty. A scene that sets no name leaves both strings empty, and nothing is set up.
    if (currentMenuType != lastMenuType) {
        SwitchMenu(currentMenuType);
        lastMenuType = currentMenuType;
    }
}

// ---- Navigation of a newly opened menu ------------------------------------------------------------

void UIManager::listButtons(const P::ScrollView* scrollRect) {
    // Cleared first, so a missing list or content gives an empty set of buttons. Children without
    // a placeholder or without a button are skipped.
    allButtonsInCurrentMenu.clear();
    if (!scrollRect || !scrollRect->content) return;
    for (const P::Transform* child : scrollRect->content->children())
        if (const auto* entry = child->object().getComponent<UIPlaceholder>(); entry && entry->Button)
            allButtonsInCurrentMenu.push_back(entry->Button);
}

// A type without a case below, such as "null", "characters" or a match-room menu, leaves the
// button list and the selection as they were.
void UIManager::SwitchMenu(const std::string& type) {
    // GetCurrentMenuType passes this very member, which makes the assignment harmless; it matters
    // for a caller that names a menu directly.
    currentMenuType = type;
    auto setList = [this](const std::vector<P::Button*>& buttons) {
        allButtonsInCurrentMenu.assign(buttons.begin(), buttons.end());
    };
    auto& single = SinglePlayerGame;
    auto& l = MultiplayerGameLobby;
    // A lobby list: its entries, the lobby's chosen one selected, scrolled to it once.
    auto lobbyList = [&](P::Ref<P::ScrollView>& scrollRect, bool& firstTimeMenuOpened,
                         const std::vector<P::Ref<UIPlaceholder>>* entries, int index, const char* orientation) {
        if (!scrollRect) return;
        // The buttons and the selection must both be in place before UpdateRectPos, which looks up
        // the selection's index among the buttons. Without a lobby or a chosen entry the selection
        // is cleared.
        listButtons(scrollRect.get());
        const UIPlaceholder* chosen = entries ? Lobby::entryAt(*entries, index) : nullptr;
        currentButton = chosen ? chosen->Button : P::Ref<P::Button>();
        UpdateRectPos(scrollRect.get(), firstTimeMenuOpened, orientation);
    };
    Lobby* theLobby = lobby.get();
    if (type == "singlePlayerPause") {
        auto& pause = single.SinglePlayerGamePause;
        setList(pause.GetAllButtons());
        // GamepadNavigation stores the last selection in `currentSelectedButton`, so a reopened
        // pause menu starts where it was left, and at Resume the first time. The settings and main
        // menus work the same way with their own defaults.
        currentButton = pause.currentSelectedButton ? pause.currentSelectedButton : pause.Resume;
    } else if (type == "singlePlayerSettings") {
        auto& settings = single.SinglePlayerGameSettings;
        setList(settings.GetAllOptionButtons());
        // No graphics buttons: no selection.
        currentButton = settings.currentSelectedGraphicButton ? settings.currentSelectedGraphicButton
                        : settings.graphicsButtons.empty()    ? P::Ref<P::Button>()
                                                              : settings.graphicsButtons.front().Button;
    } else if (type == "singlePlayerGameOver") {
        setList(single.SinglePlayerGameGameOver.GetAllOptionButtons());
        currentButton = single.SinglePlayerGameGameOver.Restart;
    } else if (type == "mainMenu") {
        setList(l.MainMenu.GetAllButtons());
        currentButton = l.MainMenu.currentSelectedButton ? l.MainMenu.currentSelectedButton : l.MainMenu.ChangeCharacter;
    } else if (type == "gameModes") {
        lobbyList(l.GameModesMenu.scrollRect, l.GameModesMenu.firstTimeMenuOpened,
                  theLobby ? &theLobby->AllGameModesPlaceholders : nullptr, theLobby ? theLobby->GameModeIndex : -1,
                  "horizontal");
    } else if (type == "maps") {
        lobbyList(l.MapsMenu.scrollRect, l.MapsMenu.firstTimeMenuOpened,
                  theLobby ? &theLobby->AllMapsPlaceholders : nullptr, theLobby ? theLobby->MapIndex : -1,
                  "horizontal");
    } else if (type == "loadout") {
        lobbyList(l.LoadoutMenu.scrollRect, l.LoadoutMenu.firstTimeMenuOpened,
                  theLobby ? &theLobby->AllWeaponsPlaceholders : nullptr, theLobby ? theLobby->WeaponIndex : -1,
                  "vertical");
    } else if (type == "avatars") {
        lobbyList(l.AvatarsMenu.scrollRect, l.AvatarsMenu.firstTimeMenuOpened,
                  theLobby ? &theLobby->AllAvatarsPlaceholders : nullptr, theLobby ? theLobby->AvatarIndex : -1,
                  "vertical");
    } else if (type == "allRooms") {
        ResetRoomsButtons();
    }
    // Picking the entry shows its details.
    if (isLobbyList(type)) press(currentButton.get());
    // Stops a cursor delay still pending from the previous menu, even when the new one has no
    // selection. It stops every routine of this component, so one added for another purpose would
    // also end at each menu change.
    stopAllRoutines();
    if (!currentButton) return;
    if (lobby) {
        // In the main menu the frame keeps gliding to the old target until the delay is over.
        startRoutine("setCursorTimeout", setCursorTimeout());
    } else {
        // The menu was shown this frame: lay it out before reading where its buttons are.
        P::Canvas::updateLayout(*scene());
        targetPosition = positionOf(*currentButton);
    }
}

P::Routine UIManager::setCursorTimeout() {
    co_await P::WaitSeconds{0.05f};
    // The selection is read after the wait, as it may have moved or been cleared meanwhile; the
    // frame goes to whatever is selected by then.
    if (currentButton) targetPosition = positionOf(*currentButton);
}

// The selected room is kept while its button still exists. If it is gone, the same index is taken,
// or the last entry when the list became shorter: index 4 with three rooms left becomes 2.
void UIManager::ResetRoomsButtons() {
    const P::ScrollView* rooms = MultiplayerGameLobby.AllRoomsMenu.scrollRect.get();
    if (!rooms) return;
    listButtons(rooms);
    if (allButtonsInCurrentMenu.empty()) {
        currentButton.reset();
    } else if (currentRoom) {
        currentButton = currentRoom;
    } else {
        // At least 0, because the empty list was handled above; std::clamp would otherwise get an
        // upper bound below its lower one.
        const int last = static_cast<int>(allButtonsInCurrentMenu.size()) - 1;
        roomIndex = std::clamp(roomIndex, 0, last);
        currentButton = allButtonsInCurrentMenu[static_cast<std::size_t>(roomIndex)];
    }
    // Keeps the two in step, also when the list is empty and both become null.
    currentRoom = currentButton;
}

// ---- Face buttons ------------------------------------------------------------------------------------

void UIManager::press(P::Button* button) const {
    // Null is accepted, so callers can pass optional buttons directly. `interactable` is not
    // looked at here; the main menu tests it before calling.
    if (button) button->onClick.invoke();
}

void UIManager::glide() {
    if (!gamepadCursor) return;
    P::Transform& cursor = gamepadCursor->transform();
    // Each step covers a share of what remains, so the frame starts fast and slows down near the
    // target. At 60 frames a second and 120 units away, the first step is 20 and the next about
    // 16.7. Unscaled time keeps it moving while the game's time is stopped by a pause.
    cursor.setPosition(P::lerp(cursor.position(), targetPosition, kGlideRate * time().unscaledDeltaTime));
}

void UIManager::ManageButtonsInCurrentMenu() {
    // A key-down is true only in the frame of the press, so holding a button does not repeat it.
    // Each menu below gives the four buttons its own meaning; where there is a selection to
    // confirm, button 1 presses it.
    const P::InputState& in = input();
    const bool b0 = in.getKeyDown(P::KeyCode::JoystickButton0);
    const bool b1 = in.getKeyDown(P::KeyCode::JoystickButton1);
    const bool b2 = in.getKeyDown(P::KeyCode::JoystickButton2);
    const bool b3 = in.getKeyDown(P::KeyCode::JoystickButton3);
    const std::string& type = currentMenuType;
    auto& single = SinglePlayerGame;
    auto& l = MultiplayerGameLobby;
    auto& r = MultiplayerGameRoom;

    if (type == "singlePlayerPause") {
        if (b1) press(currentButton.get());
        if (b2) press(single.SinglePlayerGamePause.Resume.get());
        glide();
    } else if (type == "singlePlayerSettings") {
        if (b1) press(currentButton.get());
        if (b2) press(single.SinglePlayerGameSettings.Back.get());
        glide();
    } else if (type == "singlePlayerGameOver") {
        if (b1) press(currentButton.get());
        glide();
    } else if (type == "mainMenu") {
        if (b1 && currentButton && currentButton->interactable) press(currentButton.get());
        glide();
    } else if (type == "gameModes") {
        if (b0) press(l.GameModesMenu.MapsButton.get());
        // No glide call here: ScrollRectFitPosition glides by itself, after it has corrected the
        // target for the scrolling.
        ScrollRectFitPosition(l.GameModesMenu.scrollRect.get(), l.GameModesMenu.firstTimeMenuOpened);
    } else if (type == "maps") {
        if (b0) press(l.MapsMenu.GameModesButton.get());
        ScrollRectFitPosition(l.MapsMenu.scrollRect.get(), l.MapsMenu.firstTimeMenuOpened);
    } else if (type == "loadout") {
        // The selected weapon was already pressed when the selection reached it, so button 1 is
        // free for equipping.
        if (b1) press(l.LoadoutMenu.EquipButton.get());
        ScrollRectFitPosition(l.LoadoutMenu.scrollRect.get(), l.LoadoutMenu.firstTimeMenuOpened);
    } else if (type == "avatars") {
        ScrollRectFitPosition(l.AvatarsMenu.scrollRect.get(), l.AvatarsMenu.firstTimeMenuOpened);
    } else if (type == "allRooms") {
        // Always scrolled to the selection: a fresh flag each frame.
        bool scrolled = false;
        ScrollRectFitPosition(l.AllRoomsMenu.scrollRect.get(), scrolled);
        if (b0 && active(l.AllRoomsMenu.JoinButton)) press(l.AllRoomsMenu.JoinButton.get());
        if (b1) press(currentButton.get());
        const P::ScrollView* rooms = l.AllRoomsMenu.scrollRect.get();
        if (rooms && rooms->content) {
            const int count = static_cast<int>(rooms->content->children().size());
            // A changed number of entries is the sign that the room list was refilled; the buttons
            // and the selection are then rebuilt from the new children.
            if (count != roomsCount) {
                roomsCount = count;
                ResetRoomsButtons();
            }
        }
    } else if (type == "createRoom") {
        if (b1) press(l.CreateRoomMenu.CreateButton.get());
    } else if (type == "multiplayerSpectate") {
        if (b0) press(r.SpectateMenu.ExitButton.get());
        if (b1) press(r.SpectateMenu.ChangeCameraButton.get());
        if (b3) press(r.SpectateMenu.MatchStatsButton.get());
    } else if (type == "multiplayerGameOver") {
        if (b0) press(r.GameOverMenu.ExitButton.get());
        if (b1) press(r.GameOverMenu.PlayAgainButton.get());
        if (b3) press(r.GameOverMenu.MatchStatsButton.get());
    } else if (type == "multiplayerTeamsPause" || type == "multiplayerNotTeamsPause") {
        if (b0) press(r.PauseMenu.ExitButton.get());
        if (b2) {
            // The pause panel can be up with one of three ways back showing; button 2 presses the
            // first active one in this order and does nothing when none is.
            if (active(r.PauseMenu.ResumeButton)) press(r.PauseMenu.ResumeButton.get());
            else if (active(r.GameOverMenu.BackButton)) press(r.GameOverMenu.BackButton.get());
            else if (active(r.SpectateMenu.BackButton)) press(r.SpectateMenu.BackButton.get());
        }
    } else if (type == "multiplayerTimerAfterDeath") {
        if (b1) press(r.TimerAfterDeath.LaunchButton.get());
    } else if (type == "multiplayerStart") {
        if (b0) press(r.StartMenu.ExitButton.get());
    }
}

// ---- The stick -------------------------------------------------------------------------------------

void UIManager::GamepadNavigation() {
    const P::InputState& in = input();
    const float x = in.getAxisRaw(kNavigationX);
    // Up reads +1 on this engine's axes, so the stick's screen direction is (x, y).
    const float y = in.getAxisRaw(kNavigationY);
    // One push gives one move: the flag drops at the push and returns only at rest, so holding the
    // stick does not run through the buttons.
    if (canSwitchButton) {
        if (currentMenuType != "characters") {
            if (std::abs(x) > kStickThreshold || std::abs(y) > kStickThreshold) {
                // Dropped even if no button lies that way, so a push into empty space also has to
                // be released first.
                canSwitchButton = false;
                // Only the direction counts from here on: a push of (0.4, 0) and one of (1, 0)
                // select the same button.
                const P::Vec2 pushed = P::normalizeSafe(P::Vec2(x, y));
                // Nothing selected: nothing to move from.
                const P::Button* from = currentButton.get();
                P::Button* best = nullptr;
                int bestIndex = -1;
                float bestDistance = 0;
                if (from) {
                    const P::Vec3 origin = positionOf(*from);
                    for (std::size_t i = 0; i < allButtonsInCurrentMenu.size(); ++i) {
                        P::Button* b = allButtonsInCurrentMenu[i].get();
                        // Skips buttons that no longer exist, and the selected one itself.
                        if (!b || b == from) continue;
                        const P::Vec3 v = P::normalizeSafe(positionOf(*b) - origin);
                        // Keeps buttons inside a narrow cone around the push. From (100, 100) with
                        // a push to the right, a button at (200, 120) gives 0.98 and qualifies;
                        // one at (200, 150) gives 0.89 and does not.
                        if (glm::dot(P::Vec2(v.x, v.y), pushed) <= kConeDot) continue;
                        const float distance = glm::distance(P::Vec2(positionOf(*b)), P::Vec2(origin));
                        // The nearest in the cone wins; at equal distance it is the one earlier in
                        // the list.
                        if (!best || distance < bestDistance) {
                            best = b;
                            bestIndex = static_cast<int>(i);
                            bestDistance = distance;
                        }
                    }
                }
                if (best) {
                    currentButton = best;
                    if (currentMenuType == "allRooms") {
                        // ResetRoomsButtons relies on both: the button to keep the selection, and
                        // the index to find a neighbour once that room is gone.
                        currentRoom = best;
                        roomIndex = bestIndex;
                    }
                    if (gamepadCursor) {
                        targetPosition = positionOf(*best);
                        // In a lobby list the press shows the new entry's details at once. The
                        // other menus only remember the selection, for SwitchMenu to restore.
                        if (isLobbyList(currentMenuType)) press(best);
                        else if (currentMenuType == "mainMenu") MultiplayerGameLobby.MainMenu.currentSelectedButton = best;
                        else if (currentMenuType == "singlePlayerPause")
                            SinglePlayerGame.SinglePlayerGamePause.currentSelectedButton = best;
                        else if (currentMenuType == "singlePlayerSettings")
                            SinglePlayerGame.SinglePlayerGameSettings.currentSelectedGraphicButton = best;
                    }
                }
            }
        } else if (x > kStickThreshold) {
            // The characters menu has no selection to move: a push right or left presses its Up or
            // Down button, again once per push.
            canSwitchButton = false;
            press(MultiplayerGameLobby.CharactersMenu.UpButton.get());
        } else if (x < -kStickThreshold) {
            canSwitchButton = false;
            press(MultiplayerGameLobby.CharactersMenu.DownButton.get());
        }
    }
    // Both axes must be at rest, so rolling the stick from one direction to another without
    // letting go does not make a second move.
    if (std::abs(x) < kStickThreshold && std::abs(y) < kStickThreshold) canSwitchButton = true;
}

// ---- Scroll lists --------------------------------------------------------------------------------------

void UIManager::ScrollRectFitPosition(P::ScrollView* scrollRect, bool& firstTimeMenuOpened) {
    // Without a gamepad the list is left alone, so that it does not pull against scrolling by
    // touch or mouse.
    if (!useGamepad || !scrollRect) return;
    const bool horizontal = scrollRect->horizontal;
    // The first call jumps straight to the selection. Later ones nudge the list a little each
    // frame, and only while the selection sticks out of the view.
    if (!firstTimeMenuOpened) {
        UpdateRectPos(scrollRect, firstTimeMenuOpened, horizontal ? "horizontal" : "vertical");
        return;
    }
    P::RectangleTransform* viewport = scrollRect->viewRect();
    const auto* selection = currentButton ? dynamic_cast<const P::RectangleTransform*>(&currentButton->transform())
                                          : nullptr;
    if (!viewport || !selection) return;
    const P::Vec3 at = selection->position();
    // The arithmetic below takes this point as the viewport's upper left corner: the view runs
    // right from `view.x` and down from `view.y`. A viewport with another pivot would shift both
    // the halves and the edges.
    const P::Vec3 view = viewport->position();
    const P::Vec2 size = screenSize(*selection);
    const P::Vec2 viewSize = screenSize(*viewport);
    const P::Canvas* canvas = viewport->canvas();
    const P::Camera* eventCamera = canvas ? canvas->eventCamera() : nullptr;
    P::Vec3 target = at;
    if (horizontal) {
        // The side is the half of the view the selection lies in, and the probe is the selection's
        // outer edge there. With a view from 100 to 700 and a button 100 wide at 680, the side is
        // 1 and the probe is at 730, outside, so the list scrolls on.
        const float side = at.x < view.x + viewSize.x / 2 ? -1.0f : at.x > view.x + viewSize.x / 2 ? 1.0f : 0.0f;
        const P::Vec2 probe(at.x + size.x / 2 * side, at.y);
        if (!viewport->contains(probe, eventCamera)) {
            scrollRect->horizontalNormalizedPosition =
                P::clamp01(scrollRect->horizontalNormalizedPosition + (side > 0 ? 0.05f : -0.05f));
            // While the list moves, the frame waits a quarter of the button's width inside the
            // view's edge (675 in that example) instead of following the button out of sight.
            target.x = side < 0 ? view.x + 0.25f * size.x : view.x + viewSize.x - 0.25f * size.x;
        }
    } else {
        // The same for a vertical list, where y grows upwards. The upper half scrolls towards 1,
        // the top of the list, in keeping with UpdateRectPos.
        const float side = at.y < view.y - viewSize.y / 2 ? -1.0f : at.y > view.y - viewSize.y / 2 ? 1.0f : 0.0f;
        const P::Vec2 probe(at.x, at.y + size.y / 2 * side);
        if (!viewport->contains(probe, eventCamera)) {
            const float step = currentMenuType == "allRooms" ? 0.05f : 0.1f;
            scrollRect->verticalNormalizedPosition =
                P::clamp01(scrollRect->verticalNormalizedPosition + (side > 0 ? step : -step));
            target.y = side > 0 ? view.y - 0.25f * size.y : view.y - viewSize.y + 0.25f * size.y;
        }
    }
    // Written every frame, because the button's position changes while its list scrolls.
    targetPosition = target;
    glide();
}

void UIManager::UpdateRectPos(P::ScrollView* scrollRect, bool& firstTimeMenuOpened, const std::string& type) {
    if (firstTimeMenuOpened || !scrollRect || !scrollRect->content) return;
    const int n = static_cast<int>(scrollRect->content->children().size());
    // An empty list has nothing to scroll to yet.
    if (n == 0) return;
    // The entries may have just been added or shown; the scroll position should apply to their
    // final layout.
    P::Canvas::updateLayout(*scene());
    const auto found = std::find(allButtonsInCurrentMenu.begin(), allButtonsInCurrentMenu.end(), currentButton);
    const int i = currentButton && found != allButtonsInCurrentMenu.end()
                      ? static_cast<int>(found - allButtonsInCurrentMenu.begin())
                      : -1;
    // With the third of four entries selected, `i` is 2 and the fraction 0.75, which is 0.75
    // across or 1 - 0.75 = 0.25 in a vertical list. A selection that is not found gives -1 and so
    // 0, the start of the list: left, or top.
    const float fraction = static_cast<float>(i + 1) / static_cast<float>(n);
    if (type == "horizontal") scrollRect->horizontalNormalizedPosition = fraction;
    else scrollRect->verticalNormalizedPosition = 1 - fraction;
    // Set only after the list was really scrolled; from then on this method returns at once for
    // the same flag.
    firstTimeMenuOpened = true;
}

}  // namespace Halvenmark::Fennick::Scripts
