/*
 * Builds a private PostgreSQL server from the installed tools and tears it down again. The
 * constructor finds the binaries, makes a temporary folder, runs initdb and then tries pg_ctl on
 * free ports until one start succeeds; the destructor stops the server before deleting its folder.
 * Each tool goes through Run, which switches to the postgres user when the test is root and sends
 * the output to a log that ends up in the exception text.
 */
#include "tools/cloud/testing/PostgresCluster.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace cloud::testing {
namespace {

namespace fs = std::filesystem;

// A port that was free a moment ago on 127.0.0.1.
int FreePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to choose; getsockname then tells which port it was.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(s);
    // The socket is closed by now, so another process can take the port before the server does;
    // the constructor therefore retries with a new one. 0 means that no port was found.
    return port;
}

// Runs ARGS (as the postgres user when ASPOSTGRES) with output to LOG; the exit status.
int Run(std::vector<std::string> args, bool asPostgres, const std::string& log) {
    // The "--" ends runuser's own options, so that flags such as -D reach the tool. ARGS is a
    // copy, so the caller's list stays as it was.
    if (asPostgres) args.insert(args.begin(), {"runuser", "-u", "postgres", "--"});
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Opened before runuser changes the user, so the tool inherits a descriptor to a file it
        // may have no right to open. Appending keeps the output of successive runs together.
        FILE* out = std::fopen(log.c_str(), "a");
        if (out) {
            ::dup2(fileno(out), STDOUT_FILENO);
            ::dup2(fileno(out), STDERR_FILENO);
        }
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        // execvp needs a null pointer at the end; the others point into ARGS, which lives until
        // the exec.
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by a signal gives -1 and a program that could not be started gives 127, so callers
    // just compare with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened gives an empty string, so failure messages can be put together
// without checking that the logs exist.
std::string Slurp(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

std::string PostgresCluster::FindBinaries(std::string* why) {
    std::vector<std::string> candidates;
    // The folder from the environment is tried first, then versions 20 down to 12, so the newest
    // installed one wins. If the named folder lacks either tool, the search simply goes on.
    if (const char* env = std::getenv("TUOLUO_PG_BIN")) candidates.push_back(env);
    for (int v = 20; v >= 12; --v)
        candidates.push_back("/usr/lib/postgresql/" + std::to_string(v) + "/bin");
    for (const auto& dir : candidates) {
        if (::access((dir + "/initdb").c_str(), X_OK) == 0 &&
            ::access((dir + "/pg_ctl").c_str(), X_OK) == 0) {
            // Gives up at once instead of trying older versions, as the missing user would stop
            // those too.
            if (::geteuid() == 0 && !::getpwnam("postgres")) {
                if (why)
                    *why = "running as root and there is no \"postgres\" user to run the cluster";
                return {};
            }
            return dir;
        }
    }
    if (why) *why = "the PostgreSQL server binaries (initdb, pg_ctl) are not installed";
    return {};
}

PostgresCluster::PostgresCluster() {
    std::string why;
    bin_ = FindBinaries(&why);
    if (bin_.empty()) throw std::runtime_error(why);
    asPostgresUser_ = ::geteuid() == 0;

    std::string pattern = (fs::temp_directory_path() / "tuoluo-pg-XXXXXX").string();
    // mkdtemp replaces the six X in place, so pattern holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    if (asPostgresUser_) {
        // Not null here: FindBinaries has already refused to go on as root without this user. The
        // change of owner is needed because mkdtemp makes a folder that its owner alone can enter.
        passwd* pw = ::getpwnam("postgres");
        if (::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            throw std::runtime_error("cannot give " + dir_ + " to the postgres user");
        }
    }
    // Output goes to a file outside the cluster folder, which the postgres user may not write
    // into as root's file; a log the test owns is read on failure.
    std::string log = dir_ + ".log";
    // A subfolder, so that the socket and server.log can sit beside the database files in dir_.
    std::string data = dir_ + "/data";
    // "trust" lets the URL work without a password, and -U names the superuser it connects as.
    // Skipping the sync saves time on data that is thrown away.
    if (Run({bin_ + "/initdb", "-D", data, "-U", "postgres", "-A", "trust", "-E", "UTF8",
             "--locale=C", "--no-sync"},
            asPostgresUser_, log) != 0) {
        // The destructor does not run when a constructor throws, so the folder and log are removed
        // here, after the text has been read.
        std::string text = Slurp(log);
        fs::remove_all(dir_);
        fs::remove(log);
        throw std::runtime_error("initdb failed: " + text);
    }
    for (int attempt = 0; attempt < 5 && !running_; ++attempt) {
        int port = FreePort();
        // One string, because pg_ctl takes the server's options as the single value of -o. The -k
        // option puts the Unix socket into the temporary folder, and turning off fsync and
        // full_page_writes trades crash recovery for speed.
        std::string options = "-p " + std::to_string(port) + " -k " + dir_ +
                              " -c listen_addresses=127.0.0.1 -c fsync=off "
                              "-c full_page_writes=off -c max_connections=200";
        // With -w, pg_ctl returns once the server accepts connections or 60 seconds have passed,
        // so url_ is usable as soon as this succeeds.
        if (Run({bin_ + "/pg_ctl", "-D", data, "-l", dir_ + "/server.log", "-w", "-t", "60", "-o",
                 options, "start"},
                asPostgresUser_, log) == 0) {
            running_ = true;
            url_ = "postgresql://postgres@127.0.0.1:" + std::to_string(port) + "/postgres";
        }
    }
    if (!running_) {
        // pg_ctl's own output says little about the cause; a port conflict, for example, is
        // reported in server.log.
        std::string text = Slurp(log) + Slurp(dir_ + "/server.log");
        fs::remove_all(dir_);
        fs::remove(log);
        throw std::runtime_error("pg_ctl start failed: " + text);
    }
    fs::remove(log);
}

PostgresCluster::~PostgresCluster() {
    if (running_) {
        // Immediate mode skips the shutdown checkpoint, which is of no use for data about to be
        // deleted, and -w keeps the removal below from racing with a live server.
        Run({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"},
            asPostgresUser_, "/dev/null");
    }
    // Taking an error code keeps the removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

} // namespace cloud::testing
