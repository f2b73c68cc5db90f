#pragma once
// The ads SDK's entry: initialise once before loading ads. The house network behind it reads
// its settings (HouseAdSettings) and joins the current engine's frame loop here.
#include <functional>

#include "sdk/mobileads/AdTypes.h"

namespace mobileads {

class MobileAds {
public:
    // Main thread. DONE runs on the SDK's event thread once the network is ready.
    static void Initialize(std::function<void(const InitializationStatus&)> done);
};

} // namespace mobileads
