#pragma once
// Everything the server is configured with: the command line first, then the settings file
// (a flat JSON object of dotted keys and string values, like the game's), then the environment
// (TUOLUO_ + the key in capitals, '.' and '-' as '_'), then the defaults.
#include <cstdint>
#include <string>

namespace cloud {

struct RateConfig {
    double requestsPerSecond = 50; // every request, per client address
    double requestBurst = 200;
    double authPerMinute = 30; // sign-in, sign-up, token and idp attempts, per client address
    double authBurst = 20;
};

struct CloudConfig {
    std::string bind = "127.0.0.1";
    int port = 8787;
    std::string dataDir;
    std::string postgresUrl; // empty: SQLite in dataDir
    size_t postgresConnections = 8;
    size_t threads = 64;    // request threads; an open event stream holds one
    size_t maxStreams = 32; // event streams open at once
    std::string projectId = "tuoluo";
    int64_t idTokenSeconds = 3600;
    int64_t refreshTokenDays = 60;
    int64_t keepAliveSeconds = 30; // event-stream keep-alive interval
    std::string googleWebClientId;
    bool googleTokenService = true; // POST /v1/idp/google:token
    RateConfig rate;
    std::string trustedProxy; // address of a reverse proxy whose X-Forwarded-For is believed
    std::string tokenKey;     // raw bytes, signs the server's own tokens
    std::string identityKey;  // raw bytes, signs the Google-style identity tokens
};

// The value of settings KEY: environment, then the loaded settings file, then FALLBACK.
std::string Setting(const std::string& key, const std::string& fallback = {});
// Loads FILE as the settings file (false and a logged error when it cannot be read).
bool LoadSettingsFile(const std::string& file);

// Fills the settings-backed fields of CONFIG and loads the keys (made in dataDir when absent).
// Throws std::runtime_error with a message for the operator on a bad value.
void ResolveConfig(CloudConfig& config);

} // namespace cloud
