#pragma once
// Match support records: the menus of a match room that the interface holds
// (UIManager::MultiplayerGameRoom) with their hide operations, and what the
// list entries show. No match is ever run here; the game manager hides these
// menus at level start.

#include "platform/engine.hpp"
#include "platform/ui/elements.hpp"

#include <array>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class Controller;
class RoomManager;
class SpawnZone;
class WeaponController;

class ArenaHelper {
public:
    // ---- Enumerations -----------------------------------------------------------------
    FENNICK_NESTED_ENUM(RelayEventCodes, ChangeHealth, ChangeWeapon, PickUp, Grenade, DropWeapon, Bullets, Fire,
                        Rocket, BulletHit, ChangeCameraType, ChangeEnemyHealth, PlayerDeath, Reload, Aim,
                        ChangeAttack, Crouch, MeleeAttack, UpdatePlayerList, SetKillAssistants, UpdateKillAssistants,
                        ChangeTDMode, CreateHitMark, ResetMinimap)
    FENNICK_NESTED_ENUM(CanKillOthers, OnlyOpponents, Everyone, NoOne)
    FENNICK_NESTED_ENUM(MethodOfUse, All, Specific)
    FENNICK_NESTED_ENUM(MatchTarget, Points, Kills, Domination, Survive, WithoutTarget)
    FENNICK_NESTED_ENUM(Teams, Red, Blue, Null)
    // What a list entry (UIPlaceholder) shows.
    FENNICK_NESTED_ENUM(ContentType, Player, Match, Weapon, GameMode, Map, Avatar, Room)
    FENNICK_NESTED_ENUM(SpawnMethod, Random, OnBases)

    // ---- Display names of setting choices --------------------------------------------------
    static const std::vector<std::string>& RelayRegions();
    static const std::vector<std::string>& SpawnMethods();
    static const std::vector<std::string>& MatchTargets();
    static const std::vector<std::string>& CanKillOther();
    // 72 spaces.
    static const std::string& EmptyLine();

    // ---- Settings records -------------------------------------------------------------------
    struct RelayLevel {
        std::string Name;
        P::Ref<P::Texture> Image;
        FENNICK_FIELDS(Name, Image)
    };

    struct CameraPosition {
        P::Vec3 position{0};
        P::Quat rotation{1, 0, 0, 0};
        FENNICK_FIELDS(position, rotation)
    };

    struct WeaponSlot {
        P::Ref<Scripts::WeaponController> weapon;
        int slot = 0;
        FENNICK_FIELDS(weapon, slot)
    };

    struct GameMode {
        std::string Name;
        P::Ref<P::Texture> Image;
        bool TimeLimit = false;
        bool Teams = false;
        bool Enemies = false;
        bool CanRespawn = true;
        bool oneShotOneKill = false;
        bool captureImmediately = false;
        int Rounds = 1;
        int maxPlayersCount = 20;
        int minPlayerCount = 2;
        int targetPoints = 200;
        int targetTime = 10;
        int targetKills = 20;
        float capturePointTimeout = 3;
        int captureScore = 2;
        int matchTarget = 0;
        int spawnMethod = 0;
        int pointsCount = 0;
        int hardPointTimeout = 60;
        int weaponsLimit = 100;
        int KillMethod = 0;
        std::string Description = "\n\n\n";
        MethodOfUse weaponsMethodOfUse = MethodOfUse::All;
        std::vector<WeaponSlot> WeaponsForThisMode;
        MethodOfUse mapsMethodOfUse = MethodOfUse::All;
        std::vector<RelayLevel> mapsForThisMode{RelayLevel{}};
        FENNICK_FIELDS(Name, Image, TimeLimit, Teams, Enemies, CanRespawn, oneShotOneKill, captureImmediately, Rounds,
                       maxPlayersCount, minPlayerCount, targetPoints, targetTime, targetKills, capturePointTimeout,
                       captureScore, matchTarget, spawnMethod, pointsCount, hardPointTimeout, weaponsLimit,
                       KillMethod, Description, weaponsMethodOfUse, WeaponsForThisMode, mapsMethodOfUse,
                       mapsForThisMode)
    };

