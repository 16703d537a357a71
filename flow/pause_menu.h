// The pause panel that stage scenes carry: resume, leave (home, back, restart), sound,
// rate and more games. Leaving closes the panel first and changes the scene a second later.
#pragma once

#include <vector>

#include "stage/core/script.h"

namespace game {

class Paused_Menu : public stage::Script {
public:
    std::vector<stage::ObjectId> Buttons;
    stage::ObjectId soundOn;   // shown while sound is off
    stage::ObjectId soundOff;  // shown while sound is on

    void OnEnable() override;
    void Paused_Fun() {}
    void PanelOff();
    void _delay();
    void enable_sounds();
    void Disable_sounds();
    void Home_Fun();
    void gotohome();
    void Back_Fun();
    void myBackBtn();
    void Restart_Fun();
    void myrestartBtn();
    void GoingToStore();
    void More_Page();
    void gotomorepage();
    void DisableAllButtons();
    void EnableAllButons();

    static void Describe(stage::ScriptClass<Paused_Menu>& c) {
        c.field("Buttons", &Paused_Menu::Buttons)
            .field("soundOn", &Paused_Menu::soundOn)
            .field("soundOff", &Paused_Menu::soundOff)
            .op("Paused_Fun", &Paused_Menu::Paused_Fun)
            .op("PanelOff", &Paused_Menu::PanelOff)
            .op("_delay", &Paused_Menu::_delay)
            .op("enable_sounds", &Paused_Menu::enable_sounds)
            .op("Disable_sounds", &Paused_Menu::Disable_sounds)
            .op("Home_Fun", &Paused_Menu::Home_Fun)
            .op("gotohome", &Paused_Menu::gotohome)
            .op("Back_Fun", &Paused_Menu::Back_Fun)
            .op("myBackBtn", &Paused_Menu::myBackBtn)
            .op("Restart_Fun", &Paused_Menu::Restart_Fun)
            .op("myrestartBtn", &Paused_Menu::myrestartBtn)
            .op("GoingToStore", &Paused_Menu::GoingToStore)
            .op("More_Page", &Paused_Menu::More_Page)
            .op("gotomorepage", &Paused_Menu::gotomorepage)
            .op("DisableAllButtons", &Paused_Menu::DisableAllButtons)
            .op("EnableAllButons", &Paused_Menu::EnableAllButons);
    }
};

}  // namespace game
