// Stateless helpers for screen sizes and touches. Nothing in the game needs them
// today; they are kept for scripts that want a length on a 1280x720 reference
// screen or a quick "was this area tapped" check.
#pragma once

#include <string>
#include <vector>

#include "stage/core/ops.h"
#include "stage/core/stage.h"

namespace game {

class AppController {
public:
    static constexpr float kReferenceWidth = 1280;
    static constexpr float kReferenceHeight = 720;

    // A length on the reference screen, in pixels of this screen, and back.
    static float getMWidth(const stage::Ops& ops, float pWidth);
    static float getMHeight(const stage::Ops& ops, float pHeight);
    static float getRWidth(const stage::Ops& ops, float pWidth);
    static float getRHeight(const stage::Ops& ops, float pHeight);

    static void ButtonsOff(stage::Ops& ops, const std::vector<stage::ObjectId>& offButton, bool trueOrFalse);
    static void CollidersOff(stage::Ops& ops, const std::vector<stage::ObjectId>& offCollider, bool trueOrFalse);
};

class Utility {
public:
    using Phase = stage::InputState::Phase;

    static bool isTouched(const stage::Ops& ops);
    static bool isClicked_2D(const stage::Ops& ops, stage::ObjectId collider);
    static bool isClicked_2Dlayer(const stage::Ops& ops, stage::ObjectId collider,
                                  const std::vector<std::string>& layers);
    static stage::Vec2 getPositionVector2(const stage::Ops& ops);
    static Phase getTouched_Phase2D(const stage::Ops& ops, int index);
    static stage::ObjectId getCollider2DFromOverlapArea(const stage::Ops& ops, stage::ObjectId collider,
                                                        const std::vector<std::string>& layers);

    // Last results, kept class-wide.
    static inline bool touched = false;
    static inline bool clicked = false;
    static inline stage::Vec2 position;
    static inline Phase phase = Phase::None;
    static inline stage::ObjectId overlapped;

    static void ResetRun();
};

// The world box of an object's touch area.
stage::Rect TouchAreaBox(const stage::Stage& stage, stage::ObjectId id);

}  // namespace game