    // ---- Time and spawn points (match_spawn.cpp) ----------------------------------------------
    // Whole minutes and seconds, "{0:00}:{1:00}": 125.7 gives "02:05". Negative
    // and NaN times read 00:00; times beyond what the clock shows read its largest.
    static std::string FormatTime(float time);
    // A point of one of the zones away from the players; `zoneIndex` gets the
    // zone's index, or -1 with no zones (the point is then the origin). The room
    // object (may be empty) keeps the attempt counter of each zone's try.
    static P::Vec3 SpawnPoint(const std::vector<SpawnZone*>& spawnZones, const std::vector<Controller*>& controllers,
                              RoomManager* roomManager, int& zoneIndex);
    // One zone's try at a point no player stands within 10 units of, up to five random points.
    static P::Vec3 CalculateSpawnPoint(const SpawnZone& spawnZone, int& functionCount, bool& foundPoint,
                                       const std::vector<Controller*>& allPlayers);
    // The zone whose best of five random points lies farthest from its nearest player.
    static P::Vec3 CalculateSpawnPointWithLeastOpponents(const std::vector<SpawnZone*>& spawnZones,
                                                         const std::vector<Controller*>& allPlayers, int& zoneIndex);

    // ---- Match menus ------------------------------------------------------------------
    // Hiding hides every element field of the kinds named for the record.
    struct MatchStats {
        P::Ref<P::SceneObject> TeamsSurvivalMain, TeamsMatchUIMain, NotTeamsMatchUIMain, NotTeamsSurvivalMain,
            DominationMain, HardPointMain;
        P::Ref<P::Transform> KillStatsContent, RedTeamPlayersList, BlueTeamPlayersList, PlayersList;
        P::Ref<P::TextLabel> RedTeamMatchStats, BlueTeamMatchStats, TargetText, CurrentPlaceText, FirstPlaceStats,
            PlayerStats, MatchTimer, HardPointTimer, AddScorePopup;
        P::Ref<P::SpriteImage> A_CurrentFill, A_CapturedFill, B_CurrentFill, B_CapturedFill, C_CurrentFill,
            C_CapturedFill, HardPoint_CurrentFill, HardPoint_CapturedFill;
        P::Ref<P::Texture> A_ScreenTargetTexture, B_ScreenTargetTexture, C_ScreenTargetTexture,
            HardPoint_ScreenTargetTexture;
        P::Ref<P::TextureImage> A_ScreenTarget, B_ScreenTarget, C_ScreenTarget, FirstPlaceStatsBackground,
            PlayerStatsBackground, TeamImagePlaceholder, RedTeamLogoPlaceholder, BlueTeamLogoPlaceholder;
        P::Color32 PlayerStatsHighlight;
        FENNICK_FIELDS(TeamsSurvivalMain, TeamsMatchUIMain, NotTeamsMatchUIMain, NotTeamsSurvivalMain, DominationMain,
                       HardPointMain, KillStatsContent, RedTeamPlayersList, BlueTeamPlayersList, PlayersList,
                       RedTeamMatchStats, BlueTeamMatchStats, TargetText, CurrentPlaceText, FirstPlaceStats,
                       PlayerStats, MatchTimer, HardPointTimer, AddScorePopup, A_CurrentFill, A_CapturedFill,
                       B_CurrentFill, B_CapturedFill, C_CurrentFill, C_CapturedFill, HardPoint_CurrentFill,
                       HardPoint_CapturedFill, A_ScreenTargetTexture, B_ScreenTargetTexture, C_ScreenTargetTexture,
                       HardPoint_ScreenTargetTexture, A_ScreenTarget, B_ScreenTarget, C_ScreenTarget,
                       FirstPlaceStatsBackground, PlayerStatsBackground, TeamImagePlaceholder, RedTeamLogoPlaceholder,
                       BlueTeamLogoPlaceholder, PlayerStatsHighlight)

        // Scene objects, texts, texture and sprite images; then the kill list's
        // panels are shown and the list itself hidden.
        void DisableAll() const;
        // `type` "survival" shows the player lists, any other the scores.
        void ActivateTeamScreen(const std::string& type) const;
        void ActivateNotTeamScreen(const std::string& type) const;
        void ActivateDominationScreen();
        void ActivateHardPointScreen();
        // A 70 x 70 image of `texture` under `parent`, stored in `point` (nothing
        // when it exists already or there is no texture).
        static void CreateTargetUI(P::Ref<P::TextureImage>& point, const P::Ref<P::Texture>& texture,
                                   P::Transform* parent);
    };

