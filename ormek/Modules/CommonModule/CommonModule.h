#pragma once
// The common dialogs: a message box, timed tips and a busy view, all on the high UI layer
// and created when the module loads (from the module's bundle "Prefab").
#include <functional>
#include <memory>
#include <string>

#include "ormek/ManagerContorBase.h"
#include "ormek/Modules/CommonModule/LoadingViewComp.h"
#include "ormek/Modules/CommonModule/MessageBoxViewComp.h"
#include "ormek/Modules/CommonModule/TipsViewComp.h"

namespace ormek {

class CommonModule : public ManagerContorBase<CommonModule> {
public:
    std::shared_ptr<::ormek::LoadingViewComp> LoadingViewComp;
    std::shared_ptr<MessageBoxViewComp> MessageBoxComp;
    std::shared_ptr<::ormek::TipsViewComp> TipsViewComp;

    using ManagerContorBase<CommonModule>::Load;
    // Adds the resource component and the three views (each loads by itself).
    void Load(const Args& agr) override;

    // The message box with MSG; the callbacks may be empty and replace earlier ones.
    void ShowBox(const std::string& msg, std::function<void()> confirmFun = {},
                 std::function<void()> cancelFun = {});
    // A tip with MESSAGE (a copy of the template "Tips") over the earlier ones, destroyed TIME
    // seconds of game time later.
    void ShowTips(const std::string& message, float time);
    // Not counted: one hide after several shows hides the view.
    void ShowLoadingView();
    void HideLoadingView();
};

} // namespace ormek
