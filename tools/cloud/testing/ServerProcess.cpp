/*
 * Runs the server binary as a child and manages it until it ends. The constructor forks, sends the
 * child's standard output into a pipe and its standard error into a log file, and learns the port
 * from the line that main prints. Terminate asks for an orderly stop and falls back to Kill; both
 * reap the child and set pid_ to -1, which marks that no process is left to signal.
 */
#include "tools/cloud/testing/ServerProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cloud::testing {
namespace {

// Waits up to TIMEOUTMS for PID; true when it ended (status in *STATUS).
bool WaitFor(pid_t pid, int timeoutMs, int* status) {
    // waitpid has no timeout of its own, so the child is polled every 10 ms against a clock that
    // changes of the system time do not move.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        pid_t r = ::waitpid(pid, status, WNOHANG);
        if (r == pid) return true;
        // An error other than an interruption, such as there being no such child, will not go away
        // by waiting.
        if (r < 0 && errno != EINTR) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TempDir::TempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp fills in the X characters in place and creates the folder, so two tests running
    // together get different ones.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ServerProcess::ServerProcess(ServerOptions options) : options_(std::move(options)) {
    // Beside the data folder, not in it: "/tmp/x" logs to "/tmp/x.server.log".
    logFile_ = options_.dataDir + ".server.log";
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> args = {TUOLUO_CLOUD_BINARY, "--port", "0", "--data",
                                     options_.dataDir};
    // Built before the fork, so the child just has to make pointers to these strings.
    args.insert(args.end(), options_.args.begin(), options_.args.end());

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        int log = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) ::dup2(log, STDERR_FILENO);
        ::close(pipeFds[0]);
        // Set in the child, so the test's own environment stays unchanged; a variable that is
        // already there is overwritten.
        for (const auto& [k, v] : options_.env)
            ::setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);

    std::string line;
    // The parent has closed its copy of the write end, so if the child dies early, read returns 0
    // and the loop ends at once instead of after 30 seconds.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd p{pipeFds[0], POLLIN, 0};
        // Waits at most 100 ms at a time, so the deadline is still checked while the child is
        // silent.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        // The line may arrive in pieces, hence the loop until a newline is seen.
        line.append(buffer, size_t(n));
    }
    ::close(pipeFds[0]);
    const std::string prefix = "tuoluo-cloud listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) {
        // The destructor will not run after this throw, so the child is ended and reaped here,
        // before its log is read.
        Kill();
        throw std::runtime_error("tuoluo-cloud did not start: " + line + "\n" + Log());
    }
    // atoi stops at the newline: "40213\n" after the prefix gives 40213.
    port_ = std::atoi(line.c_str() + prefix.size());
    url_ = "http://127.0.0.1:" + std::to_string(port_);
}

ServerProcess::~ServerProcess() {
    // Does nothing more when a test has already called Terminate or Kill. The log is deleted after
    // the server has ended.
    if (pid_ > 0) Terminate();
    std::error_code ec;
    std::filesystem::remove(logFile_, ec);
}

// SIGTERM wakes the thread in main that stops the server, and main then returns 0. Death by a
// signal gives -1, like a timeout.
int ServerProcess::Terminate() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    if (!WaitFor(pid_, 30000, &status)) {
        Kill();
        return -1;
    }
    // Forgetting the id matters because the system may give it to another process, which a later
    // call would then signal.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ServerProcess::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

// Works while the server runs and after it has ended, until the destructor removes the file; if it
// cannot be opened the result is empty.
std::string ServerProcess::Log() const {
    std::ifstream in(logFile_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace cloud::testing
