/*
 * Shows update progress on two bars and sends errors to a message box. Load looks the widgets up
 * once and keeps references to them. Both UpdataView overloads write through those references and
 * skip a widget that is null, so a view lacking one part still shows the rest. CheckVersionError
 * leaves the view alone and hands the retry to CommonModule's box.
 */
#include "ormek/Modules/VersionManagerModule/VersionManageDefaultInfoOutComp.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "ormek/Modules/CommonModule/CommonModule.h"
#include "ormek/Modules/VersionManagerModule/VersionManagerModule.h"

namespace ormek {

namespace {

// PATH is relative to the view, a slash leading to a child. A missing object and an object without
// the component both log the same line and give nullptr.
template <class T> T* Widget(engine::GameObject* view, const char* path) {
    engine::Transform* t = view->transform()->Find(path);
    T* widget = t ? t->GetComponent<T>() : nullptr;
    if (!widget) engine::Debug::LogError(std::string("DefaultInfoOutView has no ") + path);
    return widget;
}

// A progress value as the bar and the percentage show it: within 0..1 (the unpack's sum
// of sizes can pass 1, and an empty file's is not a number).
float Shown(float progress) {
    // This test comes first because NaN compares false with both bounds below and would pass
    // through them. Infinity also gives 0, not 1.
    if (!std::isfinite(progress)) return 0;
    return progress < 0 ? 0 : (progress > 1 ? 1 : progress);
}

} // namespace

const char* VersionManageDefaultInfoOutComp::ErrorText(VersionCheckErrorType errtype) {
    switch (errtype) {
    case VersionCheckErrorType::CannotAccessResService:
        return "无法访问远程资源服务器";
    case VersionCheckErrorType::AppVersionTooLow:
        return "当前App版本过低!";
    case VersionCheckErrorType::ResDownlooadError:
        return "资源下载异常!";
    }
    return nullptr;
}

void VersionManageDefaultInfoOutComp::Load(ModelBase* module, const Args&) {
    Model_BaseViewComp<VersionManagerModule>::Load(
        module, {std::string("DefaultInfoOutView"), UILevel::HightUI});
    engine::GameObject* go = UIGameobject.get();
    if (!go) return;
    Progress1 = Widget<engine::Slider>(go, "Progress1");
    Describe1 = Widget<engine::Text>(go, "Progress1/Describe");
    Progress2 = Widget<engine::Slider>(go, "Progress2");
    Describe2 = Widget<engine::Text>(go, "Progress2/Describe");
    // Hidden before load end is reported, so the bars stay out of sight until the first progress
    // report.
    Hide();
    ModelCompBase<>::LoadEnd();
}

void VersionManageDefaultInfoOutComp::ShowIfHidden() {
    engine::GameObject* go = UIGameobject.get();
    if (go && !go->activeSelf()) Show();
}

void VersionManageDefaultInfoOutComp::UpdataView(const std::string& TitleStr,
                                                 const std::string& DescribeStr, float Progress) {
    ShowIfHidden();
    if (auto* bar = Progress1.get()) bar->SetValue(Shown(Progress));
    if (auto* text = Describe1.get()) text->SetText(TitleStr + DescribeStr);
    // Describe2 sits under Progress2, so its text disappears with the bar.
    if (auto* bar = Progress2.get()) bar->gameObject()->SetActive(false);
}

void VersionManageDefaultInfoOutComp::UpdataView(const std::string& TitleStr,
                                                 const std::string& DescribeStr, float Progress01,
                                                 float Progress02) {
    ShowIfHidden();
    if (auto* bar = Progress1.get()) bar->SetValue(Shown(Progress01));
    if (auto* text = Describe1.get()) text->SetText(TitleStr + DescribeStr);
    if (auto* bar = Progress2.get()) {
        bar->gameObject()->SetActive(true);
        bar->SetValue(Shown(Progress02));
    }
    // Rounding down keeps 100% for a full bar: 0.999 gives 99%, while 1.3 is first cut to 1 and
    // gives 100%.
    if (auto* text = Describe2.get())
        text->SetText(std::to_string(int(std::floor(Shown(Progress02) * 100))) + "%");
}

void VersionManageDefaultInfoOutComp::CheckVersionError(VersionCheckErrorType errtype,
                                                        std::function<void()> retryFunc) {
    const char* text = ErrorText(errtype);
    if (!text) return;
    auto* common = CommonModule::InstanceOrNull();
    // An instance may exist without being in the Start state; then the error is only logged and
    // retryFunc is not called.
    if (!common || common->State != ModelBaseState::Start) {
        engine::Debug::LogError(std::string("VersionManagerModule: ") + text +
                                " (no CommonModule running to ask the player)");
        return;
    }
    // The lambda owns a copy of retryFunc, so it outlives this call; the test matters because
    // calling an empty std::function throws.
    auto confirm = [retryFunc] {
        if (retryFunc) retryFunc();
    };
    common->ShowBox(text, confirm, &VersionManagerModule::QuitApplication);
}

} // namespace ormek
