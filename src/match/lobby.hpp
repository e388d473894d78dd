#pragma once
// Marks a scene as a multiplayer lobby. Matches are not run here: nothing
// fills the lobby's lists; a lobby layer built on top would. The interface
// reads which entry of each list is chosen to put the gamepad selection on it,
// and several components stand down in a scene that holds one.

#include "ui/ui_placeholder.hpp"

#include <vector>

namespace Halvenmark::Fennick::Scripts {

class Lobby : public P::Component {
public:
    // The list entries the lobby made, and the chosen one of each list.
    std::vector<P::Ref<UIPlaceholder>> AllGameModesPlaceholders, AllMapsPlaceholders, AllWeaponsPlaceholders,
        AllAvatarsPlaceholders;
    int GameModeIndex = 0, MapIndex = 0, WeaponIndex = 0, AvatarIndex = 0;
    FENNICK_FIELDS(AllGameModesPlaceholders, AllMapsPlaceholders, AllWeaponsPlaceholders, AllAvatarsPlaceholders,
                   GameModeIndex, MapIndex, WeaponIndex, AvatarIndex)

    // The entry at `index` of `list`, or none when the index lies outside it.
    static UIPlaceholder* entryAt(const std::vector<P::Ref<UIPlaceholder>>& list, int index);
};

}  // namespace Halvenmark::Fennick::Scripts
