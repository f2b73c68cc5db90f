#pragma once
// Opening a web page in the user's browser, the way a phone opens a store link.
#include <functional>
#include <string>

namespace engine {

// Hands URL to the desktop's opener (xdg-open) without waiting for it. Only http:// and
// https:// addresses are opened; anything else is refused with an error naming it. False when
// refused or when the opener cannot be started.
bool OpenURL(const std::string& url);

// Replaces what OpenURL does (tests, other platforms); an empty function restores the
// desktop opener.
void SetUrlOpener(std::function<bool(const std::string&)> opener);

} // namespace engine
