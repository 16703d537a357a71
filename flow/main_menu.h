// The main menu: the intro and music, the buttons, and the rate and exit dialogs.
#pragma once

#include <string>
#include <vector>

#include "stage/core/script.h"

namespace game {

// Intro jumps and the music check.
class MainMenu : public stage::Script {
public:
    void Start() override;
    void play();
    void privicy();

    static void Describe(stage::ScriptClass<MainMenu>& c) {
        c.op("play", &MainMenu::play).op("privicy", &MainMenu::privicy);
    }
};

// Buttons and dialogs of the menu.
class MainMenuButton : public stage::Script {
public:
    stage::ObjectId ExistPanel;              // exit dialog
    stage::ObjectId RateUs;                  // rate dialog
    stage::ObjectId soundBtn;
    std::vector<stage::ObjectId> Buttons;    // switched off while a dialog is open
    std::string soundOn, soundOff;           // sprite assets of the sound button
    bool DialgouOpen = false;

    void Awake() override;
    void Update() override;

    void RateUsShow();
    void ExitPanelShow();
    void HideAllPanel();
    void DisableAllButtons();
    void EnableAllButons();
    void ExitApplication();
    void GoingToStore();
    void PrivacyPolicy();
    void MoreGames();
    void Disable_Sound();
    void Enable_Sound();
    // The one sound button of the menu: mutes when sound is on, else turns it on.
    void Toggle_Sound();
    void playgame();
    void loadnextlevel();

    static void Describe(stage::ScriptClass<MainMenuButton>& c) {
        c.field("ExistPanel", &MainMenuButton::ExistPanel)
            .field("RateUs", &MainMenuButton::RateUs)
            .field("soundBtn", &MainMenuButton::soundBtn)
            .field("Buttons", &MainMenuButton::Buttons)
            .field("soundOn", &MainMenuButton::soundOn)
            .field("soundOff", &MainMenuButton::soundOff)
            .field("DialgouOpen", &MainMenuButton::DialgouOpen)
            .op("RateUsShow", &MainMenuButton::RateUsShow)
            .op("ExitPanelShow", &MainMenuButton::ExitPanelShow)
            .op("HideAllPanel", &MainMenuButton::HideAllPanel)
            .op("DisableAllButtons", &MainMenuButton::DisableAllButtons)
            .op("EnableAllButons", &MainMenuButton::EnableAllButons)
            .op("ExitApplication", &MainMenuButton::ExitApplication)
            .op("GoingToStore", &MainMenuButton::GoingToStore)
            .op("PrivacyPolicy", &MainMenuButton::PrivacyPolicy)
            .op("MoreGames", &MainMenuButton::MoreGames)
            .op("Disable_Sound", &MainMenuButton::Disable_Sound)
            .op("Enable_Sound", &MainMenuButton::Enable_Sound)
            .op("Toggle_Sound", &MainMenuButton::Toggle_Sound)
            .op("playgame", &MainMenuButton::playgame)
            .op("loadnextlevel", &MainMenuButton::loadnextlevel);
    }

private:
    void ApplySoundSetting();
};

// A panel's close button: the panel goes a moment after the tap.
class HidePanel : public stage::Script {
public:
    void PanelOff();
    void _delay();

    static void Describe(stage::ScriptClass<HidePanel>& c) {
        c.op("PanelOff", &HidePanel::PanelOff).op("_delay", &HidePanel::_delay);
    }
};

// A button that switches a panel on (the pause buttons of the stage scenes).
class ShowPanel : public stage::Script {
public:
    stage::ObjectId panel;
    void PanelOn();

    static void Describe(stage::ScriptClass<ShowPanel>& c) {
        c.field("panel", &ShowPanel::panel).op("PanelOn", &ShowPanel::PanelOn);
    }
};

// A menu component that does nothing.
class AccountSelected : public stage::Script {
public:
    void Start() override {}
    void Update() override {}
};

}  // namespace game
