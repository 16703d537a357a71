// Overlays: what the stage itself puts over every scene — the stand-in adverts and the
// grown-ups' gate. They are made of ordinary kept objects, so they draw like the rest,
// but no scene owns them and no script drives them: each overlay runs its own frame.
//
// While any overlay holds the scene, the scene stands still: no input reaches it and its
// updates, sequences, delayed calls, tweens, particles and sounds wait. Game time keeps
// counting (replays wait on it), and when the hold ends every due time of the scene moves
// on by the time it was held, so a sequence resumes where it was, not all at once.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "stage/core/types.h"

namespace stage {

class Stage;

class Overlay {
public:
    virtual ~Overlay() = default;
    // Once a frame, after the frame's input is known and before the scene sees it;
    // `dt` is the frame's game time.
    virtual void frame(Stage& stage, double dt) = 0;
    // The scene must stand still while this is true (a full-screen advert, the gate).
    virtual bool holdsScene() const { return false; }
    // Something moves or waits for a time: the window loop must keep stepping.
    virtual bool busy() const { return holdsScene(); }
};

// ---- pieces the overlays are built from ----

namespace overlay {

// Overlays draw on the top layer, above every scene object.
inline constexpr std::string_view kLayer = "Top";
inline constexpr int kBaseOrder = 10000;

// A kept root for one overlay, at the camera's centre. A full-screen one takes every touch
// meant for what lies under it.
ObjectId MakeRoot(Stage& stage, std::string name, bool blockTouches = true);
// A picture under `parent`, at a local position and scale, drawn at kBaseOrder + order.
ObjectId MakePicture(Stage& stage, ObjectId parent, std::string name, std::string_view asset, Vec3 at,
                     Vec2 scale, int order);
// A picture that takes taps in a box of `touchSize` world units (before scale), whether or
// not its art is at hand.
ObjectId MakeButton(Stage& stage, ObjectId parent, std::string name, std::string_view asset, Vec3 at,
                    Vec2 scale, int order, Vec2 touchSize);
// A text line under `parent`.
ObjectId MakeLabel(Stage& stage, ObjectId parent, std::string name, std::string_view text, Vec3 at,
                   float size, int order);
// A screen-wide dim behind a full-screen overlay (wide enough for every screen shape).
ObjectId MakeDim(Stage& stage, ObjectId parent, int order);

// Whether the object is switched on and its touch box (else its drawn box) holds the point.
bool Hit(const Stage& stage, ObjectId id, Vec3 world);

// A tap as the players know it: down on an object and up on the same one. Feed it each
// frame; it answers the object tapped in this frame, if any, from the candidates.
class TapTracker {
public:
    // Candidates are tried in order: the first that holds the point takes it.
    template <class... Ids>
    ObjectId tapped(const Stage& stage, Ids... candidates) {
        const std::array<ObjectId, sizeof...(Ids)> list{candidates...};
        return tapped(stage, std::span<const ObjectId>(list));
    }
    ObjectId tapped(const Stage& stage, std::span<const ObjectId> candidates);
    void reset() { down_ = {}; }

private:
    ObjectId down_;
};

}  // namespace overlay

}  // namespace stage
