#pragma once
// A throwaway PostgreSQL cluster for tests and benchmarks: initdb and pg_ctl under a temporary
// folder, listening on 127.0.0.1 on a free port, stopped and removed by the destructor. The
// server refuses to run as root, so as root the cluster runs as the "postgres" user.
#include <string>

namespace cloud::testing {

class PostgresCluster {
public:
    // The folder of initdb and pg_ctl, or an empty string with *WHY set when they are absent.
    static std::string FindBinaries(std::string* why);

    // Starts a cluster; throws std::runtime_error with the tools' output when it cannot.
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // libpq URL of the cluster's "postgres" database.
    const std::string& url() const { return url_; }

private:
    std::string bin_;
    std::string dir_;
    std::string url_;
    bool asPostgresUser_ = false;
    bool running_ = false;
};

} // namespace cloud::testing
