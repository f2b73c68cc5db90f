#pragma once
// Clipboard: the text the player copies and pastes. It stays inside the process until a
// backend connects the system clipboard.
#include <functional>
#include <string>

namespace engine {

class Clipboard {
public:
    static std::string GetText();
    static void SetText(const std::string& utf8);
    // A backend's system clipboard; empty functions fall back to the in-process one.
    static void SetBackend(std::function<std::string()> get,
                           std::function<void(const std::string&)> set);
};

} // namespace engine
