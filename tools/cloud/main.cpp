// tuoluo-cloud: the shared backend of game installs (accounts, records, ranking, analytics).
#include "engine/core/Debug.h"
#include "tools/cloud/CloudConfig.h"
#include "tools/cloud/CloudServer.h"
#include "tools/cloud/CloudStore.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <sodium.h>
#include <thread>

namespace {

// Returns the exit status so that main can report and leave in one statement. Messages go to
// standard error, since ServerProcess reads the listening line from standard output.
int Fail(const std::string& message) {
    std::cerr << "tuoluo-cloud: " << message << std::endl;
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    cloud::CloudConfig config;
    std::string settingsFile;
    CLI::App app{"tuoluo-cloud: accounts, player records, ranking and analytics for TuoLuo "
                 "installs.\nEvery setting can also come from the settings file or from the "
                 "environment (TUOLUO_ + the key in capitals, '.' and '-' as '_'); see "
                 "docs/cloud-server.md."};
    app.add_option("--port", config.port, "port to listen on; 0 picks a free one")
        ->default_val(8787);
    app.add_option("--data", config.dataDir, "folder for the SQLite store and the key files")
        ->required();
    app.add_option("--postgres", config.postgresUrl,
                   "store in PostgreSQL at this libpq URL instead of SQLite (setting "
                   "cloud.postgres)");
    app.add_option("--bind", config.bind, "address to listen on")->default_val("127.0.0.1");
    app.add_option("--settings", settingsFile,
                   "settings file (default: DIR/settings.json when it exists)");
    // The macro returns from main by itself on a bad option and also after --help.
    CLI11_PARSE(app, argc, argv);

    // A negative result is failure; 1 means already initialised and is fine. It comes before the
    // server exists, as token hashing and random bytes use the library.
    if (sodium_init() < 0) return Fail("libsodium failed to start");
    std::error_code ec;
    // A folder that already exists is no error here, so restarting on the same data works.
    std::filesystem::create_directories(config.dataDir, ec);
    if (ec) return Fail("cannot make the data folder " + config.dataDir + ": " + ec.message());
    // The default file is optional, so it is looked for first. A path given with --settings skips
    // this test, and if it cannot be loaded the start fails below.
    if (settingsFile.empty() && std::filesystem::exists(config.dataDir + "/settings.json")) {
        settingsFile = config.dataDir + "/settings.json";
    }
    if (!settingsFile.empty() && !cloud::LoadSettingsFile(settingsFile)) {
        return Fail("cannot read the settings file " + settingsFile);
    }

    // SIGTERM and SIGINT are taken by a thread of their own, so the stop runs outside a
    // signal handler; the other threads inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Must come before any thread is started: a thread with these signals unblocked could receive
    // one and end the process by the default action, and sigwait needs them blocked too.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<cloud::CloudServer> server;
    try {
        // Comes before the store is opened, because the choice below reads postgresUrl, which may
        // also be given as the setting cloud.postgres.
        cloud::ResolveConfig(config);
        std::unique_ptr<cloud::CloudStore> store =
            config.postgresUrl.empty()
                ? cloud::OpenSqliteStore(config.dataDir + "/cloud.sqlite")
                : cloud::OpenPostgresStore(config.postgresUrl, config.postgresConnections);
        // The server takes ownership of the store, which is why resetting the server at the end
        // closes it.
        server = std::make_unique<cloud::CloudServer>(config, std::move(store));
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    if (config.googleWebClientId.empty()) {
        engine::Debug::LogWarning("google.web-client-id is not set: Google sign-in is refused");
    }
    // Binding is separate from Run so that the real port is known first: with --port 0,
    // config.port does not tell it.
    int port = server->Bind();
    if (port <= 0) {
        return Fail("cannot listen on " + config.bind + ":" + std::to_string(config.port));
    }
    // ServerProcess matches this text up to the port number, so the wording must change in both
    // places. The flush is needed because output to a pipe is buffered in full and the line would
    // not arrive.
    std::printf("tuoluo-cloud listening on %s:%d\n", config.bind.c_str(), port);
    std::fflush(stdout);

    // Uses the server and the signal set by reference, so it has to be joined before either goes
    // away.
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        engine::Debug::Log("tuoluo-cloud stopping");
        server->Stop();
    });
    server->Run();
    // Run also returns when the listening socket fails; the waiting thread then still needs
    // its signal.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // If a real signal has already woken the thread, the extra one stays blocked and does no harm.
    // Joining before the reset keeps Stop from running on a destroyed server.
    stopper.join();
    server.reset(); // closes the store after the last request
    engine::Debug::Log("tuoluo-cloud stopped");
    return 0;
}