    struct SpectateMenu {
        P::Ref<P::Button> MatchStatsButton, ExitButton, ChangeCameraButton, BackButton;
        P::Ref<P::TextLabel> PlayerStats;
        FENNICK_FIELDS(MatchStatsButton, ExitButton, ChangeCameraButton, BackButton, PlayerStats)

        void DisableAll() const;
        void ActivateAllButtons() const;
        void ActivateTeamsScreen() const;
        void ActivateNotTeamsScreen() const;
    };

    struct GameOverPlayerInfo {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::TextLabel> Nickname, Score;
        FENNICK_FIELDS(MainObject, Nickname, Score)

        void ActivateAll() const;
        void DisableAll() const;
    };

    struct GameOverMenu {
        P::Ref<P::SceneObject> TeamsMainObject, NotTeamsMainObject;
        P::Ref<P::TextLabel> TeamsStatus, NotTeamsStatus, RedTeamScore, BlueTeamScore, BlueTeamName, RedTeamName,
            RoundStatusText;
        P::Ref<P::TextureImage> VictoryImage, DefeatImage, DrawImage, RedTeamLogoPlaceholder, BlueTeamLogoPlaceholder;
        P::Ref<P::Button> PlayAgainButton, ExitButton, MatchStatsButton, BackButton;
        std::array<GameOverPlayerInfo, 3> PodiumPlayers{};
        FENNICK_FIELDS(TeamsMainObject, NotTeamsMainObject, TeamsStatus, NotTeamsStatus, RedTeamScore, BlueTeamScore,
                       BlueTeamName, RedTeamName, RoundStatusText, VictoryImage, DefeatImage, DrawImage,
                       RedTeamLogoPlaceholder, BlueTeamLogoPlaceholder, PlayAgainButton, ExitButton, MatchStatsButton,
                       BackButton, PodiumPlayers)

        void DisableAll() const;
        void ActivateButtons() const;
        void ActivateNotTeamsScreen() const;
        // The draw image when nobody won, victory when the player's team did, else defeat.
        void ActivateTeamsScreen(Teams winnerTeam, Teams playerTeam, bool activeButtons) const;
    };

    struct PauseMenu {
        P::Ref<P::SceneObject> TeamsPauseMenuMain, NotTeamsPauseMenuMain;
        P::Ref<P::ScrollView> BlueTeamScrollRect, RedTeamScrollRect, NotTeamsScrollRect;
        P::Ref<P::Button> ExitButton, ResumeButton;
        P::Ref<P::TextLabel> RedTeamName, BlueTeamName, RedTeamScore, BlueTeamScore, RedTeamTotalWins,
            BlueTeamTotalWins, CurrentGameAndPassword;
        FENNICK_FIELDS(TeamsPauseMenuMain, NotTeamsPauseMenuMain, BlueTeamScrollRect, RedTeamScrollRect,
                       NotTeamsScrollRect, ExitButton, ResumeButton, RedTeamName, BlueTeamName, RedTeamScore,
                       BlueTeamScore, RedTeamTotalWins, BlueTeamTotalWins, CurrentGameAndPassword)

        void DisableAll() const;
        void ActivateButtons() const;
        void ActivateTeamsMenu(bool activeButtons, bool showMatchNameAndPassword) const;
        void ActivateNotTeamsMenu(bool activeButtons, bool showMatchNameAndPassword) const;
    };

    struct StartMenu {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::Transform> PlayersContent;
        P::Ref<P::TextLabel> FindPlayersStatsText, FindPlayersTimer;
        P::Ref<P::Button> ExitButton;
        FENNICK_FIELDS(MainObject, PlayersContent, FindPlayersStatsText, FindPlayersTimer, ExitButton)

        void DisableAll() const;
        void ActivateScreen() const;
    };

    struct TimerBeforeMatch {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::TextureImage> Background;
        P::Ref<P::TextLabel> StartMatchTimer;
        FENNICK_FIELDS(MainObject, Background, StartMatchTimer)

        void DisableAll() const;
        void ActivateAll() const;
    };

    struct TimerAfterDeath {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::Button> LaunchButton;
        P::Ref<P::TextLabel> RestartTimer;
        FENNICK_FIELDS(MainObject, LaunchButton, RestartTimer)

        void DisableAll() const;
        void ActivateAll() const;
    };

    struct PreMatchMenu {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::TextLabel> Status;
        FENNICK_FIELDS(MainObject, Status)

        void DisableAll() const;
        void ActivateAll() const;
    };
};

}  // namespace Halvenmark::Fennick::Scripts
