#include "app/monkey.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "stage/core/services.h"

namespace app {

stage::Vec2 Monkey::pickPoint(const stage::Stage& stage, stage::Vec2 screen) {
    if (uniform(0, 1) < 0.5) {
        std::vector<stage::ObjectId> touchable;
        for (stage::ObjectId id : stage.sceneObjects()) {
            const stage::Object* o = stage.object(id);
            if (o && (o->touch || o->button) && stage.activeInHierarchy(id)) touchable.push_back(id);
        }
        if (!touchable.empty()) {
            const auto id = touchable[size_t(uniform(0, double(touchable.size()))) % touchable.size()];
            const stage::Vec2 at = stage.worldToScreen(stage.worldPosition(id));
            // A little off the middle, as a child's finger lands.
            return {std::clamp(float(at.x + uniform(-20, 20)), 0.0f, screen.x - 1),
                    std::clamp(float(at.y + uniform(-20, 20)), 0.0f, screen.y - 1)};
        }
    }
    return {float(uniform(0, screen.x)), float(uniform(0, screen.y))};
}

void Monkey::begin(const stage::Stage& stage, stage::Vec2 screen) {
    const double roll = uniform(0, 1);
    from_ = pickPoint(stage, screen);
    to_ = from_;
    if (roll < 0.40) {
        kind_ = Kind::Tap, framesTotal_ = 1 + int(uniform(0, 4)), ++taps_;
    } else if (roll < 0.75) {
        kind_ = Kind::Drag, framesTotal_ = 5 + int(uniform(0, 80)), ++drags_;
        to_ = pickPoint(stage, screen);
    } else if (roll < 0.85) {
        kind_ = Kind::Hold, framesTotal_ = 20 + int(uniform(0, 180)), ++holds_;
    } else if (roll < 0.88) {
        // Rare: the back key leaves the scene, and the monkey should see the scenes too.
        kind_ = Kind::Back, framesTotal_ = 1 + int(uniform(0, 3)), ++backs_;
    } else {
        kind_ = Kind::Idle, framesTotal_ = int(uniform(0, 60));
    }
    framesLeft_ = framesTotal_;
}

void Monkey::watch(stage::Logger& log) {
    log.addSink([adverts = adverts_](stage::Logger::Level, std::string_view text) {
        constexpr std::string_view kShowing = "ads: showing ";
        if (!text.starts_with(kShowing)) return;
        const std::string_view rest = text.substr(kShowing.size());
        adverts->insert(std::string(rest.substr(0, rest.find(' '))));  // video, interstitial, banner
    });
}

namespace {

bool isPanel(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("panel") != std::string::npos;
}

}  // namespace

// What the last frame reached: a button that fired, a panel or the gate that came up.
void Monkey::look(const stage::Stage& stage) {
    scenes_.insert(stage.sceneName());
    if (stage.buttonsFired() != buttonsSeen_) {
        buttonsSeen_ = stage.buttonsFired();
        buttons_.insert(stage.sceneName() + ":" + stage.lastButtonFired());
    }
    const bool gate = bool(stage.find("ParentalGate"));
    gateOpened_ += gate && !gateShowing_;
    gateShowing_ = gate;
    // Panels are looked for every few frames: one stays up far longer than that.
    if (looks_++ % 4) return;
    std::set<std::string> open;
    for (stage::ObjectId id : stage.sceneObjects()) {
        const stage::Object* o = stage.object(id);
        if (o && isPanel(o->name) && stage.activeInHierarchy(id)) open.insert(stage.sceneName() + ":" + stage.pathOf(id));
    }
    for (const auto& p : open)
        if (!openPanels_.count(p)) panels_.insert(p);
    openPanels_ = std::move(open);
}

stage::InputFrame Monkey::next(const stage::Stage& stage, stage::Vec2 screen) {
    look(stage);
    stage::InputFrame in;
    // Between gestures the finger stays where the last one ended: a release is over what
    // was pressed, so a tap on a button fires it.
    in.pointer = to_;
    if (framesLeft_ <= 0) {
        // A frame with nothing down between gestures, so that each starts with a press.
        if (kind_ != Kind::Idle)
            kind_ = Kind::Idle, framesLeft_ = framesTotal_ = 1;
        else
            begin(stage, screen);
    }
    --framesLeft_;
    const float t = framesTotal_ > 0 ? 1 - float(framesLeft_) / float(framesTotal_) : 1;
    switch (kind_) {
        case Kind::Idle:
            break;
        case Kind::Back:
            in.backDown = true;
            break;
        case Kind::Tap:
        case Kind::Hold:
        case Kind::Drag:
            in.pointerDown = true;
            in.touches = 1;
            in.pointer = {from_.x + (to_.x - from_.x) * t, from_.y + (to_.y - from_.y) * t};
            break;
    }
    return in;
}

std::string Monkey::summary() const {
    std::string names;
    for (const auto& s : scenes_) names += (names.empty() ? "" : ", ") + s;
    return "monkey: " + std::to_string(taps_) + " taps, " + std::to_string(drags_) + " drags, " +
           std::to_string(holds_) + " holds, " + std::to_string(backs_) + " back presses; scenes: " + names;
}

namespace {

std::string counted(const std::set<std::string>& names) {
    std::string out = std::to_string(names.size());
    for (const auto& n : names) out += (n == *names.begin() ? " (" : ", ") + n;
    return names.empty() ? out : out + ")";
}

}  // namespace

std::string Monkey::coverage() const {
    return "monkey covered: scenes " + std::to_string(scenes_.size()) + ", buttons " + std::to_string(buttons_.size()) +
           ", panels " + counted(panels_) + ", gate " + std::to_string(gateOpened_) + ", adverts " + counted(*adverts_);
}

}  // namespace app
