// Panel records: what each record shows and hides as a whole, the navigable
// button lists, the menu-hiding operations and list entries fitting their list.

#include "match/arena_helper.hpp"
#include "ui/ui_helper.hpp"
#include "ui/ui_manager.hpp"
#include "ui/ui_placeholder.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;

namespace {

using Names = std::set<std::string>;

// Fixture with one canvas in an empty scene. populate() fills a record's element fields with real
// objects and returns them by field name. Tests set every object to a known state, run one of the
// record's operations and compare the names of the objects that are on or off with an expected
// set. Whole sets are compared, so an element changed by mistake fails just like one forgotten.
class PanelRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = &runtime.newEmptyScene("panels");
        canvas = P::createInterfaceObject(*scene, "Canvas");
        canvas->addComponent<P::Canvas>();
    }

    // Gives every element field of a record its own object under the canvas
    // (of the field's kind); asset fields and lists stay as they are.
    template <class R>
    std::map<std::string, P::SceneObject*> populate(R& record, const std::string& prefix = "") {
        // The result holds only the objects made here. Where an expected set is built from it with
        // all(), a new element field in a record is expected to take part without any change to
        // the test.
        std::map<std::string, P::SceneObject*> objects;
        R::reflectFields(record, [&](const char* name, auto& field) {
            using F = std::decay_t<decltype(field)>;
            // Plain values, lists and nested records aren't references and are passed over, so
            // nested records such as the inventory wheel need a populate() call of their own.
            if constexpr (P::IsRef<F>::value) {
                using T = typename F::element_type;
                // References to assets, such as textures, have no object to switch on or off and
                // stay unassigned.
                if constexpr (std::is_same_v<T, P::SceneObject> || std::is_base_of_v<P::Component, T>) {
                    // Each field gets a separate object, even one that would normally point at
                    // another field's button, so the effect on every field can be seen by itself.
                    P::SceneObject* o = P::createInterfaceObject(*scene, prefix + name, &canvas->transform());
                    if constexpr (std::is_same_v<T, P::SceneObject>) field = o;
                    else if constexpr (std::is_base_of_v<P::Transform, T>) field = dynamic_cast<T*>(&o->transform());
                    else field = o->template addComponent<T>();
                    // The prefix keeps fields with the same name apart when the maps of several
                    // records are merged.
                    objects[prefix + name] = o;
                }
            }
        });
        return objects;
    }

    // Names in `except` that the map doesn't hold are ignored, so one exception set can serve
    // several records.
    static Names all(const std::map<std::string, P::SceneObject*>& objects, const Names& except = {}) {
        Names n;
        for (const auto& [name, o] : objects)
            if (!except.count(name)) n.insert(name);
        return n;
    }
    static void setAll(const std::map<std::string, P::SceneObject*>& objects, bool active) {
        for (const auto& [name, o] : objects) o->setActive(active);
    }
    static Names withState(const std::map<std::string, P::SceneObject*>& objects, bool active) {
        Names n;
        // Looks at the object's own flag, not at its parents, so an inactive canvas doesn't make
        // its elements count as hidden.
        for (const auto& [name, o] : objects)
            if (o->activeSelf() == active) n.insert(name);
        return n;
    }
    // The fields a show operation activates and a hide operation deactivates.
    template <class Show, class Hide>
    void expectSets(const std::map<std::string, P::SceneObject*>& objects, Show show, Hide hide, const Names& shown,
                    const Names& hidden, const std::string& record) {
        // Each operation starts from the opposite state: with everything off, whatever is on
        // afterwards was switched on by show(), and the other way round for hide().
        setAll(objects, false);
        show();
        EXPECT_EQ(withState(objects, true), shown) << record << " shows";
        setAll(objects, true);
        hide();
        EXPECT_EQ(withState(objects, false), hidden) << record << " hides";
    }

    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene* scene = nullptr;
    P::SceneObject* canvas = nullptr;
};

