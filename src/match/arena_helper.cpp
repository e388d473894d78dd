/*
 * Switches the elements of the match menus on and off in groups, and supplies the fixed texts for
 * the setting choices. Each menu record has a hide operation that goes through its elements, and
 * show operations that switch on the elements of one variant, such as teams or no teams. The show
 * operations hide nothing, so the hide operation has to run before a change of variant, or
 * elements of both stay visible. No record notes which variant is open; only the domination and
 * hard point screens change their record, by creating marker images on first use.
 */
#include "match/arena_helper.hpp"

#include "session/helper.hpp"
#include "ui/ui_helper.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {
// The fold over the comma operator makes one call per argument, left to right, so a single list
// can mix handles to scene objects, labels, buttons and images.
template <class... R>
void hideAll(const R&... refs) {
    (UIHelper::hide(refs), ...);
}
template <class... R>
void showAll(const R&... refs) {
    (UIHelper::show(refs), ...);
}
}  // namespace

// The elements are listed by hand: a field added to the record stays visible across screen changes
// until it is named here too.
void ArenaHelper::MatchStats::DisableAll() const {
    hideAll(TeamsSurvivalMain, TeamsMatchUIMain, NotTeamsMatchUIMain, NotTeamsSurvivalMain, DominationMain,
            HardPointMain, RedTeamMatchStats, BlueTeamMatchStats, TargetText, CurrentPlaceText, FirstPlaceStats,
            PlayerStats, MatchTimer, HardPointTimer, AddScorePopup, A_CurrentFill, A_CapturedFill, B_CurrentFill,
            B_CapturedFill, C_CurrentFill, C_CapturedFill, HardPoint_CurrentFill, HardPoint_CapturedFill,
            A_ScreenTarget, B_ScreenTarget, C_ScreenTarget, FirstPlaceStatsBackground, PlayerStatsBackground,
            TeamImagePlaceholder, RedTeamLogoPlaceholder, BlueTeamLogoPlaceholder);
    // The hide has to come second, because the last call decides the state in which the list is
    // left.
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
    // Each podium entry owns its elements and hides them itself, so the list above does not name
    // them.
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

// ---- Show operations ----------------------------------------------------------------------------

namespace Halvenmark::Fennick::Scripts {

namespace {
constexpr float kScreenTargetSize = 70;
}

// The comparison is exact and case-sensitive: "survival" picks the player lists, while "Survival"
// or an empty string picks the scores.
void ArenaHelper::MatchStats::ActivateTeamScreen(const std::string& type) const {
    showAll(MatchTimer, TargetText);
    if (type != "survival") showAll(TeamsMatchUIMain, RedTeamMatchStats, BlueTeamMatchStats, TeamImagePlaceholder);
    else showAll(TeamsSurvivalMain, RedTeamPlayersList, BlueTeamPlayersList, RedTeamLogoPlaceholder, BlueTeamLogoPlaceholder);
}

void ArenaHelper::MatchStats::ActivateNotTeamScreen(const std::string& type) const {
    showAll(MatchTimer, TargetText);
    if (type != "survival")
        showAll(NotTeamsMatchUIMain, CurrentPlaceText, FirstPlaceStats, PlayerStats, FirstPlaceStatsBackground,
                PlayerStatsBackground);
    else showAll(NotTeamsSurvivalMain, PlayersList);
}

void ArenaHelper::MatchStats::CreateTargetUI(P::Ref<P::TextureImage>& point, const P::Ref<P::Texture>& texture,
                                             P::Transform* parent) {
    // The first test makes repeated calls harmless: a marker made earlier is kept, with its
    // texture, and no second element is created.
    if (point || !texture || !parent) return;
    P::SceneObject* element =
        Helper::NewUIElement(texture->name(), parent, P::Vec2(0), P::Vec2(kScreenTargetSize), P::Vec3(1));
    // `point` is still empty on this path, so a later call tries again.
    if (!element) return;
    auto* image = element->addComponent<P::TextureImage>();
    image->texture = texture;
    // The marker is display only; as a raycast target it could take pointer input meant for
    // elements beneath it.
    image->raycastTarget = false;
    point = image;
}

// Not const, because the first call fills the three marker fields. Creation has to precede the
// showing, which would otherwise be given empty handles. Without a main object the parent is null
// and no marker is made.
void ArenaHelper::MatchStats::ActivateDominationScreen() {
    P::Transform* parent = DominationMain ? &DominationMain->transform() : nullptr;
    CreateTargetUI(A_ScreenTarget, A_ScreenTargetTexture, parent);
    CreateTargetUI(B_ScreenTarget, B_ScreenTargetTexture, parent);
    CreateTargetUI(C_ScreenTarget, C_ScreenTargetTexture, parent);
    showAll(DominationMain, A_ScreenTarget, B_ScreenTarget, C_ScreenTarget, A_CurrentFill, B_CurrentFill,
            C_CurrentFill, A_CapturedFill, B_CapturedFill, C_CapturedFill);
}

void ArenaHelper::MatchStats::ActivateHardPointScreen() {
    // The hard point's marker is kept in A_ScreenTarget, so DisableAll covers it without a
    // separate field.
    CreateTargetUI(A_ScreenTarget, HardPoint_ScreenTargetTexture, HardPointMain ? &HardPointMain->transform() : nullptr);
    showAll(HardPointMain, HardPoint_CapturedFill, HardPointTimer);
}

// BackButton is hidden by DisableAll but not shown here.
void ArenaHelper::SpectateMenu::ActivateAllButtons() const { showAll(MatchStatsButton, ExitButton, ChangeCameraButton); }
void ArenaHelper::SpectateMenu::ActivateTeamsScreen() const {
    ActivateAllButtons();
    showAll(PlayerStats);
}
void ArenaHelper::SpectateMenu::ActivateNotTeamsScreen() const { ActivateTeamsScreen(); }

void ArenaHelper::GameOverMenu::ActivateButtons() const { showAll(PlayAgainButton, ExitButton, MatchStatsButton); }

// Takes no flag for the buttons, unlike the teams screen, and shows all three podium entries
// however many players there were.
void ArenaHelper::GameOverMenu::ActivateNotTeamsScreen() const {
    ActivateButtons();
    showAll(NotTeamsMainObject, NotTeamsStatus);
    for (const GameOverPlayerInfo& p : PodiumPlayers) p.ActivateAll();
}

void ArenaHelper::GameOverMenu::ActivateTeamsScreen(Teams winnerTeam, Teams playerTeam, bool activeButtons) const {
    if (activeButtons) ActivateButtons();
    showAll(TeamsStatus, RoundStatusText, TeamsMainObject, RedTeamScore, BlueTeamScore, RedTeamName, BlueTeamName,
            RedTeamLogoPlaceholder, BlueTeamLogoPlaceholder);
    // The draw is tested first: with both teams Null, the comparison below would otherwise report
    // a victory. Winner Red and player Blue reach the last branch, defeat.
    if (winnerTeam == Teams::Null) UIHelper::show(DrawImage);
    else if (winnerTeam == playerTeam) UIHelper::show(VictoryImage);
    else UIHelper::show(DefeatImage);
}

void ArenaHelper::PauseMenu::ActivateButtons() const { showAll(ExitButton, ResumeButton); }

// A false flag only skips the showing; it does not hide buttons or a match name that are already
// visible.
void ArenaHelper::PauseMenu::ActivateTeamsMenu(bool activeButtons, bool showMatchNameAndPassword) const {
    if (activeButtons) ActivateButtons();
    if (showMatchNameAndPassword) UIHelper::show(CurrentGameAndPassword);
    showAll(TeamsPauseMenuMain, BlueTeamScrollRect, RedTeamScrollRect, RedTeamName, BlueTeamName, RedTeamScore,
            BlueTeamScore, RedTeamTotalWins, BlueTeamTotalWins);
}

void ArenaHelper::PauseMenu::ActivateNotTeamsMenu(bool activeButtons, bool showMatchNameAndPassword) const {
    if (showMatchNameAndPassword) UIHelper::show(CurrentGameAndPassword);
    if (activeButtons) ActivateButtons();
    showAll(NotTeamsPauseMenuMain, NotTeamsScrollRect);
}

void ArenaHelper::StartMenu::ActivateScreen() const {
    showAll(MainObject, PlayersContent, FindPlayersTimer, FindPlayersStatsText, ExitButton);
}

void ArenaHelper::TimerBeforeMatch::ActivateAll() const { showAll(MainObject, Background, StartMatchTimer); }
void ArenaHelper::TimerAfterDeath::ActivateAll() const { showAll(MainObject, LaunchButton, RestartTimer); }
void ArenaHelper::PreMatchMenu::ActivateAll() const { showAll(MainObject, Status); }

// ---- Shared lists -------------------------------------------------------------------------------

const std::vector<std::string>& ArenaHelper::RelayRegions() {
    // Built once, on the first call, and alive until the program ends, so callers may keep the
    // reference. Some names contain a comma, as "Canada, East" does, so a comma-joined list could
    // not be split back.
    static const std::vector<std::string> list = {"Asia",        "Australia",    "Canada, East", "Europe",
                                                  "India",       "Japan",        "Russia",       "Russia, East",
                                                  "South America", "South Korea", "USA, East",   "USA, West"};
    return list;
}

const std::vector<std::string>& ArenaHelper::SpawnMethods() {
    static const std::vector<std::string> list = {"Random", "On Bases"};
    return list;
}

// The order differs from the MatchTarget enumeration, which starts with Points and has five values
// to the four here, so an index into this list is not an enumeration value.
const std::vector<std::string>& ArenaHelper::MatchTargets() {
    static const std::vector<std::string> list = {"Without Purpose", "Kills", "Score", "Point Retention"};
    return list;
}

// Ordered differently from CanKillOthers, which starts with OnlyOpponents; here that choice comes
// last, at index 2.
const std::vector<std::string>& ArenaHelper::CanKillOther() {
    static const std::vector<std::string> list = {"Everyone", "No One", "Only Opponents"};
    return list;
}

const std::string& ArenaHelper::EmptyLine() {
    // The parentheses matter: braces would pick the initializer list constructor and give two
    // characters, code 72 and a space.
    static const std::string line(72, ' ');
    return line;
}

}  // namespace Halvenmark::Fennick::Scripts
