#include "widgets/bg_sound.h"

#include "stage/core/stage.h"

namespace game {

namespace {

// A keeper kept from an earlier scene, other than `self`.
stage::ObjectId EarlierKeeper(const stage::Stage& stage, stage::ObjectId self) {
    for (stage::ObjectId id : stage.keptObjects()) {
        const stage::Object* o = stage.object(id);
        if (id == self || !o || o->destroyPending) continue;
        for (const auto& s : o->scripts)
            if (s->className() == "BgSoundScript") return id;
    }
    return {};
}

}  // namespace

// Before any Start of the scene, so that the scene's scripts find the music that plays.
void BgSoundScript::Awake() {
    const stage::ObjectId earlier = EarlierKeeper(stage(), object());
    if (!earlier) return;
    const stage::Object* self = stage().object(object());
    if (self && self->sound) SetSoundVolume(earlier, self->sound->volume);  // this scene's level
    SetActive(object(), false);
    DestroyObject(object());
}

void BgSoundScript::Start() { KeepAcrossScenes(object()); }

}  // namespace game
