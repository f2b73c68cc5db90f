#pragma once
// How the house-ad network behaves, from the settings file (or the environment):
//   mobileads.fill-rate       share of loads that find an ad, 0..1          (1)
//   mobileads.failure-rate    share of loads that fail outright, 0..1       (0)
//   mobileads.latency         seconds a load takes                          (1)
//   mobileads.duration        seconds a full-screen ad plays                (5)
//   mobileads.reward-type     what a rewarded ad pays                       ("coins")
//   mobileads.reward-amount   how much                                      (10)
//   mobileads.creatives       the creatives' bundle, under the data folder
//                             ("AppResources/admobmodule/creative.zyph")
// A value that does not read as a number in range is reported and its default kept.
#include <cstdint>
#include <string>

namespace mobileads {

struct HouseAdSettings {
    double fillRate = 1;
    double failureRate = 0;
    double latency = 1;
    double duration = 5;
    std::string rewardType = "coins";
    double rewardAmount = 10;
    std::string creatives = "AppResources/admobmodule/creative.zyph";
    // Paid event of an impression: micro units of the currency.
    std::string currencyCode = "USD";
    int64_t impressionValue = 2500;

    static HouseAdSettings FromSettings();
};

} // namespace mobileads
