#pragma once
#include <chrono>
#include <thread>
// Shared helpers of the file tool tests: a scratch folder per test, file helpers, stepping
// routines by hand, and a view of archives through libzip.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Routine.h"

namespace fs = std::filesystem;

// A fresh folder below the build tree, removed when the test ends.
class ScratchFolder {
public:
    ScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::path(TUOLUO_BINARY_DIR) / "scratch" /
                (std::string(info->test_suite_name()) + "." + info->name() + "." +
                 std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }

private:
    fs::path path_;
};

inline void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// What one run of a routine yielded, step by step.
struct RoutineRun {
    int steps = 0;
    int endOfFrames = 0;
};

// Steps a routine to its end (bounded), counting its end-of-frame yields.
inline RoutineRun RunToEnd(engine::Routine routine, int limit = 1000000) {
    RoutineRun run;
    while (routine.MoveNext()) {
        ++run.steps;
        if (std::holds_alternative<engine::EndOfFrame>(routine.Current())) ++run.endOfFrames;
        // A next-frame yield waits on a worker (the archive being finished): give it real
        // time, as frames would, so the step limit does not depend on the machine's load.
        if (std::holds_alternative<std::monostate>(routine.Current()))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (run.steps >= limit) {
            ADD_FAILURE() << "routine did not end";
            break;
        }
    }
    return run;
}

// Runs a shell command, giving its exit status.
inline int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Every file below root as relative path -> content (folders as "path/" -> "").
inline std::map<std::string, std::string> TreeOf(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        auto relative = fs::relative(entry.path(), root).generic_string();
        if (entry.is_directory())
            tree[relative + "/"] = "";
        else
            tree[relative] = ReadText(entry.path());
    }
    return tree;
}
