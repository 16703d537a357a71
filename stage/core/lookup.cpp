// Finding objects: by handle, by name, by path, and the lists of what a scene holds.
// Names are looked up when they are needed; nothing here keeps a pointer.
#include "stage/core/stage.h"

namespace stage {

// Slots are reused, so the index alone proves nothing: the generation must match as well, and a
// handle kept from an earlier occupant gives nullptr instead of the newcomer.
Object* Stage::object(ObjectId id) {
    if (!id || id.index >= slots_.size()) return nullptr;
    Slot& s = slots_[id.index];
    return s.object && s.generation == id.generation ? s.object.get() : nullptr;
}

const Object* Stage::object(ObjectId id) const { return const_cast<Stage*>(this)->object(id); }

// Depth first, a parent before its children, and the first match ends the search. With activeOnly
// a switched-off object hides its whole subtree, so a child that is itself switched on is not
// found beneath it.
ObjectId Stage::findIn(const std::vector<ObjectId>& roots, std::string_view name, bool activeOnly) const {
    struct Finder {
        const Stage& st;
        std::string_view name;
        bool activeOnly;
        ObjectId visit(ObjectId id) const {
            const Object* o = st.object(id);
            if (!o || (activeOnly && !o->activeSelf)) return {};
            if (o->name == name) return id;
            for (ObjectId c : o->children)
                if (ObjectId hit = visit(c)) return hit;
            return {};
        }
    } finder{*this, name, activeOnly};
    for (ObjectId r : roots)
        if (ObjectId hit = finder.visit(r)) return hit;
    return {};
}

// Scene objects come before kept ones, so a name present in both gives the scene's.
ObjectId Stage::find(std::string_view name) const {
    if (ObjectId id = findIn(sceneRoots_, name, true)) return id;
    return findIn(keptRoots_, name, true);
}

ObjectId Stage::findAny(std::string_view name) const {
    if (ObjectId id = findIn(sceneRoots_, name, false)) return id;
    return findIn(keptRoots_, name, false);
}

// Matches one path segment per level: "/menu/play" looks for a root "menu", then for "play" among
// its children. When the rest is not found under one "menu", the loop goes on to the next of that
// name. Switched-off objects match too.
ObjectId Stage::findPathIn(const std::vector<ObjectId>& roots, std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return {};
    size_t cut = path.find('/');
    std::string_view head = path.substr(0, cut);
    std::string_view rest = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
    for (ObjectId r : roots) {
        const Object* o = object(r);
        if (!o || o->name != head) continue;
        if (rest.empty()) return r;
        if (ObjectId hit = findPathIn(o->children, rest)) return hit;
    }
    return {};
}

ObjectId Stage::findPath(std::string_view path) const {
    if (ObjectId id = findPathIn(sceneRoots_, path)) return id;
    return findPathIn(keptRoots_, path);
}

std::vector<ObjectId> Stage::roots() const {
    std::vector<ObjectId> out(sceneRoots_);
    out.insert(out.end(), keptRoots_.begin(), keptRoots_.end());
    return out;
}

// Returns a snapshot of ids, switched-off objects included; an id may go stale later, so resolve
// it through object() before use.
std::vector<ObjectId> Stage::objectsUnder(const std::vector<ObjectId>& roots) const {
    std::vector<ObjectId> out;
    // Pre-order, as the frame walks the tree.
    auto visit = [&](auto& self, ObjectId id) -> void {
        const Object* o = object(id);
        if (!o) return;
        out.push_back(o->id);
        for (size_t i = 0; i < o->children.size(); ++i) self(self, o->children[i]);
    };
    for (ObjectId r : roots) visit(visit, r);
    return out;
}

std::vector<ObjectId> Stage::sceneObjects() const { return objectsUnder(sceneRoots_); }

std::vector<ObjectId> Stage::keptObjects() const { return objectsUnder(keptRoots_); }

// Climbs from the object to its root, putting each name in front; an unknown id gives an empty
// string. Siblings of one name share a path, so findPath may lead back to a different object.
std::string Stage::pathOf(ObjectId id) const {
    std::string path;
    for (const Object* o = object(id); o; o = object(o->parent)) path = path.empty() ? o->name : o->name + "/" + path;
    return path;
}

// One switched-off ancestor is enough to make the answer false; the climb ends where the parent id
// resolves to no object.
bool Stage::activeInHierarchy(ObjectId id) const {
    const Object* o = object(id);
    if (!o) return false;
    for (; o; o = object(o->parent))
        if (!o->activeSelf) return false;
    return true;
}

}  // namespace stage
