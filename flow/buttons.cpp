#include "flow/buttons.h"

#include "stage/core/stage.h"

namespace game {

void SetButtonsTouchable(stage::Ops& ops, const std::vector<stage::ObjectId>& buttons, bool on) {
    for (stage::ObjectId id : buttons) {
        const stage::Object* o = ops.stage().object(id);
        if (!o) continue;
        // The 2D and the 3D area are the same part here; the button is its own.
        if (o->touch) ops.SetCollider(id, on);
        if (o->button) ops.SetButton(id, on);
    }
}

}  // namespace game

namespace game {

void ButtonSound::OnPressBegin() { PlaySound(object()); }

}  // namespace game
