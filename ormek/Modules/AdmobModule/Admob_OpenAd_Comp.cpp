/*
 * Holds one app-open ad and lets state decide what Show does: Loaded presents the held ad, NoLoad
 * asks for a new one, Loading and Playing do nothing. Request moves state to Loading, and its
 * completion moves it to Loaded or back to NoLoad; the presentation events then lead to Playing
 * and, on dismissal or failure, to NoLoad. The ad pointer is handed between threads under adMutex,
 * while state is atomic. SDK callbacks hold the component weakly, so one that arrives after it is
 * gone leaves it alone.
 */
#include "ormek/Modules/AdmobModule/Admob_OpenAd_Comp.h"

#include "engine/core/Debug.h"
#include "ormek/Modules/AdmobModule/AdmobCompSupport.h"
#include "ormek/Modules/AdmobModule/AdmobModule.h"
#include "sdk/mobileads/AppOpenAd.h"

namespace ormek {

void Admob_OpenAd_Comp::Load(ModelBase* module, const Args&) {
    ModelCompBase<AdmobModule>::Load(module, {});
    adUnitId = admob::UnitIdOf(MyModule, AdvType::AppOpenAd);
    state = AdvState::NoLoad;
    LoadEnd();
}

void Admob_OpenAd_Comp::Start(const Args& agr) {
    ModelCompBase<AdmobModule>::Start(agr);
    // An unconfigured kind is skipped here, so starting without an id does not log Request's
    // error.
    if (!adUnitId.empty()) Request();
}

void Admob_OpenAd_Comp::Close() {
    std::shared_ptr<mobileads::AppOpenAd> held;
    {
        // The pointer is moved out under the lock and destroyed after its release, so Destroy does
        // not run with adMutex held.
        std::lock_guard lock(adMutex);
        held = std::move(ad);
        ad = nullptr;
    }
    if (held) held->Destroy();
    ModelCompBase<AdmobModule>::Close();
}

void Admob_OpenAd_Comp::Request() {
    admob::LogRequest("Admob_OpenAd_Comp", adUnitId, state);
    if (adUnitId.empty()) {
        engine::Debug::LogError("Admob_OpenAd_Comp No adUnitId");
        return;
    }
    if (state == AdvState::Loading) return;
    // Set before the SDK call, so that Loading cannot overwrite the result of a quick completion.
    state = AdvState::Loading;
    auto self = admob::WeakSelf(this);
    mobileads::AppOpenAd::Load(
        adUnitId, mobileads::ScreenOrientation::Portrait, mobileads::AdRequest::Builder().Build(),
        [self](std::shared_ptr<mobileads::AppOpenAd> loaded, const mobileads::LoadAdError* error) {
            auto c = self.lock();
            if (!c) {
                // With the component gone nothing else would destroy the ad that has just arrived.
                if (loaded) loaded->Destroy();
                return;
            }
            if (error) {
                engine::Debug::Log("Admob_OpenAd_Comp Failed to load the ad. (reason: " +
                                   error->GetMessage() + ")");
                c->state = AdvState::NoLoad;
                return;
            }
            {
                // The pointer is stored before state becomes Loaded, so a Show that reads Loaded
                // finds the new ad.
                std::lock_guard lock(c->adMutex);
                c->ad = std::move(loaded);
            }
            c->state = AdvState::Loaded;
        });
}

void Admob_OpenAd_Comp::Show() {
    AdvState now = state;
    if (now == AdvState::Loaded) {
        std::shared_ptr<mobileads::AppOpenAd> shown;
        {
            std::lock_guard lock(adMutex);
            // The copy keeps the ad object alive through the subscriptions and Show, even if the
            // member is cleared meanwhile.
            shown = ad;
        }
        if (!shown) return;
        auto self = admob::WeakSelf(this);
        shown->OnAdDidDismissFullScreenContent += [self] {
            if (auto c = self.lock()) c->HandleAdDidDismissFullScreenContent();
        };
        shown->OnAdFailedToPresentFullScreenContent += [self](const mobileads::AdError& error) {
            if (auto c = self.lock()) c->HandleAdFailedToPresentFullScreenContent(error);
        };
        shown->OnAdDidPresentFullScreenContent += [self] {
            if (auto c = self.lock()) c->HandleAdDidPresentFullScreenContent();
        };
        shown->OnAdDidRecordImpression += [self] {
            if (auto c = self.lock()) c->HandleAdDidRecordImpression();
        };
        shown->OnPaidEvent += [self](const mobileads::AdValue& value) {
            if (auto c = self.lock()) c->HandleAdPaided(value);
        };
        shown->Show();
    } else if (now == AdvState::NoLoad) {
        // This call only starts a load; the caller has to call Show again once state is Loaded.
        Request();
    }
}

void Admob_OpenAd_Comp::Hide() {
    std::shared_ptr<mobileads::AppOpenAd> held;
    {
        std::lock_guard lock(adMutex);
        held = std::move(ad);
        ad = nullptr;
    }
    if (held) held->Destroy();
    // From Playing (2), for example, state goes to NoLoad (0) and Request then sets Loading (1);
    // without a unit id it stays NoLoad.
    state = AdvState::NoLoad;
    Request();
}

void Admob_OpenAd_Comp::HandleAdDidDismissFullScreenContent() {
    engine::Debug::Log("Admob_OpenAd_Comp HandleAdDidDismissFullScreenContent");
    state = AdvState::NoLoad; // the next Show requests
}

void Admob_OpenAd_Comp::HandleAdFailedToPresentFullScreenContent(const mobileads::AdError& error) {
    engine::Debug::Log("Admob_OpenAd_Comp HandleAdFailedToPresentFullScreenContent Failed to "
                       "present the ad (reason: " +
                       error.GetMessage() + ")");
    state = AdvState::NoLoad;
}

void Admob_OpenAd_Comp::HandleAdDidPresentFullScreenContent() {
    engine::Debug::Log("Admob_OpenAd_Comp Displayed app open ad");
    // While this holds, a further Show neither presents nor requests.
    state = AdvState::Playing;
}

void Admob_OpenAd_Comp::HandleAdDidRecordImpression() {
    engine::Debug::Log("Admob_OpenAd_Comp Recorded ad impression");
}

void Admob_OpenAd_Comp::HandleAdPaided(const mobileads::AdValue& value) {
    // The text has no closing parenthesis; log readers match it as it stands.
    engine::Debug::Log("Admob_OpenAd_Comp Received paid event. (currency: " + value.CurrencyCode +
                       ", value: " + std::to_string(value.Value));
}

} // namespace ormek
