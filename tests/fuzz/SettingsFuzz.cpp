// libFuzzer target: arbitrary bytes as the settings file. Loading either succeeds or logs an
// error and keeps the values held before; it never throws or crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/Debug.h"
#include "engine/core/Settings.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

const std::string& Scratch() {
    static const std::string path = [] {
        engine::Debug::SetStderr(false);
        return "/tmp/tuoluo-settings-fuzz-" + std::to_string(::getpid()) + ".json";
    }();
    return path;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = Scratch();
    const uint8_t good[] = R"({"kept": "yes"})";
    WriteFile(path, good, sizeof good - 1);
    Check(engine::Settings::Load(path));
    WriteFile(path, data, size);
    if (!engine::Settings::Load(path)) Check(engine::Settings::Get("kept") == "yes");
    ::unlink(path.c_str());
    return 0;
}
