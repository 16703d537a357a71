#include "flow/parents.h"

#include <algorithm>

#include "flow/main_menu.h"
#include "flow/scene_flow.h"

namespace game {

namespace care = stage::care;

namespace {
// Letters of the page's font are about this wide for their size, and lines this tall.
constexpr float kLetterWidth = 0.55f, kLineHeight = 1.3f;

std::string chipName(int minutes) { return "limit" + std::to_string(minutes); }
}  // namespace

std::string WrapText(std::string_view text, size_t width) {
    std::string out, line;
    auto endLine = [&] {
        out += line;
        out += '\n';
        line.clear();
    };
    size_t at = 0;
    while (at <= text.size()) {
        const size_t nl = std::min(text.find('\n', at), text.size());
        std::string_view para = text.substr(at, nl - at);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        size_t w = 0;
        bool any = false;
        while (w < para.size()) {
            const size_t start = para.find_first_not_of(' ', w);
            if (start == std::string_view::npos) break;
            const size_t stop = std::min(para.find(' ', start), para.size());
            const std::string_view word = para.substr(start, stop - start);
            if (!line.empty() && line.size() + 1 + word.size() > width) endLine();
            if (!line.empty()) line += ' ';
            line += word;
            any = true;
            w = stop;
        }
        if (any || at < text.size()) endLine();  // an empty line keeps a paragraph apart
        at = nl + 1;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// ---- ParentsPanel ----

void ParentsPanel::Start() {
    SetActive(panel, false);
    SetActive(childSound, GetInt(care::kSoundKeptOff) == 0);
}

// The back key closes the panel, as it closes the menu's dialogs.
void ParentsPanel::Update() {
    if (open_ && BackKeyReleased()) Close();
}

void ParentsPanel::ask() { AskGrownUp("Open"); }

void ParentsPanel::Open() {
    open_ = true;
    menuButtons(false);
    SetActive(panel, true);
    ShowSettings();
    Log("parents: panel open");
}

void ParentsPanel::Close() {
    open_ = false;
    SetActive(panel, false);
    menuButtons(true);
}

// The menu's own buttons stay still under the panel, and its back-key logic counts the
// panel as one of its dialogs, so one press closes it and opens nothing.
void ParentsPanel::menuButtons(bool on) {
    auto* menu = FindScript<MainMenuButton>("MainMenuButton");
    if (!menu) return;
    if (on) {
        menu->EnableAllButons();
        menu->DialgouOpen = false;
    } else {
        menu->DisableAllButtons();
        menu->DialgouOpen = true;
    }
}

void ParentsPanel::flip(size_t which) {
    const ParentSwitch& s = kParentSwitches[which];
    SetInt(s.key, GetInt(s.key, care::DefaultOf(s.key)) != 0 ? 0 : 1);
    showState();
}

void ParentsPanel::setLimit(int minutes) {
    SetInt(care::kPlayLimit, minutes);
    showState();
}

void ParentsPanel::showState() {
    for (const ParentSwitch& s : kParentSwitches)
        SetSpriteAsset(s.object, GetInt(s.key, care::DefaultOf(s.key)) != 0 ? switchOn : switchOff);
    const int limit = GetInt(care::kPlayLimit);
    for (int minutes : kPlayLimits) SetSpriteAsset(chipName(minutes), minutes == limit ? chipOn : chipOff);
    SetActive(childSound, GetInt(care::kSoundKeptOff) == 0);
}

void ParentsPanel::ShowSettings() {
    SetActive(privacy, false);
    SetActive(settings, true);
    showState();
}

// The privacy text is read when the page first shows, one label a line, so the scroll
// area shows each line only while it is in view.
void ParentsPanel::ShowPrivacy() {
    SetActive(settings, false);
    SetActive(privacy, true);
    SetScrollPosition(privacyScroll, 0, 1);
    if (pageMade_) return;
    pageMade_ = true;
    const size_t width = size_t(std::max(10.0f, pageWidth / (textSize * kLetterWidth)));
    const std::string text = WrapText(ContentText(privacyFile), width);
    const float line = textSize * kLineHeight;
    const stage::Vec3 top = GetPosition(privacyScroll) + stage::Vec3{0, pageHeight / 2 - line / 2, 0};
    float lines = 0;
    for (size_t at = 0; at <= text.size(); ++lines) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (end > at) {
            const stage::ObjectId copy = Spawn(privacyLine, top - stage::Vec3{0, lines * line, 0});
            SetParent(copy, privacyScroll);
            SetText(copy, std::string_view(text).substr(at, end - at));
            SetActive(copy, true);
        }
        at = end + 1;
    }
    SetScrollContent(privacyScroll, pageWidth, std::max(lines * line + textSize, pageHeight));
}

// ---- RestScreen ----

void RestScreen::Start() {
    // The music rests too; the menu starts it again.
    if (Find("BGS")) StopSound("BGS");
    StartSequence(goodbye());
}

stage::Sequence RestScreen::goodbye() {
    PlaySound("goodbye");
    co_await stage::Wait(goodbyeTime);
    SetActive(byeText, false);
    SetActive(restText, true);
    SetActive(grownUps, true);
}

void RestScreen::ask() { AskGrownUp("wake"); }

void RestScreen::wake() {
    RestartPlayClock();
    LoadScene(kMainMenuIndex);
}

}  // namespace game