TEST_F(PanelRecordsTest, SinglePlayerMenusShowAndHideTheirElements) {
    UIHelper::singlePlayerGamePause pause;
    auto p = populate(pause);
    // The selected button is a remembered choice rather than an element of its own, so neither
    // operation touches the object populate() gave it.
    Names pauseSet = all(p, {"currentSelectedButton"});
    expectSets(p, [&] { pause.ActivateAll(); }, [&] { pause.DisableAll(); }, pauseSet, pauseSet, "pause");

    UIHelper::SinglePlayerSettings settings;
    auto s = populate(settings);
    // populate() leaves lists alone, so the quality buttons are added by hand, both to the record
    // and to the map, which puts them into the expected set.
    for (int i = 0; i < 3; ++i) {
        P::SceneObject* o = P::createInterfaceObject(*scene, "Quality " + std::to_string(i), &canvas->transform());
        settings.graphicsButtons.push_back({o->addComponent<P::Button>(), i, P::Color::white(), {}});
        s["Quality " + std::to_string(i)] = o;
    }
    settings.graphicsButtons.push_back({});  // an entry without a button is skipped
    Names settingsSet = all(s, {"currentSelectedGraphicButton"});
    expectSets(s, [&] { settings.ActivateAll(); }, [&] { settings.DisableAll(); }, settingsSet, settingsSet, "options");

    UIHelper::SinglePlayerGameOver over;
    auto g = populate(over);
    expectSets(g, [&] { over.ActivateAll(); }, [&] { over.DisableAll(); }, all(g), all(g), "game over");
}

TEST_F(PanelRecordsTest, HeadsUpDisplayHidesMoreThanItShows) {
    UIHelper::CharacterUI hud;
    auto h = populate(hud);
    // The wheel's elements join the map under their prefix, so the check also proves that showing
    // the display leaves the wheel closed.
    auto w = populate(hud.Inventory, "Inventory.");
    for (auto& [name, o] : w) h[name] = o;
    const Names shown = {"MainObject", "WeaponAmmo", "WeaponAmmoImagePlaceholder", "Health", "HealthBar", "mapMask"};
    Names hidden = shown;
    // The pickup image and the wheel's main object are off after a show, but may have been
    // switched on since, so hiding has to cover them too.
    hidden.insert({"PickupImage", "Inventory.MainObject"});
    expectSets(h, [&] { hud.ActivateAll(); }, [&] { hud.DisableAll(); }, shown, hidden, "heads-up display");

    // The wheel shows every single element (not the per-slot arrays) and has no hide of its own.
    setAll(w, false);
    hud.Inventory.ActivateAll();
    EXPECT_EQ(withState(w, true), all(w));
}

TEST_F(PanelRecordsTest, LobbyMenusShowAndHideTheirElements) {
    UIHelper::LobbyMainUI main;
    auto m = populate(main);
    Names mainSet = all(m, {"currentSelectedButton"});
    Names withoutRegions = mainSet;
    withoutRegions.erase("RegionsDropdown");
    expectSets(m, [&] { main.ActivateAll(true); }, [&] { main.DisableAll(); }, mainSet, mainSet, "lobby main");
    // Shown without the region list, the drop-down stays as it was.
    for (bool regionsActive : {false, true}) {
        // Both starting states are tried, because a single one couldn't tell leaving the drop-down
        // alone from setting it to that state.
        setAll(m, false);
        m["RegionsDropdown"]->setActive(regionsActive);
        main.ActivateAll(false);
        Names expected = withoutRegions;
        if (regionsActive) expected.insert("RegionsDropdown");
        EXPECT_EQ(withState(m, true), expected);
    }

    // One record's check: how to fill it, how to show and hide it, and the fields each operation
    // leaves alone. The functions capture the records by reference, so the records must outlive
    // the cases.
    struct Case {
        std::string name;
        std::function<std::map<std::string, P::SceneObject*>()> make;
        std::function<void()> show, hide;
        Names exceptShown, exceptHidden;
    };
    UIHelper::LobbyGameModesUI modes;
    UIHelper::LobbyMapsUI maps;
    UIHelper::LobbyLoadoutUI loadout;
    UIHelper::AvatarsMenu avatars;
    UIHelper::LobbyCharactersMenu characters;
    UIHelper::AllRoomsMenu rooms;
    UIHelper::CreateRoomMenu create;
    const Names selection = {"currentSelectedButton", "firstTimeMenuOpened"};
    // The two exception sets differ only for the list of rooms: showing it leaves the join button
    // and the password off, while hiding it switches them off as well. The create-room menu leaves
    // its back and create buttons alone both ways.
    const Case cases[] = {
        {"game modes", [&] { return populate(modes); }, [&] { modes.ActivateAll(); }, [&] { modes.DisableAll(); },
         selection, selection},
        {"maps", [&] { return populate(maps); }, [&] { maps.ActivateAll(); }, [&] { maps.DisableAll(); }, selection,
         selection},
        {"loadout", [&] { return populate(loadout); }, [&] { loadout.ActivateAll(); }, [&] { loadout.DisableAll(); },
         selection, selection},
        {"avatars", [&] { return populate(avatars); }, [&] { avatars.ActivateAll(); }, [&] { avatars.DisableAll(); },
         selection, selection},
        {"characters", [&] { return populate(characters); }, [&] { characters.ActivateAll(); },
         [&] { characters.DisableAll(); }, {}, {}},
        {"all rooms", [&] { return populate(rooms); }, [&] { rooms.ActivateAll(); }, [&] { rooms.DisableAll(); },
         {"JoinButton", "Password"}, {}},
        {"create room", [&] { return populate(create); }, [&] { create.ActivateAll(); }, [&] { create.DisableAll(); },
         {"BackButton", "CreateButton"}, {"BackButton", "CreateButton"}},
    };
    for (const Case& c : cases) {
        // The record has to be filled before its operations run, and the expected sets come from
        // the returned names.
        auto objects = c.make();
        expectSets(objects, c.show, c.hide, all(objects, c.exceptShown), all(objects, c.exceptHidden), c.name);
    }
}

