#include "flow/pause_menu.h"

#include "ads/ads_ids.h"
#include "flow/buttons.h"
#include "flow/rate.h"
#include "flow/scene_flow.h"

namespace game {

namespace {
constexpr double kCloseAfter = 0.2;
constexpr double kLeaveAfter = 1;
constexpr double kMorePageAfter = 0.5;
}  // namespace

void Paused_Menu::PanelOff() { CallLater("_delay", kCloseAfter); }

void Paused_Menu::_delay() {
    SetActive(object(), false);
    SetInt("pause", 0);
    SetTimeScale(1);
}

// The panel offers the switch that matches the sound as it is, as the menu's does.
void Paused_Menu::OnEnable() {
    const bool muted = GetInt("sounds") == 0;
    SetActive(soundOn, muted);
    SetActive(soundOff, !muted);
}

void Paused_Menu::enable_sounds() {
    SetMasterVolume(1);
    SetActive(soundOn, false);
    SetActive(soundOff, true);
    SetInt("sounds", 1);
}

void Paused_Menu::Disable_sounds() {
    SetMasterVolume(0);
    SetActive(soundOn, true);
    SetActive(soundOff, false);
    SetInt("sounds", 0);
}

// The scene change is a delayed call of this script: it still fires after the panel
// object went off at 0.2 s, and dies only with the scene.
void Paused_Menu::Home_Fun() {
    CallLater("_delay", kCloseAfter);
    CallLater("gotohome", kLeaveAfter);
}
void Paused_Menu::gotohome() { LoadScene("Scene1"); }

void Paused_Menu::Back_Fun() {
    CallLater("_delay", kCloseAfter);
    CallLater("myBackBtn", kLeaveAfter);
}
// One stage back; from the first stage of a chain, back to the selection it came from
// (the index before it is the last stage of another chain).
void Paused_Menu::myBackBtn() {
    if (FirstOfAChain(CurrentSceneName()))
        LoadScene(kSelectionIndex);
    else
        LoadScene(CurrentSceneIndex() - 1);
}

void Paused_Menu::Restart_Fun() {
    CallLater("_delay", kCloseAfter);
    CallLater("myrestartBtn", kLeaveAfter);
}
void Paused_Menu::myrestartBtn() { LoadScene(CurrentSceneIndex()); }

void Paused_Menu::GoingToStore() { RateAtStore(*this); }

void Paused_Menu::More_Page() { CallLater("gotomorepage", kMorePageAfter); }
void Paused_Menu::gotomorepage() { OpenUrl(AdsIds::moreGames); }

void Paused_Menu::DisableAllButtons() { SetButtonsTouchable(*this, Buttons, false); }
void Paused_Menu::EnableAllButons() { SetButtonsTouchable(*this, Buttons, true); }

}  // namespace game
