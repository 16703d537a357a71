// The grown-ups' corner: a small lock in a corner of the menu asks the gate and opens the
// parents' panel, with its switches (music, sound effects, the sound kept off, assist mode,
// calmer motion), the play-time limit, rate, more games and the privacy page. And the rest
// screen that a spent play time leads to, which only the gate leaves.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "stage/care/care.h"
#include "stage/core/script.h"

namespace game {

// One switch of the panel: its picture's object and its key in the settings store.
struct ParentSwitch {
    std::string_view object, key;
};
inline constexpr std::array<ParentSwitch, 5> kParentSwitches{{
    {"musicSwitch", stage::care::kMusic},
    {"effectsSwitch", stage::care::kEffects},
    {"soundOffSwitch", stage::care::kSoundKeptOff},
    {"assistSwitch", stage::care::kAssist},
    {"calmSwitch", stage::care::kCalmMotion},
}};
// The play-time choices, in minutes (0: no limit); each has a chip "limit<minutes>".
inline constexpr std::array<int, 4> kPlayLimits{0, 10, 20, 30};

// Wraps text into lines of at most `width` characters, keeping its paragraphs.
std::string WrapText(std::string_view text, size_t width);

class ParentsPanel : public stage::Script {
public:
    stage::ObjectId panel;       // the panel, closed until a grown-up opens it
    stage::ObjectId settings;    // its page of switches
    stage::ObjectId privacy;     // its privacy page
    stage::ObjectId childSound;  // the child's sound button, hidden while a parent keeps the sound off
    stage::ObjectId privacyLine; // the privacy page's line of text, copied for each line
    stage::ObjectId privacyScroll;
    std::string privacyFile = "privacy.txt";
    float pageWidth = 9, pageHeight = 5, textSize = 0.3f;  // the scroll area's view and its letters
    std::string switchOn, switchOff, chipOn, chipOff;  // sprite assets

    void Start() override;
    void Update() override;

    void ask();        // the lock: the gate first
    void Open();       // after the gate
    void Close();
    void music() { flip(0); }
    void effects() { flip(1); }
    void soundOff() { flip(2); }
    void assist() { flip(3); }
    void calm() { flip(4); }
    void limit0() { setLimit(0); }
    void limit10() { setLimit(10); }
    void limit20() { setLimit(20); }
    void limit30() { setLimit(30); }
    void ShowPrivacy();
    void ShowSettings();

    static void Describe(stage::ScriptClass<ParentsPanel>& c) {
        c.field("panel", &ParentsPanel::panel)
            .field("settings", &ParentsPanel::settings)
            .field("privacy", &ParentsPanel::privacy)
            .field("childSound", &ParentsPanel::childSound)
            .field("privacyLine", &ParentsPanel::privacyLine)
            .field("privacyScroll", &ParentsPanel::privacyScroll)
            .field("privacyFile", &ParentsPanel::privacyFile)
            .field("pageWidth", &ParentsPanel::pageWidth)
            .field("pageHeight", &ParentsPanel::pageHeight)
            .field("textSize", &ParentsPanel::textSize)
            .field("switchOn", &ParentsPanel::switchOn)
            .field("switchOff", &ParentsPanel::switchOff)
            .field("chipOn", &ParentsPanel::chipOn)
            .field("chipOff", &ParentsPanel::chipOff)
            .op("ask", &ParentsPanel::ask)
            .op("Open", &ParentsPanel::Open)
            .op("Close", &ParentsPanel::Close)
            .op("music", &ParentsPanel::music)
            .op("effects", &ParentsPanel::effects)
            .op("soundOff", &ParentsPanel::soundOff)
            .op("assist", &ParentsPanel::assist)
            .op("calm", &ParentsPanel::calm)
            .op("limit0", &ParentsPanel::limit0)
            .op("limit10", &ParentsPanel::limit10)
            .op("limit20", &ParentsPanel::limit20)
            .op("limit30", &ParentsPanel::limit30)
            .op("ShowPrivacy", &ParentsPanel::ShowPrivacy)
            .op("ShowSettings", &ParentsPanel::ShowSettings);
    }

private:
    void flip(size_t which);
    void setLimit(int minutes);
    void showState();
    void menuButtons(bool on);
    bool open_ = false;
    bool pageMade_ = false;
};

// Where a spent play time leads: a goodbye with a calm picture and sound, then a quiet
// screen whose only way out is the grown-ups' lock. The back key does nothing here.
class RestScreen : public stage::Script {
public:
    float goodbyeTime = 5;  // seconds of goodbye before the lock shows
    stage::ObjectId byeText, restText, grownUps;  // the goodbye's words, the rest's, the lock

    void Start() override;
    stage::Sequence goodbye();
    void ask();
    void wake();

    static void Describe(stage::ScriptClass<RestScreen>& c) {
        c.field("goodbyeTime", &RestScreen::goodbyeTime)
            .field("byeText", &RestScreen::byeText)
            .field("restText", &RestScreen::restText)
            .field("grownUps", &RestScreen::grownUps)
            .op("ask", &RestScreen::ask)
            .op("wake", &RestScreen::wake);
    }
};

}  // namespace game
