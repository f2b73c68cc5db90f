#pragma once
// A full-screen ad for the moment the app comes to the front. Made only by the static Load.
// Completions and events arrive on the SDK's event thread.
#include <functional>
#include <memory>
#include <string>

#include "sdk/mobileads/AdEvent.h"
#include "sdk/mobileads/AdRequest.h"
#include "sdk/mobileads/AdTypes.h"

namespace mobileads {

namespace detail {
class AdCore;
}

class AppOpenAd {
public:
    using LoadCallback =
        std::function<void(std::shared_ptr<AppOpenAd> ad, const LoadAdError* error)>;
    static void Load(const std::string& adUnitId, ScreenOrientation orientation,
                     const AdRequest& request, LoadCallback callback);

    ~AppOpenAd();
    AppOpenAd(const AppOpenAd&) = delete;
    AppOpenAd& operator=(const AppOpenAd&) = delete;

private:
    explicit AppOpenAd(std::string adUnitId);
    std::shared_ptr<detail::AdCore> core_;

public:
    AdEvent<>& OnAdDidDismissFullScreenContent;
    AdEvent<AdError>& OnAdFailedToPresentFullScreenContent;
    AdEvent<>& OnAdDidPresentFullScreenContent;
    AdEvent<>& OnAdDidRecordImpression;
    AdEvent<AdValue>& OnPaidEvent;

    bool IsLoaded() const;
    void Show();
    void Destroy();
};

} // namespace mobileads
