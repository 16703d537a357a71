/*
 * Walks the mask's slash-separated path down from the group, matching one child name per step; the
 * first child with that name wins, and a step with no match gives none.
 */
#include "stage/draw/mask.h"

#include "stage/core/stage.h"

namespace stage {

ObjectId MaskHoles(const Stage& stage, ObjectId group) {
    const Object* o = stage.object(group);
    if (!o || !o->mask) return {};
    std::string_view path = o->mask->holes;
    ObjectId at = group;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Object* here = stage.object(at);
        ObjectId found;
        for (ObjectId child : here->children)
            if (const Object* c = stage.object(child); c && c->name == name) {
                found = child;
                break;
            }
        if (!found) return {};
        at = found;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    // An empty path leaves `at` on the group, which must not cut itself.
    return at == group ? ObjectId{} : at;
}

}  // namespace stage