TEST_F(PanelRecordsTest, MatchMenusHideTheirElements) {
    ArenaHelper::MatchStats stats;
    auto s = populate(stats);
    // These records are checked for hiding only, so everything starts switched on.
    setAll(s, true);
    stats.DisableAll();
    EXPECT_EQ(withState(s, false), all(s, {"RedTeamPlayersList", "BlueTeamPlayersList", "PlayersList"}))
        << "transforms other than the kill list are left alone";

    ArenaHelper::GameOverMenu over;
    auto g = populate(over);
    // The podium places are nested records and share their field names. The index in the prefix,
    // such as "Podium0.", stops one place from overwriting another in the map.
    for (int i = 0; i < 3; ++i)
        for (auto& [name, o] : populate(over.PodiumPlayers[static_cast<std::size_t>(i)], "Podium" + std::to_string(i) + "."))
            g[name] = o;
    setAll(g, true);
    over.DisableAll();
    EXPECT_EQ(withState(g, false), all(g));

    ArenaHelper::SpectateMenu spectate;
    ArenaHelper::PauseMenu pause;
    ArenaHelper::StartMenu start;
    ArenaHelper::TimerBeforeMatch before;
    ArenaHelper::TimerAfterDeath after;
    ArenaHelper::PreMatchMenu pre;
    // Each pair fills a record and hides it. The records here have no exceptions, so every element
    // must end up off.
    const std::pair<std::function<std::map<std::string, P::SceneObject*>()>, std::function<void()>> records[] = {
        {[&] { return populate(spectate); }, [&] { spectate.DisableAll(); }},
        {[&] { return populate(pause); }, [&] { pause.DisableAll(); }},
        {[&] { return populate(start); }, [&] { start.DisableAll(); }},
        {[&] { return populate(before); }, [&] { before.DisableAll(); }},
        {[&] { return populate(after); }, [&] { after.DisableAll(); }},
        {[&] { return populate(pre); }, [&] { pre.DisableAll(); }},
    };
    for (const auto& [make, hide] : records) {
        auto objects = make();
        setAll(objects, true);
        hide();
        EXPECT_EQ(withState(objects, false), all(objects));
    }
}

TEST_F(PanelRecordsTest, KillListHidesWhileItsPanelsStayActive) {
    ArenaHelper::MatchStats stats;
    P::SceneObject* panel = P::createInterfaceObject(*scene, "Stats Panel", &canvas->transform());
    P::SceneObject* list = P::createInterfaceObject(*scene, "Kill List", &panel->transform());
    stats.KillStatsContent = &list->transform();
    // The panel starts off, so finding it on afterwards proves that hiding the statistics switches
    // the panel on, not merely that it leaves it alone. Only the list inside it goes off.
    panel->setActive(false);
    stats.DisableAll();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(list->activeSelf());
}

TEST_F(PanelRecordsTest, ShowingAnElementRevealsTheCanvasesAboveIt) {
    UIHelper::singlePlayerGamePause pause;
    P::SceneObject* menus = P::createInterfaceObject(*scene, "Menus", &canvas->transform());
    P::SceneObject* panel = P::createInterfaceObject(*scene, "Pause", &menus->transform());
    // Only this field is assigned, so the show also has to pass over all the empty ones.
    pause.MainObject = panel;
    canvas->setActive(false);
    menus->setActive(false);
    pause.ActivateAll();
    EXPECT_TRUE(canvas->activeSelf());
    // This is true only when every parent is active as well, so it covers the menu level between
    // canvas and panel.
    EXPECT_TRUE(panel->activeInHierarchy());
}

