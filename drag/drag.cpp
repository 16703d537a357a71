#include "drag/drag.h"

namespace game {

SubscriberList::Callback SubscriberList::Make(std::function<void()> fn) {
    return std::make_shared<const std::function<void()>>(std::move(fn));
}
SubscriberList::SubscriberList() : list_(std::make_shared<const List>()) {}
void SubscriberList::subscribe(Callback) {}
void SubscriberList::unsubscribe(const Callback&) {}
void SubscriberList::raise() const {}
size_t SubscriberList::size() const { return 0; }

const DragRule* DragRuleFor(std::string_view objectName) {
    for (const DragRule& r : kDragRules)
        if (r.name == objectName) return &r;
    return nullptr;
}

void Drag::OnPressBegin() {}
void Drag::OnPressMove() {}
void Drag::OnPressEnd() {}
void Drag::comp() {}
void Drag::cm() {}
void Drag::cm1() {}

void Drag::Describe(stage::ScriptClass<Drag>& c) {
    c.op("comp", &Drag::comp).op("cm", &Drag::cm).op("cm1", &Drag::cm1);
}

}  // namespace game
