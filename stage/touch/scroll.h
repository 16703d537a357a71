// Scroll areas: an object whose `scroll` part is a window (its `view`, centred on the
// object) onto its children (the `content`, laid out for the top-left position). The
// stage owns the finger on them, so every scroll area in the game feels the same:
//   - a press that travels less than the slop is a tap for the item under it; once past
//     the slop it is a swipe that drags the content and never taps;
//   - on release the content coasts and slows down; past an end it follows the finger
//     on a rubber band and springs back;
//   - the mouse wheel scrolls the area under the pointer;
//   - children are drawn and hit only inside the view.
// Scripts move an area only through SetScrollPosition.
#pragma once

#include <optional>

#include "stage/core/components.h"
#include "stage/core/types.h"

namespace stage {

class Stage;
struct Object;

// The offset, in the area's local units, that its position gives its children.
Vec2 ScrollOffset(const ScrollArea& a);
// The world box of an area's view.
Rect ScrollViewBox(const Stage& stage, const Object& area);
// The box that the scroll areas above `id` let it be seen and touched in (their views,
// intersected); none when no scroll area holds it.
std::optional<Rect> ScrollClip(const Stage& stage, ObjectId id);
// The drawn box of `id` lies wholly outside its scroll areas' views.
bool ScrolledOutOfView(const Stage& stage, ObjectId id);
// A script takes over: the area shows this position at once and stops coasting.
void SetScrollArea(ScrollArea& a, float horizontal, float vertical);
// The area coasts or springs back this frame, unless a finger holds it.
void CoastScroll(const Stage& stage, Object& area, float dt);
bool ScrollMoving(const ScrollArea& a);

// The one finger the stage lets scroll an area.
class ScrollFinger {
public:
    static constexpr float kSlop = 0.12f;       // world units a tap may wander
    static constexpr float kWheelStep = 0.75f;  // world units per wheel notch

    // A press: takes the area under it, unless something outside the area is on top.
    void press(Stage& stage, Vec3 world, ObjectId topmostHit);
    // The finger is still down; true from the frame it became a swipe.
    bool move(Stage& stage, Vec3 world);
    void release(Stage& stage);
    // This press must not tap: it swiped, or it caught a coasting area.
    bool noTap() const { return swiping_ || caught_; }
    void wheel(Stage& stage, Vec3 world, float notches, ObjectId topmostHit);

private:
    ObjectId area_;
    Vec3 start_;
    Vec2 startPos_, velocity_;
    double lastTime_ = 0;
    bool swiping_ = false, caught_ = false;
};

}  // namespace stage
