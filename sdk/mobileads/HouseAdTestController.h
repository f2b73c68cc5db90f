#pragma once
// Levers on the house-ad network for tests: force what the next loads and showings do, press
// the close button, click the banner, read what is on screen, and wait for the event thread.
//
//   HouseAdTestController::ForceNextLoad(LoadOutcome::NoFill);
//   adv->Intersitial_Show();  ...  t.RunFrames(2); HouseAdTestController::Settle();
//
// Outcomes queue up in the order forced and are taken by loads (or showings) in the order
// they are asked for; without one the settings' rates decide and an ad plays its duration.
#include <cstdint>
#include <string>
#include <thread>

#include "sdk/mobileads/HouseAdSettings.h"

namespace mobileads {

enum class LoadOutcome : int32_t { Fill = 0, NoFill = 1, Failure = 2 };
enum class PresentOutcome : int32_t {
    Play = 0,                // plays its duration; rewarded kinds pay at the end
    PresentFailure = 1,      // the failed-to-show event instead of opening
    DismissBeforeReward = 2, // opens and is closed in the next frame, without the reward
    Reward = 3,              // opens, pays in the next frame and closes
};

struct HouseAdStatus {
    int loadsRequested = 0;
    int loadsPending = 0;
    int showsRequested = 0;
    bool showing = false;        // a full-screen ad is on screen
    std::string showingKind;     // AdKindName of it
    std::string showingCreative; // its creative's name
    double countdown = 0;        // seconds until it pays or may close
    bool closeable = false;
    int bannersHeld = 0;    // banner views not destroyed
    int bannersVisible = 0; // of those, the filled ones on the strip
    int destroyed = 0;      // ads destroyed so far
};

class HouseAdTestController {
public:
    // Replaces the settings the network read (rates, latency, duration, reward).
    static void Configure(const HouseAdSettings& settings);
    static HouseAdSettings Current();
    static void ForceNextLoad(LoadOutcome outcome);
    static void ForceNextPresent(PresentOutcome outcome);
    // Presses the close button of the full-screen ad (also before its countdown ended).
    static void PressClose();
    // Clicks the banner strip: the banner opens its full-screen creative for a while.
    static void ClickBanner();
    static HouseAdStatus Status();
    // Waits until every event raised so far has been handled on the event thread.
    static void Settle();
    static std::thread::id EventThreadId();
    // Back to a fresh network: forced outcomes, ads, counters and settings forgotten.
    static void Reset();
};

} // namespace mobileads
