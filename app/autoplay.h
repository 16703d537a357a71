// Autoplay: the game plays itself the way a child who follows the hint fingers does,
// from the menu through the chosen sweets and home again. It looks only at what is
// drawn — the fingers and where they go, buttons whose taps are on, the next arrow, the
// sweet on the plate, the tiles of the item panel — and answers with a finger of its
// own, as the monkey does, with a child's pauses between. It never taps the grown-ups'
// buttons, the pause button or an advert (only an advert's close button).
//
// On the way it keeps a watch: a stretch of play with no hint drawn, nothing to touch
// and no touch going on is a wait, and every chain logs its time and longest wait.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "stage/core/stage.h"

namespace app {

class Autoplay {
public:
    // The sweets in the order they are made: "jelly", "lollipop", "chocolate".
    static const std::vector<std::string>& Sweets();
    // "jelly" → {"jelly"}; "all" → every sweet; anything else: empty.
    static std::vector<std::string> Chains(std::string_view which);

    Autoplay(std::vector<std::string> chains, uint64_t seed, bool loop);

    // The input for the next frame.
    stage::InputFrame next(const stage::Stage& stage);
    bool finished() const { return finished_; }
    // Something went wrong: nothing to do for too long. Says where.
    const std::optional<std::string>& stuck() const { return stuck_; }

private:
    struct Gesture {
        enum class Kind { Tap, Drag, Stir, Swipe, Back } kind = Kind::Tap;
        stage::Vec2 from, to;        // world
        double start = 0, glide = 0; // when it began; how long the finger takes to `to`
        double limit = 0;            // the longest it holds on
        stage::ObjectId held;        // what the finger took (drag, stir)
        stage::Vec2 offset;          // the held object's place less the finger's
        stage::Vec2 restAt;          // where the held thing stood once the finger arrived
        bool arrived = false;
        struct Window {
            double start = 0;
            stage::Vec2 object, finger;  // where each was when it began
            float objectMoved = 0, fingerMoved = 0;
        } window;                    // the last moments of a hold
        int frames = 0;
    };
    struct Watch {
        stage::ObjectId finger;
        double since = 0;
        std::vector<stage::Vec2> tips;
    };

    void look(const stage::Stage& stage, double now);
    bool followFinger(const stage::Stage& stage, double now);
    bool decorate(const stage::Stage& stage, double now);
    bool eat(const stage::Stage& stage, double now);
    void tap(const stage::Stage& stage, stage::ObjectId what, stage::Vec2 at, double now);
    void pause(double lo, double hi, double now);
    stage::InputFrame perform(const stage::Stage& stage, double now);
    bool letGo(const stage::Stage& stage, const Gesture& g, stage::Vec2 finger) const;
    void keepWatch(const stage::Stage& stage, double now, bool lively);
    void sceneChanged(const stage::Stage& stage, double now);

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

    std::vector<std::string> chains_;
    size_t chain_ = 0;
    bool loop_ = false, finished_ = false;
    std::optional<std::string> stuck_;
    std::mt19937_64 rng_;

    std::string scene_;
    double sceneSince_ = 0;
    std::optional<Gesture> gesture_;
    std::optional<Watch> watch_;
    double pauseUntil_ = 0;
    double lastAction_ = 0;
    double toyAfter_ = 3;  // a wait this long, and it plays with what is there
    bool down_ = false;  // the finger was down last frame
    stage::Vec2 pointer_;

    // Where touchable things stood and since when, to tap only what has come to rest.
    struct Seen {
        stage::Vec3 at;
        double since = 0;
    };
    std::map<uint32_t, Seen> still_;
    bool resting(const stage::Stage& stage, stage::ObjectId id, double now, double forSeconds = 0.25);

    // This scene's picks in the item panel, by what a tile does; the way it swipes.
    std::vector<std::string> picked_;
    int swipeDirection_ = 1;
    float lastVertical_ = -1;
    int swipes_ = 0;
    int bites_ = 0;

    // The watch over the chain under way.
    double chainStart_ = -1;
    double quietSince_ = -1;
    double longestQuiet_ = 0;
    std::string longestQuietAt_;
    std::string quietScene_;
    double quietInto_ = 0;
};

}  // namespace app
