/*
 * Finds the text and buttons of the loaded box, routes clicks to member handlers and keeps the
 * callbacks of the latest ShowBox. Load has to run first, since it fills the widget references. A
 * missing widget is logged and then skipped, so the others keep working.
 */
#include "ormek/Modules/CommonModule/MessageBoxViewComp.h"

#include "engine/core/Debug.h"
#include "ormek/Modules/CommonModule/CommonModule.h"

namespace ormek {

namespace {
template <class T> T* Widget(engine::GameObject* view, const char* path) {
    engine::Transform* t = view->transform()->Find(path);
    T* widget = t ? t->GetComponent<T>() : nullptr;
    if (!widget) engine::Debug::LogError(std::string("MessageBox has no ") + path);
    return widget;
}
} // namespace

void MessageBoxViewComp::Load(ModelBase* module, const Args&) {
    Model_BaseViewComp<CommonModule>::Load(module, {std::string("MessageBox"), UILevel::HightUI});
    engine::GameObject* go = UIGameobject.get();
    // Without the view's object nothing is bound and load end is not reported.
    if (!go) return;
    Message = Widget<engine::Text>(go, "Msg");
    CloseButt = Widget<engine::Button>(go, "CloseButt");
    ConfirmButt = Widget<engine::Button>(go, "Butts/ConfirmButt");
    CancelButt = Widget<engine::Button>(go, "Butts/CancelButt");
    // The buttons live in the view's object; the handlers ask whether the view still does.
    std::weak_ptr<ModelCompBase<>> weak = weak_from_this();
    auto bind = [&](engine::Button* button, void (MessageBoxViewComp::*handler)()) {
        if (!button) return;
        button->onClick.AddListener([weak, handler] {
            if (auto self = std::static_pointer_cast<MessageBoxViewComp>(weak.lock()))
                ((*self).*handler)();
        });
    };
    bind(CloseButt.get(), &MessageBoxViewComp::CloseButtClick);
    bind(ConfirmButt.get(), &MessageBoxViewComp::ConfirmButtClick);
    bind(CancelButt.get(), &MessageBoxViewComp::CancelButttClick);
    Hide();
    ModelCompBase<>::LoadEnd();
}

void MessageBoxViewComp::ShowBox(const std::string& msg, std::function<void()> confirmFun,
                                 std::function<void()> cancelFun) {
    // Replaced before the box appears, so a click cannot run an earlier caller's callback; an
    // empty argument clears the old one.
    ConfirmFun = std::move(confirmFun);
    CancelFun = std::move(cancelFun);
    if (auto* text = Message.get()) text->SetText(msg);
    Show();
}

void MessageBoxViewComp::CloseButtClick() {
    // Neither callback runs, so closing tells the caller nothing.
    Hide();
}

// The callbacks run from copies: a callback that shows the box again replaces the stored ones
// while it is still running.
void MessageBoxViewComp::ConfirmButtClick() {
    // Hiding comes first so that a callback which calls ShowBox leaves the box visible; hiding
    // afterwards would close the new message.
    Hide();
    if (auto confirm = ConfirmFun) confirm();
}

void MessageBoxViewComp::CancelButttClick() {
    Hide();
    if (auto cancel = CancelFun) cancel();
}

} // namespace ormek
