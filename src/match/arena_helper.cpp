#include "match/arena_helper.hpp"

#include "ui/ui_helper.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {
template <class... R>
void hideAll(const R&... refs) {
    (UIHelper::hide(refs), ...);
}
template <class... R>
void showAll(const R&... refs) {
    (UIHelper::show(refs), ...);
}
}  // namespace

void ArenaHelper::MatchStats::DisableAll() const {
    hideAll(TeamsSurvivalMain, TeamsMatchUIMain, NotTeamsMatchUIMain, NotTeamsSurvivalMain, DominationMain,
            HardPointMain, RedTeamMatchStats, BlueTeamMatchStats, TargetText, CurrentPlaceText, FirstPlaceStats,
            PlayerStats, MatchTimer, HardPointTimer, AddScorePopup, A_CurrentFill, A_CapturedFill, B_CurrentFill,
            B_CapturedFill, C_CurrentFill, C_CapturedFill, HardPoint_CurrentFill, HardPoint_CapturedFill,
            A_ScreenTarget, B_ScreenTarget, C_ScreenTarget, FirstPlaceStatsBackground, PlayerStatsBackground,
            TeamImagePlaceholder, RedTeamLogoPlaceholder, BlueTeamLogoPlaceholder);
    if (KillStatsContent) {
        UIHelper::show(KillStatsContent);
        UIHelper::hide(KillStatsContent);
    }
}

void ArenaHelper::SpectateMenu::DisableAll() const {
    hideAll(MatchStatsButton, ExitButton, ChangeCameraButton, BackButton, PlayerStats);
}

void ArenaHelper::GameOverPlayerInfo::ActivateAll() const { showAll(Nickname, Score, MainObject); }
void ArenaHelper::GameOverPlayerInfo::DisableAll() const { hideAll(Nickname, Score, MainObject); }

void ArenaHelper::GameOverMenu::DisableAll() const {
    hideAll(TeamsStatus, NotTeamsStatus, RedTeamScore, BlueTeamScore, BlueTeamName, RedTeamName, RoundStatusText,
            VictoryImage, DefeatImage, DrawImage, RedTeamLogoPlaceholder, BlueTeamLogoPlaceholder, PlayAgainButton,
            ExitButton, MatchStatsButton, BackButton, TeamsMainObject, NotTeamsMainObject);
    for (const GameOverPlayerInfo& p : PodiumPlayers) p.DisableAll();
}

void ArenaHelper::PauseMenu::DisableAll() const {
    hideAll(RedTeamName, BlueTeamName, RedTeamScore, BlueTeamScore, RedTeamTotalWins, BlueTeamTotalWins,
            CurrentGameAndPassword, TeamsPauseMenuMain, NotTeamsPauseMenuMain, BlueTeamScrollRect, RedTeamScrollRect,
            NotTeamsScrollRect, ExitButton, ResumeButton);
}

void ArenaHelper::StartMenu::DisableAll() const {
    hideAll(MainObject, PlayersContent, FindPlayersTimer, FindPlayersStatsText, ExitButton);
}

void ArenaHelper::TimerBeforeMatch::DisableAll() const { hideAll(MainObject, Background, StartMatchTimer); }

void ArenaHelper::TimerAfterDeath::DisableAll() const { hideAll(MainObject, LaunchButton, RestartTimer); }

void ArenaHelper::PreMatchMenu::DisableAll() const { hideAll(MainObject, Status); }

}  // namespace Halvenmark::Fennick::Scripts
