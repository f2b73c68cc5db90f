/*
 * Gives each test its own server process, data directory and HTTP client, and turns short database
 * paths into full addresses. A test class that needs other settings overrides SetUp, edits env and
 * then calls StartServer itself. The default limits are set high so that ordinary tests do not run
 * into them. The helpers return the raw response, leaving the judgement of status and body to the
 * test.
 */
#pragma once
// A fresh tuoluo-cloud per test, on 127.0.0.1 and a port it picks, with helpers for accounts
// and database addresses.
#include <gtest/gtest.h>

#include "tools/cloud/testing/HttpClient.h"
#include "tools/cloud/testing/ServerProcess.h"

#include <memory>

namespace cloud::test {

using testing::HttpClient;
using testing::HttpResponse;

// Base64 of 32 known bytes, so a test can sign tokens the server accepts.
inline const char* kTestTokenKey = "dGVzdC10b2tlbi1rZXktdGhhdC1pcy0zMi1ieXRlcyE=";
// The decoded form of the key above, for signing in the test itself; the two must be changed
// together.
inline const char* kTestTokenKeyBytes = "test-token-key-that-is-32-bytes!";
inline const char* kWebClientId = "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.example";

struct SignedIn {
    std::string uid;
    std::string idToken;
    std::string refreshToken;
};

class CloudFixture : public ::testing::Test {
protected:
    // Extra environment for the server; call before StartServer.
    std::vector<std::pair<std::string, std::string>> env = {
        {"TUOLUO_CLOUD_TOKEN_KEY", kTestTokenKey},
        {"TUOLUO_GOOGLE_WEB_CLIENT_ID", kWebClientId},
        {"TUOLUO_CLOUD_RATE_AUTH_PER_MINUTE", "6000"},
        {"TUOLUO_CLOUD_RATE_AUTH_BURST", "1000"},
        {"TUOLUO_CLOUD_RATE_REQUEST_BURST", "100000"},
        {"TUOLUO_CLOUD_RATE_REQUESTS_PER_SECOND", "100000"},
        {"TUOLUO_CLOUD_THREADS", "16"},
    };

    void SetUp() override { StartServer(); }

    void StartServer() {
        // Drop the old process object first. Plain assignment would build the new one before
        // destroying the old, with both on the same data directory.
        server.reset();
        server =
            std::make_unique<testing::ServerProcess>(testing::ServerOptions{dataDir(), env, {}});
    }
    std::string dataDir() const { return temp.path() + "/data"; }

    std::string Url(const std::string& path) const { return server->url() + path; }
    std::string DbUrl(const std::string& path, const std::string& token,
                      const std::string& query = {}) const {
        // Only the token is encoded here; query is appended as it stands, so it must begin with
        // "&" and be encoded already.
        return Url("/" + path + ".json?auth=" + testing::UrlEncode(token) + query);
    }
    HttpResponse Post(const std::string& path, const nlohmann::json& body) {
        return http.PostJson(Url(path), body);
    }
    HttpResponse SignUp(const std::string& email, const std::string& password) {
        return Post("/v1/accounts:signUp",
                    {{"email", email}, {"password", password}, {"returnSecureToken", true}});
    }
    SignedIn NewUser(const std::string& email, const std::string& password = "secret-1") {
        HttpResponse r = SignUp(email, password);
        // ASSERT macros need a void function, so a failed sign-up is recorded and the test goes
        // on, with empty strings for missing members.
        EXPECT_EQ(r.status, 200) << r.body;
        auto j = r.Json();
        return {j.value("localId", ""), j.value("idToken", ""), j.value("refreshToken", "")};
    }
    HttpResponse Patch(const std::string& path, const std::string& token,
                       const nlohmann::json& body) {
        return http.Request("PATCH", DbUrl(path, token), body.dump(),
                            {"Content-Type: application/json"});
    }
    HttpResponse Get(const std::string& path, const std::string& token,
                     const std::string& query = {}) {
        return http.Request("GET", DbUrl(path, token, query));
    }

    // Declared before server and so destroyed after it: the directory outlasts the process that
    // uses it.
    testing::TempDir temp;
    std::unique_ptr<testing::ServerProcess> server;
    HttpClient http;
};

} // namespace cloud::test
