/*
 * Declares a component of FirebaseModule without fields, whose logging overloads are chosen by the
 * type of the event's value.
 */
#pragma once
// Analytics of the cloud services: each operation forwards to the analytics SDK. Loading
// switches collection on with a 30-minute session timeout.
#include <chrono>
#include <string>
#include <vector>

#include "ormek/ModelCompBase.h"
#include "sdk/firebase/FirebaseAnalytics.h"

namespace ormek {

class FirebaseModule;
// The base's member functions are instantiated once in a source file, so users of this header can
// do with the forward declaration of FirebaseModule.
extern template class ModelCompBase<FirebaseModule>;

class Firebase_Analytics_Comp : public ModelCompBase<FirebaseModule> {
public:
    void Load(ModelBase* module, const Args& agr) override;

    void LogEvent(const std::string& name);
    // The argument's type picks the overload: a bool or short comes here, a float goes to double
    // and a string literal to std::string. An unsigned int or long long fits int, long and double
    // equally well, so such a call does not compile without a cast.
    void LogEvent(const std::string& name, const std::string& parameterName, int parameterValue);
    void LogEvent(const std::string& name, const std::string& parameterName, long parameterValue);
    void LogEvent(const std::string& name, const std::string& parameterName, double parameterValue);
    void LogEvent(const std::string& name, const std::string& parameterName,
                  const std::string& parameterValue);
    void LogEvent(const std::string& name,
                  const std::vector<firebase::analytics::Parameter>& parameters);
    void ResetAnalyticsData();
    void SetAnalyticsCollectionEnabled(bool enabled);
    void SetSessionTimeoutDuration(std::chrono::milliseconds timeSpan);
    void SetUserId(const std::string& userId);
    void SetUserProperty(const std::string& name, const std::string& property);
};

} // namespace ormek
