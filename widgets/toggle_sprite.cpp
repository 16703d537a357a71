#include "widgets/toggle_sprite.h"

#include "stage/core/stage.h"

namespace game {

void Toggle_Sprite::OnEnable() {
    if (onOffRandomly) onOffAfterTime = float(RandomBetween(minRange, maxRange));
    StartSequence(Toggle());
}

// One cycle: the other picture after a period, the resting one and the sound after
// the next. The period is read at every wait, so a change shows on the next one.
stage::Sequence Toggle_Sprite::Toggle() {
    for (;;) {
        co_await stage::Wait(onOffAfterTime);
        show(1);
        co_await stage::Wait(onOffAfterTime);
        show(0);
        const stage::Object* o = stage().object(object());
        if (o && o->sound) PlaySound(object());
    }
}

void Toggle_Sprite::show(int entry) {
    const stage::Object* o = stage().object(object());
    if (!o) return;
    if (spritesToToggle.size() < 2) {
        stage().contentError("content: scene \"" + CurrentSceneName() + "\": object \"" + o->name +
                             "\": Toggle_Sprite needs two pictures in spritesToToggle");
        return;
    }
    if (!o->sprite && !o->image) {
        stage().contentError("content: scene \"" + CurrentSceneName() + "\": object \"" + o->name +
                             "\": Toggle_Sprite needs a sprite or an interface image");
        return;
    }
    // SetSpriteAsset shows it on the sprite renderer, or on the image where there is none.
    SetSpriteAsset(object(), spritesToToggle[size_t(entry)]);
}

}  // namespace game
