// Touch-blocking panels. An object marked `blockTouches` takes every touch meant for
// what is drawn under it, anywhere on the screen, while it is active: a dim behind a
// dialog does not have to be as wide as the widest screen to keep the scene behind it
// still. Its own children and whatever is drawn over it still get touches. Only the
// topmost blocker counts: everything a lower one would block is under the top one too.
#include "stage/core/stage.h"

namespace stage {

namespace {

bool drawnPart(const Object& o) { return o.sprite || o.image || o.text || o.touch; }

bool below(const Stage::TouchLevel& a, const Stage::TouchLevel& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.order != b.order) return a.order < b.order;
    return a.seq < b.seq;  // the later one in tree order is drawn over the earlier
}

}  // namespace

// Into a buffer kept between presses, so that a held drag does not allocate each frame.
const std::vector<ObjectId>& Stage::activeInTreeOrder() const {
    std::vector<ObjectId>& out = touchOrder_;
    out.clear();
    auto visit = [&](auto& self, ObjectId id) -> void {
        const Object* o = object(id);
        if (!o || !o->activeSelf) return;
        out.push_back(id);
        for (ObjectId c : o->children) self(self, c);
    };
    for (ObjectId r : sceneRoots_) visit(visit, r);
    for (ObjectId r : keptRoots_) visit(visit, r);
    return out;
}

Stage::TouchLevel Stage::touchLevel(const Object& o, size_t seq) const {
    TouchLevel l{o.id, 0, 0, seq};
    sortKey(o, l.rank, l.order);
    return l;
}

bool Stage::isUnder(ObjectId id, ObjectId ancestor) const {
    for (const Object* o = object(id); o; o = object(o->parent))
        if (o->id == ancestor) return true;
    return false;
}

std::optional<Stage::TouchLevel> Stage::touchFloor() const {
    const std::vector<ObjectId>& order = activeInTreeOrder();
    std::optional<TouchLevel> floor;
    for (size_t i = 0; i < order.size(); ++i) {
        const Object* o = object(order[i]);
        if (!o->blockTouches) continue;
        // A blocker with no picture of its own (a panel's root) lies where its lowest
        // picture is; its children follow it in tree order.
        std::optional<TouchLevel> level;
        if (drawnPart(*o)) level = touchLevel(*o, i);
        for (size_t j = i + 1; !drawnPart(*o) && j < order.size() && isUnder(order[j], o->id); ++j) {
            const Object* c = object(order[j]);
            if (!drawnPart(*c)) continue;
            const TouchLevel l = touchLevel(*c, j);
            if (!level || below(l, *level)) level = l;
        }
        if (!level) level = TouchLevel{o->id, -1, 0, i};  // nothing drawn: blocks only the undrawn
        level->blocker = o->id;
        if (!floor || below(*floor, *level)) floor = level;
    }
    return floor;
}

bool Stage::touchReaches(const Object& o, size_t seq, const std::optional<TouchLevel>& floor) const {
    if (!floor) return true;
    if (isUnder(o.id, floor->blocker)) return true;
    return below(*floor, touchLevel(o, seq));
}

bool Stage::touchBlocked(ObjectId id) const {
    const Object* o = object(id);
    if (!o || !activeInHierarchy(id)) return false;
    const std::optional<TouchLevel> floor = touchFloor();
    if (!floor) return false;
    const std::vector<ObjectId>& order = activeInTreeOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == id) return !touchReaches(*o, i, floor);
    return false;
}

}  // namespace stage
