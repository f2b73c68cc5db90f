/*
 * Checks how the server takes its options and settings. RunServer covers starts that end by
 * themselves, such as the help text or a refused setting, and hands back exit status and text. The
 * two fixtures cover a server that stays up: each replaces SetUp, edits env first and calls
 * StartServer last, since the environment is handed over when the process is created. Their tests
 * then judge the settings by HTTP answers alone.
 */
#include "CloudFixture.h"

#include "tools/cloud/Jwt.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace cloud::test {
namespace {

// Runs the server binary with ARGS to its end; its exit status and standard output.
std::pair<int, std::string> RunServer(const std::string& args) {
    // The shell folds standard error into the pipe, so messages written there are found in the
    // returned text too.
    std::string command = std::string(TUOLUO_BINARY_DIR) + "/bin/tuoluo-cloud " + args + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, p))
        out.append(buffer, n);
    int status = ::pclose(p);
    // pclose gives a wait status, not an exit code, so it has to be unpacked; -1 stands for
    // anything but a normal exit.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(CloudCommandLine, HelpListsTheOptionsAndBadUsageFails) {
    auto [status, out] = RunServer("--help");
    EXPECT_EQ(status, 0);
    for (const char* option : {"--port", "--data", "--postgres", "--bind", "--settings"}) {
        EXPECT_NE(out.find(option), std::string::npos) << option;
    }
    EXPECT_NE(RunServer("--port 0").first, 0); // --data is required
    EXPECT_NE(RunServer("--port x --data /tmp/x").first, 0);
}

TEST(CloudCommandLine, ABadSettingStopsTheStartWithAMessage) {
    testing::TempDir dir;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the server reads it.
    std::ofstream(dir.path() + "/settings.json") << R"({"cloud.threads": "many"})";
    auto [bad, message] = RunServer("--port 0 --data " + dir.path());
    EXPECT_EQ(bad, 1);
    EXPECT_NE(message.find("tuoluo-cloud: setting cloud.threads must be a number"),
              std::string::npos)
        << message;
}

class SettingsFileServer : public CloudFixture {
    void SetUp() override {
        // The web client id comes from the settings file here, not from the environment.
        std::erase_if(env,
                      [](const auto& kv) { return kv.first == "TUOLUO_GOOGLE_WEB_CLIENT_ID"; });
        // The data directory is a subdirectory of the temporary one and does not exist yet; an
        // ofstream would not create it.
        std::filesystem::create_directories(dataDir());
        std::ofstream(dataDir() + "/settings.json")
            << R"({"google.web-client-id": "from-the-file", "cloud.project-id": "filed"})";
        // The file above names the project "filed", so the token's audience tells which source
        // won.
        env.push_back({"TUOLUO_CLOUD_PROJECT_ID", "from-env"});
        StartServer();
    }
};

TEST_F(SettingsFileServer, FileValuesApplyAndTheEnvironmentOverridesThem) {
    HttpResponse token = Post(
        "/v1/idp/google:token",
        {{"email", "gina@example.com"}, {"displayName", "Gina"}, {"audience", "from-the-file"}});
    HttpResponse in = Post("/v1/accounts:signInWithIdp",
                           {{"postBody", "id_token=" + token.Json()["idToken"].get<std::string>() +
                                             "&providerId=google.com"},
                            {"requestUri", "http://localhost"}});
    ASSERT_EQ(in.status, 200) << in.body;
    std::string jwt = in.Json()["idToken"];
    // A JWT is header.payload.signature; the claims are the part between the two dots.
    std::string payload = jwt.substr(jwt.find('.') + 1);
    auto claims = nlohmann::json::parse(*Base64UrlDecode(payload.substr(0, payload.find('.'))));
    EXPECT_EQ(claims["aud"], "from-env");
}

class BehindAProxy : public CloudFixture {
    void SetUp() override {
        env.push_back({"TUOLUO_CLOUD_TRUSTED_PROXY", "127.0.0.1"});
        // Both names are already in env from the base fixture, so their values are changed in
        // place instead of being added twice.
        for (auto& [k, v] : env) {
            if (k == "TUOLUO_CLOUD_RATE_REQUEST_BURST") v = "2";
            if (k == "TUOLUO_CLOUD_RATE_REQUESTS_PER_SECOND") v = "0.01";
        }
        StartServer();
    }
};

TEST_F(BehindAProxy, EachForwardedClientHasItsOwnLimit) {
    auto get = [&](const std::string& client) {
        return http.Request("GET", Url("/ranking.json"), {}, {"X-Forwarded-For: " + client}).status;
    };
    // 401 means the request passed the limiter and failed only for want of a token. With a burst
    // of 2 and one new request per 100 seconds, the third gets 429.
    EXPECT_EQ(get("10.0.0.1"), 401);
    EXPECT_EQ(get("10.0.0.1"), 401);
    EXPECT_EQ(get("10.0.0.1"), 429);
    EXPECT_EQ(get("192.0.2.5, 10.0.0.2"), 401);
    EXPECT_EQ(get("10.0.0.2"), 401);
    EXPECT_EQ(get("10.0.0.2"), 429);
}

} // namespace
} // namespace cloud::test
