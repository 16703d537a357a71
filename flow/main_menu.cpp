/*
 * Starts the menu's intro jumps and music, and runs its buttons, dialogs and sound switch. The
 * back key works through the show and hide methods, which keep DialgouOpen, the two panels and the
 * listed buttons in step. The mute choice lives in the sounds setting: Awake applies it, and the
 * sound methods rewrite it together with the icon and the volume.
 */
#include "flow/main_menu.h"

#include "ads/ads_ids.h"
#include "flow/buttons.h"
#include "flow/rate.h"
#include "flow/scene_flow.h"

#ifndef SWEETLAB_PRIVACY_DOCUMENT
// Only a fallback: a build that defines the macro itself keeps its own address.
#define SWEETLAB_PRIVACY_DOCUMENT "https://sweetlab.example/privacy.html"
#endif

namespace game {

using stage::Ease;
using stage::LoopMode;

// ---- MainMenu ----

void MainMenu::Start() {
    Jump("botal", {-0.459438f, 0.1792128f, 0}, 1, 2, 1).ease(Ease::Linear).loops(-1, LoopMode::Yoyo);
    Jump("ball", {-2.203748f, -1.326151f, 0}, 0.9f, 2, 1)
        .delay(1.2f).ease(Ease::Linear).loops(-1, LoopMode::Yoyo);
    Jump("play", {1.02f, -0.85f, 0}, 2, 2, 1.2f).delay(1.7f);
    // Music that is already playing runs on instead of being started again.
    if (!IsSoundPlaying("BGS")) PlaySound("BGS");
}

void MainMenu::play() { LoadScene("selection"); }

void MainMenu::privicy() { OpenUrl(SWEETLAB_PRIVACY_DOCUMENT); }

// ---- MainMenuButton ----

void MainMenuButton::Awake() { ApplySoundSetting(); }

void MainMenuButton::ApplySoundSetting() {
    switch (GetInt("sounds")) {
        case 0: SetSpriteAsset(soundBtn, soundOff); SetMasterVolume(0); break;
        case 1: SetSpriteAsset(soundBtn, soundOn); SetMasterVolume(1); break;
        default: break;  // an unknown value leaves the sound as it is
    }
}

// The back key opens the rate dialog (or, once the player has rated, the exit dialog)
// and closes whatever dialog is open. It acts on the release, so a long press is one action.
void MainMenuButton::Update() {
    if (!BackKeyReleased()) return;
    // Tested before the scene index, so an open dialog can be closed whatever scene is current.
    if (DialgouOpen) {
        SetInt("escbtn", 0);
        HideAllPanel();
        return;
    }
    if (CurrentSceneIndex() != kMainMenuIndex) return;
    if (GetInt("escbtn") != 0) {
        SetInt("escbtn", 0);
        HideAllPanel();
        return;
    }
    SetInt("escbtn", 1);
    if (GetInt("RateUs") != 0) ExitPanelShow();
    else RateUsShow();
}

// Sets both panels, so the rate dialog replaces an open exit dialog rather than joining it.
void MainMenuButton::RateUsShow() {
    DialgouOpen = true;
    DisableAllButtons();
    SetActive(ExistPanel, false);
    SetActive(RateUs, true);
}

void MainMenuButton::ExitPanelShow() {
    DialgouOpen = true;
    DisableAllButtons();
    SetActive(ExistPanel, true);
    SetActive(RateUs, false);
}

void MainMenuButton::HideAllPanel() {
    DialgouOpen = false;
    EnableAllButons();
    SetActive(ExistPanel, false);
    SetActive(RateUs, false);
}

void MainMenuButton::DisableAllButtons() { SetButtonsTouchable(*this, Buttons, false); }
void MainMenuButton::EnableAllButons() { SetButtonsTouchable(*this, Buttons, true); }

void MainMenuButton::ExitApplication() { Quit(); }

void MainMenuButton::GoingToStore() { RateAtStore(*this); }

void MainMenuButton::PrivacyPolicy() { OpenUrl(AdsIds::PrivacyPolicy); }
void MainMenuButton::MoreGames() { OpenUrl(AdsIds::moreGames); }

void MainMenuButton::Disable_Sound() {
    SetSpriteAsset(soundBtn, soundOff);
    SetMasterVolume(0);
    SetInt("sounds", 0);
}

void MainMenuButton::Enable_Sound() {
    SetSpriteAsset(soundBtn, soundOn);
    SetMasterVolume(1);
    SetInt("sounds", 1);
}

// Only a stored 0 counts as off: with 1, or a stray 2, the toggle mutes and stores 0.
void MainMenuButton::Toggle_Sound() {
    if (GetInt("sounds") == 0) Enable_Sound();
    else Disable_Sound();
}

// The listed buttons go off at once, so none can be tapped again during the one-second wait.
void MainMenuButton::playgame() {
    DisableAllButtons();
    CallLater("loadnextlevel", 1);
}

void MainMenuButton::loadnextlevel() { LoadScene(kSelectionIndex); }

// ---- HidePanel, ShowPanel ----

void HidePanel::PanelOff() { CallLater("_delay", 0.2); }
void HidePanel::_delay() { SetActive(object(), false); }

void ShowPanel::PanelOn() { SetActive(panel, true); }

}  // namespace game
