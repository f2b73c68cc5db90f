/*
 * Turns textual settings into the typed fields of the configuration. Setting finds the text,
 * Number parses and bounds it, and ResolveConfig applies both field by field, then loads the two
 * keys. LoadSettingsFile has to run before ResolveConfig for the file to count, since values are
 * looked up at the moment of the call.
 */
#include "tools/cloud/CloudConfig.h"

#include "engine/core/Settings.h"
#include "tools/cloud/KeyFile.h"

#include <cstdlib>
#include <stdexcept>

namespace cloud {
namespace {

bool settingsFileLoaded = false;

const char* kDefaultWebClientId =
    "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com";

double Number(const std::string& key, double fallback, double minimum) {
    std::string text = Setting(key);
    if (text.empty()) return fallback;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The whole text must be a number: "8x" stops at the x and is refused. The negated comparison
    // also refuses NaN, which a plain value < minimum would let through.
    if (end == text.c_str() || *end != '\0' || !(value >= minimum)) {
        throw std::runtime_error("setting " + key + " must be a number of at least " +
                                 std::to_string(minimum) + ", not \"" + text + "\"");
    }
    return value;
}

} // namespace

std::string Setting(const std::string& key, const std::string& fallback) {
    if (settingsFileLoaded) return engine::Settings::Get(key, fallback);
    if (const char* env = std::getenv(engine::Settings::EnvironmentName(key).c_str())) return env;
    return fallback;
}

bool LoadSettingsFile(const std::string& file) {
    settingsFileLoaded = engine::Settings::Load(file);
    return settingsFileLoaded;
}

void ResolveConfig(CloudConfig& c) {
    if (c.postgresUrl.empty()) c.postgresUrl = Setting("cloud.postgres");
    c.postgresConnections = size_t(Number("cloud.postgres-connections", 8, 1));
    c.threads = size_t(Number("cloud.threads", 64, 4));
    // Defaults to half the threads, so 64 threads give 32 streams.
    c.maxStreams = size_t(Number("cloud.max-streams", double(c.threads / 2), 0));
    // Each stream occupies a request thread, so two are kept back for ordinary requests. The
    // minimum of 4 threads keeps this subtraction from wrapping below zero.
    if (c.maxStreams > c.threads - 2) c.maxStreams = c.threads - 2;
    c.projectId = Setting("cloud.project-id", "tuoluo");
    c.idTokenSeconds = int64_t(Number("cloud.id-token-seconds", 3600, 1));
    c.refreshTokenDays = int64_t(Number("cloud.refresh-token-days", 60, 1));
    c.keepAliveSeconds = int64_t(Number("cloud.keep-alive-seconds", 30, 1));
    // The same placeholder the game ships with, so a fresh checkout signs in with Google end
    // to end; a deployment sets its own.
    c.googleWebClientId = Setting("google.web-client-id", kDefaultWebClientId);
    c.googleTokenService = Setting("google.token-service", "on") != "off";
    c.rate.requestsPerSecond = Number("cloud.rate.requests-per-second", 50, 0.01);
    c.rate.requestBurst = Number("cloud.rate.request-burst", 200, 1);
    c.rate.authPerMinute = Number("cloud.rate.auth-per-minute", 30, 0.01);
    c.rate.authBurst = Number("cloud.rate.auth-burst", 20, 1);
    c.trustedProxy = Setting("cloud.trusted-proxy");
    // The key paths are built from dataDir, which must be set before this call.
    c.tokenKey = LoadOrCreateKey("cloud.token-key", c.dataDir + "/token.key");
    c.identityKey = LoadOrCreateKey("google.identity-key", c.dataDir + "/identity.key");
}

} // namespace cloud
