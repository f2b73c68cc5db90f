/*
 * Passes analytics events and settings on to the static functions of the SDK's FirebaseAnalytics
 * class. The component keeps no data of its own and no record of earlier calls. Load hands over
 * the starting settings and then reports the end of loading; the other methods make one SDK call
 * each and check neither their arguments nor whether Load has run.
 */
#include "ormek/Modules/FirebaseModule/Firebase_Analytics_Comp.h"

#include "ormek/Modules/FirebaseModule/FirebaseModule.h"

namespace ormek {

using firebase::analytics::FirebaseAnalytics;

void Firebase_Analytics_Comp::Load(ModelBase* module, const Args&) {
    // The base gets an empty argument list, since this component ignores the arguments it is
    // loaded with.
    ModelCompBase<FirebaseModule>::Load(module, {});
    // Load turns collection on whenever it runs, so a choice to keep it off has to be made through
    // SetAnalyticsCollectionEnabled after loading.
    FirebaseAnalytics::SetAnalyticsCollectionEnabled(true);
    // The three parts add up to 1800 seconds and convert without loss to the 1,800,000
    // milliseconds of the parameter.
    SetSessionTimeoutDuration(std::chrono::hours(0) + std::chrono::minutes(30) +
                              std::chrono::seconds(0));
    // LoadEnd comes last, so both settings have been handed over before the component reports
    // itself loaded.
    LoadEnd();
}

void Firebase_Analytics_Comp::LogEvent(const std::string& name) {
    FirebaseAnalytics::LogEvent(name);
}

void Firebase_Analytics_Comp::LogEvent(const std::string& name, const std::string& parameterName,
                                       int parameterValue) {
    FirebaseAnalytics::LogEvent(name, parameterName, parameterValue);
}

void Firebase_Analytics_Comp::LogEvent(const std::string& name, const std::string& parameterName,
                                       long parameterValue) {
    FirebaseAnalytics::LogEvent(name, parameterName, parameterValue);
}

void Firebase_Analytics_Comp::LogEvent(const std::string& name, const std::string& parameterName,
                                       double parameterValue) {
    FirebaseAnalytics::LogEvent(name, parameterName, parameterValue);
}

void Firebase_Analytics_Comp::LogEvent(const std::string& name, const std::string& parameterName,
                                       const std::string& parameterValue) {
    FirebaseAnalytics::LogEvent(name, parameterName, parameterValue);
}

void Firebase_Analytics_Comp::LogEvent(
    const std::string& name, const std::vector<firebase::analytics::Parameter>& parameters) {
    FirebaseAnalytics::LogEvent(name, parameters);
}

void Firebase_Analytics_Comp::ResetAnalyticsData() {
    FirebaseAnalytics::ResetAnalyticsData();
}

void Firebase_Analytics_Comp::SetAnalyticsCollectionEnabled(bool enabled) {
    FirebaseAnalytics::SetAnalyticsCollectionEnabled(enabled);
}

void Firebase_Analytics_Comp::SetSessionTimeoutDuration(std::chrono::milliseconds timeSpan) {
    FirebaseAnalytics::SetSessionTimeoutDuration(timeSpan);
}

void Firebase_Analytics_Comp::SetUserId(const std::string& userId) {
    FirebaseAnalytics::SetUserId(userId);
}

void Firebase_Analytics_Comp::SetUserProperty(const std::string& name,
                                              const std::string& property) {
    FirebaseAnalytics::SetUserProperty(name, property);
}

} // namespace ormek
