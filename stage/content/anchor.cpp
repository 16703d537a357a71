#include "stage/content/anchor.h"

#include "stage/core/stage.h"

namespace stage {

namespace {

struct Named {
    std::string_view name;
    Edge edge;
};
constexpr Named kEdges[] = {
    {"top-left", Edge::TopLeft},   {"top", Edge::Top},
    {"top-right", Edge::TopRight}, {"left", Edge::Left},
    {"right", Edge::Right},        {"bottom-left", Edge::BottomLeft},
    {"bottom", Edge::Bottom},      {"bottom-right", Edge::BottomRight},
};

Vec2 halfScreen(const Stage& stage) {
    const Vec2 s = stage.screenSize();
    return {Stage::kCameraHalfHeight * s.x / s.y, Stage::kCameraHalfHeight};
}

// Moves the object by `d` in the world, with every move of its that is measured in the
// world, so a tween under way still lands at its edge, and the pose its animation
// controller plays about.
void shiftBy(Stage& stage, Object& o, Vec2 d) {
    const Vec3 before = o.localPosition;
    const Vec3 p = stage.worldPosition(o.id);
    stage.setWorldPosition(o.id, {p.x + d.x, p.y + d.y, p.z});
    stage.tweens().shiftPositions(o.id, d);
    if (o.animator && o.animator->hasBase)
        o.animator->basePos = o.animator->basePos + (o.localPosition - before);
}

void follow(Stage& stage, ObjectId id, Vec2 half) {
    Object* o = stage.object(id);
    if (!o) return;
    if (o->anchor) {
        const Vec2 now = EdgePoint(o->anchor->edge, half);
        const Vec2 d{now.x - o->anchor->applied.x, now.y - o->anchor->applied.y};
        if (d.x != 0 || d.y != 0) shiftBy(stage, *o, d);
        o->anchor->applied = now;
    }
    for (size_t i = 0; i < o->children.size(); ++i) follow(stage, o->children[i], half);
}

}  // namespace

std::optional<Edge> ParseEdge(std::string_view name) {
    for (const Named& n : kEdges)
        if (n.name == name) return n.edge;
    return std::nullopt;
}

Vec2 EdgePoint(Edge edge, Vec2 half) {
    switch (edge) {
        case Edge::TopLeft:
            return {-half.x, half.y};
        case Edge::Top:
            return {0, half.y};
        case Edge::TopRight:
            return {half.x, half.y};
        case Edge::Left:
            return {-half.x, 0};
        case Edge::Right:
            return {half.x, 0};
        case Edge::BottomLeft:
            return {-half.x, -half.y};
        case Edge::Bottom:
            return {0, -half.y};
        case Edge::BottomRight:
            return {half.x, -half.y};
    }
    return {};
}

void PlaceAtEdge(Stage& stage, ObjectId id) {
    Object* o = stage.object(id);
    if (!o || !o->anchor) return;
    // The offset is from the edge in the world, whatever the parent: set the world place.
    const Vec2 edge = EdgePoint(o->anchor->edge, halfScreen(stage));
    const Vec3 offset = o->localPosition;
    o->anchor->applied = edge;
    stage.setWorldPosition(id, {edge.x + offset.x, edge.y + offset.y, stage.worldPosition(id).z});
}

void ShiftPositionSpec(TweenSpec& spec, Vec2 d) {
    if (spec.relative) return;  // an offset from wherever it starts moves along by itself
    switch (spec.property) {
        case TweenProperty::Position:
        case TweenProperty::Jump:
            spec.to.x += d.x, spec.to.y += d.y;
            spec.from.x += d.x, spec.from.y += d.y;
            break;
        case TweenProperty::PositionX:
            spec.to.x += d.x, spec.from.x += d.x;
            break;
        case TweenProperty::PositionY:  // a single number sits in x
            spec.to.x += d.y, spec.from.x += d.y;
            break;
        default:
            break;
    }
}

void FollowEdges(Stage& stage) {
    const Vec2 half = halfScreen(stage);
    for (ObjectId id : stage.sceneRootList()) follow(stage, id, half);
    for (ObjectId id : stage.keptRootList()) follow(stage, id, half);
}

}  // namespace stage
