#pragma once
// Match support records: the menus of a match room that the interface holds
// (UIManager::MultiplayerGameRoom) with their hide operations, and what the
// list entries show. No match is ever run here; the game manager hides these
// menus at level start.

#include "platform/engine.hpp"
#include "platform/ui/elements.hpp"

#include <array>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class ArenaHelper {
public:
    // What a list entry (UIPlaceholder) shows.
    FENNICK_NESTED_ENUM(ContentType, Player, Match, Weapon, GameMode, Map, Avatar, Room)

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
    };

    struct SpectateMenu {
        P::Ref<P::Button> MatchStatsButton, ExitButton, ChangeCameraButton, BackButton;
        P::Ref<P::TextLabel> PlayerStats;
        FENNICK_FIELDS(MatchStatsButton, ExitButton, ChangeCameraButton, BackButton, PlayerStats)

        void DisableAll() const;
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
    };

    struct StartMenu {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::Transform> PlayersContent;
        P::Ref<P::TextLabel> FindPlayersStatsText, FindPlayersTimer;
        P::Ref<P::Button> ExitButton;
        FENNICK_FIELDS(MainObject, PlayersContent, FindPlayersStatsText, FindPlayersTimer, ExitButton)

        void DisableAll() const;
    };

    struct TimerBeforeMatch {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::TextureImage> Background;
        P::Ref<P::TextLabel> StartMatchTimer;
        FENNICK_FIELDS(MainObject, Background, StartMatchTimer)

        void DisableAll() const;
    };

    struct TimerAfterDeath {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::Button> LaunchButton;
        P::Ref<P::TextLabel> RestartTimer;
        FENNICK_FIELDS(MainObject, LaunchButton, RestartTimer)

        void DisableAll() const;
    };

    struct PreMatchMenu {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::TextLabel> Status;
        FENNICK_FIELDS(MainObject, Status)

        void DisableAll() const;
    };
};

}  // namespace Halvenmark::Fennick::Scripts
