#pragma once
// What the house network puts in the window (main thread only; nothing is made headless).
#include <functional>
#include <memory>
#include <string>

namespace mobileads::detail {

struct OverlayState {
    std::string kind;     // "Interstitial", "Rewarded", ...
    std::string creative; // "top", "arena", "tip"
    bool rewarded = false;
    double countdown = 0; // seconds left
    bool closeable = false;
    bool rewardGiven = false;
    std::string rewardText; // "10 coins"
};

// The full-screen ad: the creative card, a countdown, the reward and a close button.
class AdOverlay {
public:
    // ON_CLOSE runs when the close button is pressed.
    static std::unique_ptr<AdOverlay> Create(const std::string& creativesBundle,
                                             std::function<void()> onClose);
    virtual ~AdOverlay() = default;
    virtual void Update(const OverlayState& state) = 0;
    // Lets go of the scene objects without destroying them (their engine is going away).
    virtual void Forget() = 0;
};

// The top banner strip: one creative's slim card across the top of the screen.
class BannerStrip {
public:
    static std::unique_ptr<BannerStrip> Create(const std::string& creativesBundle,
                                               std::function<void()> onClick);
    virtual ~BannerStrip() = default;
    virtual void Show(const std::string& creative) = 0;
    virtual void Forget() = 0;
};

} // namespace mobileads::detail
