#pragma once
// The version manager's own information output: the view "DefaultInfoOutView" (template of
// the module's bundle "Prefab", high UI layer) with the bars "Progress1" (the whole task) and
// "Progress2" (the current file), each with its text "Describe". Errors go to the common
// message box: confirm runs the retry, cancel quits the application.
//
// The view shows itself with the first report and hides when the check is over. The second
// bar shows only with the two-value report, its text giving the current file's percentage.
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ormek/Modules/VersionManagerModule/IVersionManageInfoOutComp.h"
#include "ormek/Modules/ViewManagerModule/Model_BaseViewComp.h"

namespace ormek {

class VersionManagerModule;
extern template class ModelCompBase<VersionManagerModule>;

class VersionManageDefaultInfoOutComp : public Model_BaseViewComp<VersionManagerModule>,
                                        public IVersionManageInfoOutComp {
public:
    engine::Ref<engine::Slider> Progress1, Progress2;
    engine::Ref<engine::Text> Describe1, Describe2;

    // Creates the view, finds its bars and texts, hides it and reports load end.
    void Load(ModelBase* module, const Args& agr) override;

    void UpdataView(const std::string& TitleStr, const std::string& DescribeStr,
                    float Progress) override;
    void UpdataView(const std::string& TitleStr, const std::string& DescribeStr, float Progress01,
                    float Progress02) override;
    void CheckVersionError(VersionCheckErrorType errtype, std::function<void()> retryFunc) override;
    void CheckFinished() override { Hide(); }

    // The message box text of an error type; nullptr for a value without one.
    static const char* ErrorText(VersionCheckErrorType errtype);

private:
    void ShowIfHidden();
};

} // namespace ormek
