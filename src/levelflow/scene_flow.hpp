#pragma once
// Chaining the game's scenes: the main menu's start and the exits of levels.

#include "levelflow/platform_names.hpp"

#include <string>

// Starts the game from the main menu: `OyunaBasla`, bound to the start
// button's click in the level data, loads the first level.
class MenuManagerSc : public FennickPlatform::Component {
public:
    std::string gidilecekLevel;
    FENNICK_FIELDS(gidilecekLevel)

    void OyunaBasla();
};

// The exit of a level: a trigger volume that loads the next scene when the
// player's object walks into it. Other colliders are ignored.
class LevelManagerSc : public FennickPlatform::Component {
public:
    std::string gidileceklevel;
    FENNICK_FIELDS(gidileceklevel)

    void onTriggerEnter(FennickPlatform::Collider& other) override;
};
