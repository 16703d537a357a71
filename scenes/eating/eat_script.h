// The bite script on the sweet of an eating scene: every press crunches, a press inside
// the bite area leaves a bite where the finger touched, and from the eighth bite on each
// bite plays the scene's cheer. The bite itself is a copy of "DPM" under "cont", which
// the content keeps among the holes of the sweet's cut-out group.
#pragma once

#include <cstdint>
#include <memory>

#include "drag/drag.h"
#include "stage/core/script.h"

namespace game {

// Where a press counts as a bite; a press on an edge does not.
inline constexpr stage::Rect kBiteArea{-2.0f, -0.57f, 3.0f, 2.43f};
inline constexpr int kBitesToCheer = 8;

// Places a copy of "DepthMask" inside a small square, while the bite flag is up.
// Nothing in the game calls it; it is kept for content that wants it.
class FinalScene : public stage::Script {
public:
    void AddMask(float x, float y);
    static void Describe(stage::ScriptClass<FinalScene>&) {}
};

class EatScript : public stage::Script {
public:
    void OnPressBegin() override;

    SubscriberList ActionDownEvent;  // after each press has been handled
    SubscriberList ActionMoveEvent;  // never raised: only the start of a press bites
    SubscriberList ActionUpEvent;    // never raised

    static void Describe(stage::ScriptClass<EatScript>&) {}

private:
    stage::Vec3 screenPoint;  // only its depth is read, and nothing sets it
    stage::Vec3 offset;       // the world point of the last press
    int32_t j = 0;            // bites since the scene began
    std::unique_ptr<FinalScene> fsScript = std::make_unique<FinalScene>();  // made with us, never used
};

}  // namespace game
