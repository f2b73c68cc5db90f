#pragma once
// The common message box: a text with confirm, cancel and close buttons, on the high UI
// layer (template "MessageBox" of the common module's bundle "Prefab"). Every button hides the
// box; confirm and cancel then call their callback when one is set. The callbacks stay
// stored until the next ShowBox replaces them.
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ormek/Modules/ViewManagerModule/Model_BaseViewComp.h"

namespace ormek {

class CommonModule;
extern template class ModelCompBase<CommonModule>;

class MessageBoxViewComp : public Model_BaseViewComp<CommonModule> {
public:
    engine::Ref<engine::Text> Message;
    engine::Ref<engine::Button> CloseButt, ConfirmButt, CancelButt;
    std::function<void()> ConfirmFun, CancelFun;

    // Loads the box, finds "Msg", "CloseButt", "Butts/ConfirmButt" and "Butts/CancelButt",
    // binds the buttons, hides the box and reports load end.
    void Load(ModelBase* module, const Args& agr) override;

    // Shows MSG with the callbacks (either may be empty), over everything else of its layer.
    void ShowBox(const std::string& msg, std::function<void()> confirmFun,
                 std::function<void()> cancelFun);

    void CloseButtClick();
    void ConfirmButtClick();
    void CancelButttClick();
};

} // namespace ormek