TEST_F(PanelRecordsTest, NavigableButtonsComeInMenuOrderAndSkipTheUnassigned) {
    UIHelper::singlePlayerGamePause pause;
    // The separate button given to currentSelectedButton must not turn up in the list: only the
    // real menu entries count.
    populate(pause);
    EXPECT_EQ(pause.GetAllButtons(),
              (std::vector<P::Button*>{pause.Resume.get(), pause.Options.get(), pause.Exit.get()}));

    // After the gamepad chose Options, hiding and showing keep the choice.
    pause.currentSelectedButton = pause.Options;
    // Both operations run after the choice, since a reset in either one would lose the player's
    // place in the menu.
    pause.DisableAll();
    pause.ActivateAll();
    EXPECT_EQ(pause.currentSelectedButton, pause.Options);
    // An unassigned button is left out altogether. A null entry in its place would shift nothing
    // but would reach whoever walks the list.
    pause.Options = nullptr;
    EXPECT_EQ(pause.GetAllButtons(), (std::vector<P::Button*>{pause.Resume.get(), pause.Exit.get()}));

    UIHelper::SinglePlayerSettings settings;
    populate(settings);
    P::Button* low = P::createInterfaceObject(*scene, "Low", &canvas->transform())->addComponent<P::Button>();
    P::Button* high = P::createInterfaceObject(*scene, "High", &canvas->transform())->addComponent<P::Button>();
    // The entries are deliberately out of numeric order with a buttonless one between them. The
    // result keeps the list's order, 2 before 0, and drops the empty entry.
    settings.graphicsButtons = {{high, 2, P::Color::white(), {}}, {{}, 1, P::Color::white(), {}}, {low, 0, P::Color::white(), {}}};
    EXPECT_EQ(settings.GetAllOptionButtons(), (std::vector<P::Button*>{high, low})) << "Back is not navigable";

    UIHelper::SinglePlayerGameOver over;
    populate(over);
    EXPECT_EQ(over.GetAllOptionButtons(), (std::vector<P::Button*>{over.Restart.get(), over.Exit.get()}));

    UIHelper::LobbyMainUI main;
    populate(main);
    EXPECT_EQ(main.GetAllButtons(),
              (std::vector<P::Button*>{main.ChooseGameModeButton.get(), main.PlayButton.get(),
                                       main.ChangeAvatarButton.get(), main.ChangeCharacter.get(),
                                       main.LoadoutButton.get(), main.AllRoomsButton.get(),
                                       main.CreateRoomButton.get()}));
    // Unlike the options menu above, these lobby menus include their back button in the navigable
    // list.
    UIHelper::LobbyGameModesUI modes;
    populate(modes);
    EXPECT_EQ(modes.GetAllButtons(), (std::vector<P::Button*>{modes.MapsButton.get(), modes.BackButton.get()}));
    UIHelper::LobbyMapsUI maps;
    populate(maps);
    EXPECT_EQ(maps.GetAllButtons(), (std::vector<P::Button*>{maps.GameModesButton.get(), maps.BackButton.get()}));
    UIHelper::AllRoomsMenu rooms;
    populate(rooms);
    // The join button is listed although showing this menu doesn't switch it on: the list depends
    // on assigned fields, not on what is visible.
    EXPECT_EQ(rooms.GetAllButtons(), (std::vector<P::Button*>{rooms.BackButton.get(), rooms.JoinButton.get()}));
    UIHelper::CreateRoomMenu create;
    populate(create);
    EXPECT_EQ(create.GetAllButtons(), (std::vector<P::Button*>{create.BackButton.get(), create.CreateButton.get()}));
}

