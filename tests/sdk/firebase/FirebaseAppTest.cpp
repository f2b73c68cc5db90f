/*
 * Builds an app for each row of a table of server addresses and data folders and waits for its
 * dependency check, which has to tell a usable setup from a folder that cannot be created and from
 * a malformed address. An empty address selects the local store. A second test pins the spelling
 * of the status names and one numeric value.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sdk/firebase/FirebaseApp.h"
#include "tests/sdk/support/CloudBackendStage.h"

using namespace firebase;
using sdktest::Value;

TEST(FirebaseApp, DependencyCheckTellsWhetherTheBackendCanRun) {
    cloud::testing::TempDir scratch("tuoluo-sdk-");
    std::string notAFolder = scratch.path() + "/file";
    // The temporary stream closes at the end of the statement. No folder can be created below a
    // plain file, which gives the permission case.
    std::ofstream(notAFolder) << "x";
    struct Case {
        const char* what;
        std::string cloudUrl, dataFolder;
        DependencyStatus expected;
    };
    for (const Case& c : std::vector<Case>{
             {"local store in a folder", "", scratch.path() + "/data", DependencyStatus::Available},
             {"local store under a file", "", notAFolder + "/data",
              DependencyStatus::UnavailablePermission},
             {"server address", "http://127.0.0.1:9/", "", DependencyStatus::Available},
             {"not an address", "ftp:/nowhere", "", DependencyStatus::UnavailableInvalid},
         }) {
        SCOPED_TRACE(c.what);
        AppOptions options;
        options.CloudUrl = c.cloudUrl;
        options.DataFolder = c.dataFolder;
        auto* app = FirebaseApp::Create(options, c.what);
        EXPECT_EQ(Value(app->CheckDependenciesAsync()), c.expected);
    }
}

TEST(FirebaseApp, StatusNamesAreTheSdkNames) {
    EXPECT_STREQ(DependencyStatusName(DependencyStatus::Available), "Available");
    EXPECT_STREQ(DependencyStatusName(DependencyStatus::UnavilableMissing), "UnavilableMissing");
    EXPECT_STREQ(DependencyStatusName(DependencyStatus::UnavailableUpdating),
                 "UnavailableUpdating");
    EXPECT_EQ(int(DependencyStatus::UnavailableOther), 7);
}
