#include "app/autoplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "stage/core/object.h"
#include "stage/touch/scroll.h"

namespace app {

namespace {

using stage::Object;
using stage::ObjectId;
using stage::Rect;
using stage::Stage;
using stage::Vec2;
using stage::Vec3;

// A child's pace, in seconds of game time.
constexpr double kTapHold = 0.1;              // a finger's tap
constexpr double kLookLo = 0.6, kLookHi = 1.1;  // looking at a new finger before following it
constexpr double kPathLook = 2.2;             // watching a moving finger for its whole way
constexpr double kAfterLo = 0.5, kAfterHi = 1.0;  // between one thing and the next
constexpr double kGlideSpeed = 3.0;           // world units a second, a drag across the table
constexpr double kStirSweep = 0.8;            // one way across the bowl
constexpr double kHoldLimit = 14;             // the longest a finger stays on one thing
constexpr double kStuckAfter = 40;            // nothing done for this long: the run is stuck
constexpr double kSceneLongest = 150;         // no scene takes a child this long
constexpr double kLongWait = 5;               // a wait the watch reports

constexpr float kNear = 1.6f;    // how far from a fingertip a child still sees what it points at
constexpr float kMoved = 0.35f;  // a finger that went further than this shows a way to drag

// The sweets and the pictures a child picks them by in the selection.
struct SweetPick {
    std::string_view sweet, pick;
};
constexpr std::array<SweetPick, 3> kSweetPicks{{{"jelly", "jelly"}, {"lollipop", "lolli"}, {"chocolate", "coco"}}};

// What a child leaves alone: the grown-ups' buttons, the pause button, the sound switch
// and the ways out that are not home. A lock plays a video; the card of an advert
// opens a page.
bool LeftAlone(std::string_view name) {
    static constexpr std::array<std::string_view, 10> kNames{
        "pause", "sound", "rate", "rateus", "moreGames", "privacy", "yes", "replay", "adCard", "exit"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end() || name.starts_with("lock");
}

ObjectId RootOf(const Stage& st, ObjectId id) {
    for (const Object* o = st.object(id); o && o->parent; o = st.object(o->parent)) id = o->parent;
    return id;
}

bool InOverlay(const Stage& st, ObjectId id) {
    const Object* root = st.object(RootOf(st, id));
    if (!root) return false;
    static constexpr std::array<std::string_view, 4> kOverlays{"AdInterstitial", "AdVideo", "AdBanner",
                                                               "ParentalGate"};
    return std::find(kOverlays.begin(), kOverlays.end(), root->name) != kOverlays.end();
}

bool Drawn(const Stage& st, ObjectId id) {
    const Object* o = st.object(id);
    if (!o || !st.activeInHierarchy(id)) return false;
    const bool shown = (o->sprite && o->sprite->drawn && !o->sprite->asset.empty()) ||
                       (o->image && o->image->drawn && !o->image->asset.empty());
    if (!shown || st.worldAlpha(id) <= 0.3f || stage::ScrolledOutOfView(st, id)) return false;
    // On the screen: what waits off its edge to come in is not seen yet.
    const Rect b = st.spriteBounds(id);
    const Vec2 c = st.worldToScreen({(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2, 0});
    const Vec2 size = st.screenSize();
    return c.x >= 0 && c.y >= 0 && c.x <= size.x && c.y <= size.y;
}

bool IsFinger(const Object& o) {
    return o.sprite && (o.sprite->asset == "hint/finger" || o.sprite->asset == "widgets/finger_tap");
}

// A point under an advert or the gate: a finger there would touch that instead.
bool Covered(const Stage& st, Vec2 at) {
    for (ObjectId id : st.keptObjects()) {
        const Object* o = st.object(id);
        if (!o || o->name == "adClose" || !InOverlay(st, id) || !Drawn(st, id)) continue;
        if (st.spriteBounds(id).contains(at.x, at.y)) return true;
    }
    return false;
}

// Something a finger can do something with: a button that is on, or a thing that
// answers a press, drawn and not under a panel that takes every touch.
// The toys of the waits, as a child sees them: snowflakes to pop, frost to wipe.
bool IsToy(const Object& o) {
    return o.sprite && (o.sprite->asset == "freezing/snowflake_big" || o.sprite->asset == "freezing/frost_patch");
}

// A touch area with no picture of its own over something that is drawn (the giggling
// bowl's): on the screen where its place is.
bool OnScreenArea(const Stage& st, ObjectId id) {
    const Object* o = st.object(id);
    if (o->sprite || o->image || !o->touch || !o->touch->on || o->scripts.empty() || !st.activeInHierarchy(id))
        return false;
    const Vec3 p = st.worldPosition(id);
    const Vec2 c = st.worldToScreen(p), size = st.screenSize();
    return c.x >= 0 && c.y >= 0 && c.x <= size.x && c.y <= size.y;
}

bool Touchable(const Stage& st, ObjectId id) {
    const Object* o = st.object(id);
    if (!o || LeftAlone(o->name) || InOverlay(st, id) || st.touchBlocked(id)) return false;
    if (!Drawn(st, id)) return OnScreenArea(st, id);
    if (IsToy(*o)) return true;
    // A button that is off is a thing at rest, whatever its touch area says.
    if (o->button) return o->button->on;
    return o->touch && o->touch->on && !o->scripts.empty();
}

bool Draggable(const Stage& st, ObjectId id) {
    const Object* o = st.object(id);
    return Touchable(st, id) && !(o->button && o->button->on) && o->touch;
}

Vec2 Centre(const Rect& r) { return {(r.minX + r.maxX) / 2, (r.minY + r.maxY) / 2}; }
Vec2 Flat(Vec3 v) { return {v.x, v.y}; }
float Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

float DistanceToBox(const Rect& r, Vec2 p) {
    const float dx = std::max({r.minX - p.x, 0.0f, p.x - r.maxX});
    const float dy = std::max({r.minY - p.y, 0.0f, p.y - r.maxY});
    return std::hypot(dx, dy);
}

// The box where `id` is seen, cut to its panel's view when it sits in one.
Rect SeenBox(const Stage& st, ObjectId id) {
    Rect b = st.spriteBounds(id);
    if (const auto clip = stage::ScrollClip(st, id))
        b = {std::max(b.minX, clip->minX), std::max(b.minY, clip->minY), std::min(b.maxX, clip->maxX),
             std::min(b.maxY, clip->maxY)};
    return b;
}

// Our finger picture points up and to the left: its tip is near the top left of its box.
Vec2 Tip(const Stage& st, ObjectId finger) {
    const Rect b = st.spriteBounds(finger);
    return {b.minX + 0.12f * (b.maxX - b.minX), b.minY + 0.83f * (b.maxY - b.minY)};
}

// Where to put a finger on `id`: the point of its box nearest to `towards`, a little
// inside, where the thing really takes the touch; else the middle of its box.
Vec2 PressPoint(const Stage& st, ObjectId id, Vec2 towards) {
    const Rect b = SeenBox(st, id);
    const float inX = 0.25f * (b.maxX - b.minX), inY = 0.25f * (b.maxY - b.minY);
    const Vec2 p{std::clamp(towards.x, b.minX + inX, b.maxX - inX), std::clamp(towards.y, b.minY + inY, b.maxY - inY)};
    const Object* o = st.object(id);
    if (o && o->touch && st.touchAreaAt({p.x, p.y, 0}) == id) return p;
    return Centre(b);
}

ObjectId Nearest(const Stage& st, Vec2 at, bool draggableOnly) {
    ObjectId best;
    float bestDistance = kNear;
    for (ObjectId id : st.sceneObjects()) {
        if (draggableOnly ? !Draggable(st, id) : !Touchable(st, id)) continue;
        const float d = DistanceToBox(SeenBox(st, id), at);
        if (d < bestDistance) bestDistance = d, best = id;
    }
    return best;
}

// A drawn, touchable object of exactly that name.
ObjectId Offered(const Stage& st, std::string_view name) {
    const ObjectId id = st.find(name);
    return id && Touchable(st, id) ? id : ObjectId{};
}

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

}  // namespace

const std::vector<std::string>& Autoplay::Sweets() {
    static const std::vector<std::string> kSweets{"jelly", "lollipop", "chocolate"};
    return kSweets;
}

std::vector<std::string> Autoplay::Chains(std::string_view which) {
    if (which == "all") return Sweets();
    for (const std::string& s : Sweets())
        if (s == which) return {s};
    return {};
}

Autoplay::Autoplay(std::vector<std::string> chains, uint64_t seed, bool loop)
    : chains_(std::move(chains)), loop_(loop), rng_(seed) {}

bool Autoplay::resting(const Stage& st, ObjectId id, double now, double forSeconds) {
    const Vec3 at = st.worldPosition(id);
    auto [it, made] = still_.try_emplace(id.index, Seen{at, now});
    if (!made && Distance(Flat(it->second.at), Flat(at)) > 0.01f) it->second = {at, now};
    return now - it->second.since >= forSeconds;
}

void Autoplay::tap(const Stage& st, ObjectId what, Vec2 at, double now) {
    const Object* o = st.object(what);
    if (Covered(st, at) && !(o && o->name == "adClose")) {
        pause(0.3, 0.5, now);  // wait until it is out of the way
        return;
    }
    st.log().info("autoplay: tap " + (o ? o->name : std::string("the screen")));
    Gesture g;
    g.kind = Gesture::Kind::Tap;
    g.from = g.to = at;
    g.start = now;
    gesture_ = g;
    // The arrow and the ways on take the scene away in a moment: no second tap.
    if (o && (o->name == "next" || o->name == "home" || o->name == "play")) pause(1.5, 2.0, now);
}

void Autoplay::pause(double lo, double hi, double now) { pauseUntil_ = std::max(pauseUntil_, now + uniform(lo, hi)); }

void Autoplay::sceneChanged(const Stage& st, double now) {
    const std::string before = scene_;
    scene_ = st.sceneName();
    sceneSince_ = now;
    gesture_.reset();
    watch_.reset();
    still_.clear();
    picked_.clear();
    swipes_ = 0;
    bites_ = 0;
    lastAction_ = now;
    pause(kAfterLo, kAfterHi, now);
    st.log().info("autoplay: in " + scene_);
    // Home again from a sweet's chain: that sweet is done.
    if (scene_ == "Scene1" && chainStart_ >= 0 && before != "selection" && before != "splash") {
        std::string line = "autoplay: " + chains_[chain_] + " from the menu and home again in " +
                           Seconds(now - chainStart_) + "; longest wait with nothing to do " + Seconds(longestQuiet_);
        if (!longestQuietAt_.empty()) line += " (" + longestQuietAt_ + ")";
        st.log().info(line);
        chainStart_ = -1;
        if (++chain_ >= chains_.size()) {
            if (loop_) chain_ = 0;
            else finished_ = true;
            st.log().info(loop_ ? "autoplay: every sweet made; once more" : "autoplay: every sweet made, home");
        }
    }
}

// The watch: how long the child has had nothing to look at, touch or follow.
void Autoplay::keepWatch(const Stage& st, double now, bool lively) {
    if (chainStart_ < 0) return;
    if (lively) {
        if (quietSince_ >= 0) {
            const double quiet = now - quietSince_;
            const std::string where = "in " + quietScene_ + " from " + Seconds(quietInto_) + " into it";
            if (quiet > longestQuiet_) {
                longestQuiet_ = quiet;
                longestQuietAt_ = where;
            }
            if (quiet > kLongWait)
                st.log().info("autoplay: waited " + Seconds(quiet) + " with nothing to do " + where);
        }
        quietSince_ = -1;
    } else if (quietSince_ < 0) {
        quietSince_ = now;
        quietScene_ = scene_;
        quietInto_ = now - sceneSince_;
    }
}

bool Autoplay::letGo(const Stage& st, const Gesture& g, Vec2 finger) const {
    const Object* o = st.object(g.held);
    if (!o || !st.activeInHierarchy(g.held)) return true;  // it went, or it is put away
    const Vec2 at = Flat(st.worldPosition(g.held));
    if (g.kind == Gesture::Kind::Stir) {
        // The whisk follows the finger while it stirs (held to its height); once the
        // mixture is done it goes its own way.
        return std::abs(at.y - g.restAt.y) > 0.5f || std::abs(at.x - (finger.x + g.offset.x)) > 0.8f;
    }
    // Held still over its place, the thing stays put until the game takes it on.
    return g.arrived && Distance(at, g.restAt) > 0.25f;
}

// Plays the gesture under way one frame on; the finger is down while it lasts.
stage::InputFrame Autoplay::perform(const Stage& st, double now) {
    stage::InputFrame in;
    Gesture& g = *gesture_;
    ++g.frames;
    const double t = now - g.start;
    Vec2 finger = g.from;
    bool done = false;
    switch (g.kind) {
        case Gesture::Kind::Back:
            in.backDown = g.frames <= 2;
            done = g.frames > 2;
            break;
        case Gesture::Kind::Tap:
            done = t >= kTapHold && g.frames > 1;
            break;
        case Gesture::Kind::Swipe: {
            const double k = std::clamp(t / g.glide, 0.0, 1.0);
            finger = {float(g.from.x + (g.to.x - g.from.x) * k), float(g.from.y + (g.to.y - g.from.y) * k)};
            done = k >= 1 && g.frames > 2;
            break;
        }
        case Gesture::Kind::Drag: {
            const double k = std::clamp(t / g.glide, 0.0, 1.0);
            // Eased, as a hand slows down over the place it aims at.
            const double e = 1 - (1 - k) * (1 - k);
            finger = {float(g.from.x + (g.to.x - g.from.x) * e), float(g.from.y + (g.to.y - g.from.y) * e)};
            if (k >= 1 && !g.arrived && t >= g.glide + 0.3) {
                g.arrived = true;
                g.restAt = Flat(st.worldPosition(g.held));
                g.window = {t, g.restAt, finger};
            }
            if (g.arrived) {
                // A held finger is never quite still. While the thing still moves with it,
                // the game wants it there; once it no longer does, the game has it.
                const double a = 2 * 3.14159265 * (t - g.glide) / 1.2;
                finger = {g.to.x + 0.12f * float(std::sin(a)), g.to.y + 0.12f * float(1 - std::cos(a)) / 2};
                const Vec2 at = Flat(st.worldPosition(g.held));
                g.window.objectMoved = std::max(g.window.objectMoved, Distance(at, g.window.object));
                g.window.fingerMoved = std::max(g.window.fingerMoved, Distance(finger, g.window.finger));
                if (t - g.window.start >= 0.6) {
                    if (g.window.fingerMoved > 0.1f && g.window.objectMoved < 0.02f) done = true;
                    g.window = {t, at, finger};
                }
            }
            done = done || (g.frames > 1 && letGo(st, g, finger)) || t >= g.glide + g.limit;
            if (!g.arrived && t < g.glide) done = false;
            if (!st.object(g.held)) done = true;
            break;
        }
        case Gesture::Kind::Stir: {
            // Across the bowl and back, again and again.
            const double phase = std::fmod(t / kStirSweep, 2.0);
            const double k = phase < 1 ? phase : 2 - phase;
            const double e = k * k * (3 - 2 * k);
            finger = {float(g.from.x + (g.to.x - g.from.x) * e), g.from.y};
            done = (t > 0.3 && letGo(st, g, finger)) || t >= g.limit;
            break;
        }
    }
    pointer_ = finger;
    if (!done) {
        if (g.kind != Gesture::Kind::Back) {
            in.pointerDown = true;
            in.touches = 1;
        }
    } else {
        gesture_.reset();
        lastAction_ = now;
        pause(kAfterLo, kAfterHi, now);
    }
    in.pointer = st.worldToScreen({finger.x, finger.y, 0});
    return in;
}

// A finger on the screen: look at it a while, then do what it shows. Still, it points
// at a thing to tap (or, when the thing has no button, to stir); moving, it shows the
// way to drag from its start to its end.
bool Autoplay::followFinger(const Stage& st, double now) {
    ObjectId finger;
    for (ObjectId id : st.sceneObjects()) {
        const Object* o = st.object(id);
        if (o && IsFinger(*o) && Drawn(st, id) && !InOverlay(st, id)) {
            finger = id;
            break;
        }
    }
    if (!finger) {
        watch_.reset();
        return false;
    }
    if (!watch_ || watch_->finger != finger) {
        watch_ = Watch{finger, now, {}};
        watch_->since += uniform(0, kLookHi - kLookLo);  // some children look longer
    }
    Watch& w = *watch_;
    w.tips.push_back(Tip(st, finger));
    const double looked = now - w.since;
    float far = 0;
    for (const Vec2& p : w.tips) far = std::max(far, Distance(p, w.tips.front()));
    const bool moving = far > kMoved;
    if (looked < kLookLo || (moving && looked < kPathLook)) return true;

    if (!moving) {
        const Vec2 tip = w.tips.back();
        const ObjectId target = Nearest(st, tip, false);
        if (!target) return true;  // it points at something not ready yet: look on
        const Object* o = st.object(target);
        watch_.reset();
        if (o->button && o->button->on) {
            tap(st, target, PressPoint(st, target, tip), now);
            return true;
        }
        // A thing to stir: across and back over the bowl.
        Gesture g;
        g.kind = Gesture::Kind::Stir;
        g.held = target;
        g.from = PressPoint(st, target, tip);
        g.to = {g.from.x - 3.0f, g.from.y};
        g.start = now;
        g.limit = kHoldLimit;
        g.offset = {st.worldPosition(target).x - g.from.x, st.worldPosition(target).y - g.from.y};
        g.restAt = Flat(st.worldPosition(target));
        gesture_ = g;
        st.log().info("autoplay: stir " + o->name);
        return true;
    }

    // The way: the finger goes from the start to the end and jumps back to go again.
    Vec2 start = w.tips.front(), end = w.tips.back();
    bool jumped = false;
    for (size_t i = 1; i < w.tips.size(); ++i)
        if (Distance(w.tips[i], w.tips[i - 1]) > kMoved) {
            end = w.tips[i - 1];
            start = w.tips[i];
            jumped = true;
        }
    if (!jumped) {
        // Only part of the way seen: its two far ends, the start beside what is dragged.
        float best = 0;
        for (const Vec2& a : w.tips)
            for (const Vec2& b : w.tips)
                if (Distance(a, b) > best) best = Distance(a, b), start = a, end = b;
        if (!Nearest(st, start, true) && Nearest(st, end, true)) std::swap(start, end);
    }
    const ObjectId held = Nearest(st, start, true);
    if (!held) {
        watch_.reset();
        pause(0.3, 0.6, now);
        return true;
    }
    watch_.reset();
    Gesture g;
    g.kind = Gesture::Kind::Drag;
    g.held = held;
    g.from = PressPoint(st, held, start);
    g.to = {g.from.x + end.x - start.x, g.from.y + end.y - start.y};
    g.start = now;
    g.glide = std::max(0.8, double(Distance(g.from, g.to)) / kGlideSpeed);
    g.limit = kHoldLimit;
    gesture_ = g;
    st.log().info("autoplay: drag " + st.object(held)->name);
    return true;
}

// The item panel: one tile of every kind on the sweet, swiping the panel to find the
// kinds not yet seen; a tile is tapped only while the panel lies still.
bool Autoplay::decorate(const Stage& st, double now) {
    std::vector<ObjectId> tiles;
    ObjectId panel;
    for (ObjectId id : st.sceneObjects()) {
        const Object* o = st.object(id);
        if (!o || !o->name.starts_with("item_") || !o->button || !st.activeInHierarchy(id)) continue;
        if (!panel)
            for (const Object* p = st.object(o->parent); p; p = st.object(p->parent))
                if (p->scroll) {
                    panel = p->id;
                    break;
                }
        tiles.push_back(id);
    }
    if (tiles.empty() || !panel) return false;
    // One of every kind on: the arrow will come.
    size_t kinds = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const std::string& op = st.object(tiles[i])->button->operation;
        bool first = true;
        for (size_t j = 0; j < i; ++j) first &= st.object(tiles[j])->button->operation != op;
        kinds += first;
    }
    if (picked_.size() >= kinds) return false;
    const Object* area = st.object(panel);
    // The panel's pictures stand still: it is not sliding in or coasting.
    const bool still = resting(st, tiles.front(), now, 0.3);
    if (!resting(st, panel, now, 0.3) || !still) return true;
    for (ObjectId id : tiles) {
        const Object* o = st.object(id);
        if (!Touchable(st, id)) continue;
        const Rect seen = SeenBox(st, id);
        const Rect whole = st.spriteBounds(id);
        if ((seen.maxY - seen.minY) < 0.7f * (whole.maxY - whole.minY)) continue;  // half out of view
        bool locked = false;
        for (ObjectId c : o->children)
            if (const Object* k = st.object(c); k && k->name.starts_with("lock") && Drawn(st, c)) locked = true;
        if (locked) continue;
        if (std::find(picked_.begin(), picked_.end(), o->button->operation) != picked_.end()) continue;
        picked_.push_back(o->button->operation);
        tap(st, id, Centre(seen), now);
        return true;
    }
    // Nothing new in view: swipe along the panel; at an end, the other way.
    const Rect view = stage::ScrollViewBox(st, *area);
    const float before = area->scroll->vertical;
    if (swipes_ > 0 && std::abs(before - lastVertical_) < 1e-3f) swipeDirection_ = -swipeDirection_;
    lastVertical_ = before;
    ++swipes_;
    Gesture g;
    g.kind = Gesture::Kind::Swipe;
    const float x = (view.minX + view.maxX) / 2, h = view.maxY - view.minY;
    const float mid = (view.minY + view.maxY) / 2;
    // A finger drawn down shows what is above.
    g.from = {x, mid + swipeDirection_ * 0.3f * h};
    g.to = {x, mid - swipeDirection_ * 0.3f * h};
    g.start = now;
    g.glide = 0.45;
    gesture_ = g;
    st.log().info(swipeDirection_ > 0 ? "autoplay: swipe the panel down" : "autoplay: swipe the panel up");
    pause(1.0, 1.4, now);
    return true;
}

// The meal: bite the sweet here and there until the ways on come forward, then home.
bool Autoplay::eat(const Stage& st, double now) {
    const ObjectId home = Offered(st, "home");
    const ObjectId sweet = st.find("candy");
    if (!home) return false;
    const Object* h = st.object(home);
    const bool forward = h->localScale.x > 0.99f;
    if (sweet && Touchable(st, sweet) && !forward && bites_ < 12) {
        const Rect b = st.spriteBounds(sweet);
        const Vec2 at{float(uniform(b.minX + 0.25 * (b.maxX - b.minX), b.maxX - 0.25 * (b.maxX - b.minX))),
                      float(uniform(b.minY + 0.25 * (b.maxY - b.minY), b.maxY - 0.25 * (b.maxY - b.minY)))};
        ++bites_;
        tap(st, sweet, at, now);
        pause(0.25, 0.5, now);
        return true;
    }
    if (!resting(st, home, now, 0.3)) return true;
    tap(st, home, Centre(SeenBox(st, home)), now);
    return true;
}

void Autoplay::look(const Stage& st, double now) {
    // An advert: wait for its close button and take it. The grown-ups' gate is never
    // ours to answer: back out of it.
    if (const ObjectId close = st.find("adClose"); close && Drawn(st, close)) return tap(st, close, Centre(SeenBox(st, close)), now);
    if (st.find("AdInterstitial") || st.find("AdVideo")) return;
    if (st.find("ParentalGate")) {
        Gesture g;
        g.kind = Gesture::Kind::Back;
        g.start = now;
        gesture_ = g;
        st.log().info("autoplay: back, out of the grown-ups' gate");
        return;
    }
    // A question in a panel (rate us?): not now.
    if (const ObjectId no = Offered(st, "no")) return tap(st, no, Centre(SeenBox(st, no)), now);

    if (decorate(st, now)) return;
    if (followFinger(st, now)) return;
    if (const ObjectId next = Offered(st, "next"); next && resting(st, next, now, 0.3))
        return tap(st, next, Centre(SeenBox(st, next)), now);
    if (eat(st, now)) return;
    // The selection: the sweet of this chain, once it has landed.
    if (chain_ < chains_.size())
        for (const SweetPick& s : kSweetPicks)
            if (s.sweet == chains_[chain_])
                if (const ObjectId pick = Offered(st, s.pick); pick && resting(st, pick, now, 0.3)) {
                    return tap(st, pick, Centre(SeenBox(st, pick)), now);
                }
    // The menu: the play button, once it has jumped in.
    if (const ObjectId play = Offered(st, "play"); play && now - sceneSince_ > 2.5) {
        if (chainStart_ < 0) {
            chainStart_ = now;
            longestQuiet_ = 0;
            longestQuietAt_.clear();
            quietSince_ = -1;
            st.log().info("autoplay: making the " + chains_[chain_]);
        }
        return tap(st, play, Centre(SeenBox(st, play)), now);
    }
    // Nothing shown and nothing on the way: play with what is there now and then, as a
    // waiting child does (the ways on and the other sweets are not toys).
    if (now - lastAction_ < toyAfter_) return;
    static constexpr std::array<std::string_view, 6> kWays{"next", "home", "play", "jelly", "lolli", "coco"};
    for (ObjectId id : st.sceneObjects()) {
        const Object* o = st.object(id);
        if (!Touchable(st, id) || std::find(kWays.begin(), kWays.end(), o->name) != kWays.end()) continue;
        toyAfter_ = uniform(2.5, 4.0);
        return tap(st, id, PressPoint(st, id, Centre(SeenBox(st, id))), now);
    }
}

stage::InputFrame Autoplay::next(const Stage& st) {
    const double now = st.time();
    if (st.sceneName() != scene_) sceneChanged(st, now);

    // The watch: a hint, something to touch, or a finger on the screen.
    bool lively = gesture_.has_value();
    for (ObjectId id : st.sceneObjects()) {
        if (lively) break;
        const Object* o = st.object(id);
        if (!o) continue;
        if (IsFinger(*o) ? Drawn(st, id) : Touchable(st, id) && o->name != "home") lively = true;
    }
    keepWatch(st, now, lively);

    stage::InputFrame in;
    // While an advert or the gate holds the scene, only they are looked at, at once.
    if (!finished_ && !gesture_ && (now >= pauseUntil_ || st.sceneHeld())) look(st, now);
    if (gesture_) {
        in = perform(st, now);
    } else {
        in.pointer = st.worldToScreen({pointer_.x, pointer_.y, 0});
    }
    down_ = in.pointerDown;
    if (!finished_ && !stuck_ && now - lastAction_ > kStuckAfter)
        stuck_ = "autoplay: nothing to do for " + Seconds(now - lastAction_) + " in " + scene_;
    if (!finished_ && !stuck_ && now - sceneSince_ > kSceneLongest)
        stuck_ = "autoplay: still in " + scene_ + " after " + Seconds(now - sceneSince_);
    return in;
}

}  // namespace app
