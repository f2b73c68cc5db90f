#pragma once
// The analytics upload: batches of the JSON-line events the analytics SDKs log, stored
// append-only with the install id, the source SDK and the signed-in user when a token came along.
#include "tools/cloud/CloudStore.h"
#include "tools/cloud/TokenService.h"

#include <nlohmann/json.hpp>
#include <string>

namespace cloud {

constexpr size_t kMaxAnalyticsEvents = 500;
constexpr size_t kMaxAnalyticsBytes = 1024 * 1024;

class AnalyticsService {
public:
    AnalyticsService(CloudStore& store, TokenService& tokens) : store_(store), tokens_(tokens) {}

    // Stores BODY's events; BEARER is the optional id token. Throws ApiError 400 / 413.
    nlohmann::json Upload(const std::string& body, const std::string& bearer);

private:
    CloudStore& store_;
    TokenService& tokens_;
};

} // namespace cloud
