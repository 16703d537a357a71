// Edge anchoring: a button that belongs to an edge or corner of the screen (pause, home,
// sound, rate, ...) keeps its place there at every screen shape. Its authored position is
// an offset from that edge point, in world units; the offset is put back whenever the
// screen changes shape, so a tablet shows the same margin as a phone.
#pragma once

#include <optional>
#include <string_view>

#include "stage/core/types.h"

namespace stage {

class Stage;
struct TweenSpec;

enum class Edge { TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight };

// The component: which edge, and the edge point now counted into the object's place.
struct EdgeAnchor {
    Edge edge = Edge::TopLeft;
    Vec2 applied;
    bool operator==(const EdgeAnchor&) const = default;
};

inline constexpr std::string_view kEdgeNames =
    "top-left, top, top-right, left, right, bottom-left, bottom, bottom-right";
std::optional<Edge> ParseEdge(std::string_view name);

// The edge point of a screen whose visible half width and half height are `half`.
Vec2 EdgePoint(Edge edge, Vec2 half);

// A freshly made anchored object: its authored offset becomes a place at the edge.
void PlaceAtEdge(Stage& stage, ObjectId id);
// Moves the ends of a position tween by `d` (a relative one needs nothing): a preset
// move of an anchored object is measured from the same edge as its place.
void ShiftPositionSpec(TweenSpec& spec, Vec2 d);
// The screen changed shape: every anchored object (switched off or not) and its moves
// follow its edge. Cheap when nothing is anchored; allocates nothing.
void FollowEdges(Stage& stage);

}  // namespace stage