TEST_F(PanelRecordsTest, ManagerHidesEveryMenuOfAKind) {
    auto* ui = canvas->addComponent<UIManager>();
    // Several records have fields of the same name, such as the exit button in the pause and
    // game-over menus, so each gets its own prefix in the shared map.
    auto single = populate(ui->SinglePlayerGame.SinglePlayerGamePause, "pause.");
    for (auto& [n, o] : populate(ui->SinglePlayerGame.SinglePlayerGameSettings, "options.")) single[n] = o;
    for (auto& [n, o] : populate(ui->SinglePlayerGame.SinglePlayerGameGameOver, "over.")) single[n] = o;
    // Nothing is switched on first: newly made objects are active, so whatever is off afterwards
    // was hidden by this call.
    ui->HideAllSinglePlayerMenus();
    EXPECT_EQ(withState(single, false), all(single, {"pause.currentSelectedButton", "options.currentSelectedGraphicButton"}));

    // Only some of the room's records are filled. The call has to cope with the others, whose
    // fields are all empty.
    auto& room = ui->MultiplayerGameRoom;
    auto menus = populate(room.StartMenu, "start.");
    for (auto& [n, o] : populate(room.TimerAfterDeath, "timer.")) menus[n] = o;
    P::SceneObject* panel = P::createInterfaceObject(*scene, "Stats", &canvas->transform());
    P::SceneObject* kills = P::createInterfaceObject(*scene, "Kills", &panel->transform());
    room.MatchStats.KillStatsContent = &kills->transform();
    ui->HideAllMultiplayerRoomUI();
    EXPECT_EQ(withState(menus, false), all(menus));
    EXPECT_FALSE(kills->activeSelf());
    // The rule for the kill list holds here too: the list goes off while the panel around it stays
    // on.
    EXPECT_TRUE(panel->activeSelf());

    auto& lobby = ui->MultiplayerGameLobby;
    auto lobbyMenus = populate(lobby.MainMenu, "main.");
    for (auto& [n, o] : populate(lobby.CreateRoomMenu, "create.")) lobbyMenus[n] = o;
    // The exceptions match those of each record's own hide operation: the remembered choice in the
    // main menu, and the back and create buttons.
    ui->HideAllMultiplayerLobbyUI();
    EXPECT_EQ(withState(lobbyMenus, false),
              all(lobbyMenus, {"main.currentSelectedButton", "create.BackButton", "create.CreateButton"}));
}

TEST_F(PanelRecordsTest, ListEntryFitsItsListWidth) {
    P::SceneObject* list = P::createInterfaceObject(*scene, "Rooms", &canvas->transform());
    static_cast<P::RectangleTransform&>(list->transform()).sizeDelta = {400, 600};
    auto* group = list->addComponent<P::VerticalLayoutGroup>();
    group->padding.left = 10;
    group->padding.right = 20;
    // The holder sits between entry and list, so the list must be found further up than the direct
    // parent.
    P::SceneObject* holder = P::createInterfaceObject(*scene, "Holder", &list->transform());
    // Made detached so that the parent, the size and the component are in place before the entry
    // first becomes active.
    P::SceneObject* entry = scene->newDetachedObject("Room Entry", &P::componentType<P::RectangleTransform>());
    entry->transform().setParent(&holder->transform(), false);
    static_cast<P::RectangleTransform&>(entry->transform()).sizeDelta = {50, 44};
    auto* placeholder = entry->addComponent<UIPlaceholder>();
    scene->attach({entry});  // fits as soon as it is active

    auto& r = static_cast<P::RectangleTransform&>(entry->transform());
    // The width is the list's less both paddings, 400 - 10 - 20 = 370, while the height of 44 is
    // kept.
    EXPECT_EQ(r.sizeDelta, P::Vec2(370, 44));
    // The pivot moves to the upper left corner, so the entry grows to the right and downwards.
    EXPECT_EQ(r.pivot, P::Vec2(0, 1));
    EXPECT_EQ(placeholder->verticalLayoutGroup.get(), group);
    // The remembered parent is the list that owns the layout group, not the holder directly above
    // the entry.
    EXPECT_EQ(placeholder->_parentRectTransform.get(), &list->transform());

    // And again every frame, following the list.
    static_cast<P::RectangleTransform&>(list->transform()).sizeDelta = {500, 600};
    // The padding hasn't changed, so the new width is 500 - 30 = 470.
    runtime.frame(1.0f / 60);
    EXPECT_EQ(r.sizeDelta.x, 470);

    // Outside any vertical list nothing changes.
    P::SceneObject* loose = scene->newDetachedObject("Loose", &P::componentType<P::RectangleTransform>());
    // The same starting size as the entry above, so a fit would show. Size and the default centred
    // pivot must both survive activation and a frame.
    static_cast<P::RectangleTransform&>(loose->transform()).sizeDelta = {50, 44};
    loose->addComponent<UIPlaceholder>();
    scene->attach({loose});
    runtime.frame(1.0f / 60);
    EXPECT_EQ(static_cast<P::RectangleTransform&>(loose->transform()).sizeDelta, P::Vec2(50, 44));
    EXPECT_EQ(static_cast<P::RectangleTransform&>(loose->transform()).pivot, P::Vec2(0.5f, 0.5f));
}

}  // namespace
