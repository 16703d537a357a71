// A scene object: a name, a place in the tree, a transform, and the parts it carries.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stage/core/components.h"
#include "stage/core/types.h"

namespace stage {

class Script;

// A live object; its components (sprite, image, text, button, ...) are the Parts it holds.
struct Object : Parts {
    std::string name;  // exact and case-sensitive
    ObjectId id;
    ObjectId parent;
    std::vector<ObjectId> children;  // in authored order
    bool activeSelf = true;

    Vec3 localPosition;
    Vec3 localRotation;  // degrees; z turns the picture, x and y only squash it
    Vec3 localScale{1, 1, 1};

    std::vector<std::unique_ptr<Script>> scripts;

    bool kept = false;              // KeepAcrossScenes: owned by the run, not the scene
    bool destroyPending = false;    // DestroyObject asked; goes at the end of the frame
    bool isTemplate = false;        // a piece kept inactive for Spawn
    uint64_t sceneSerial = 0;       // the scene load that made it
};

}  // namespace stage
