#pragma once
// "a=b&c=d" forms (application/x-www-form-urlencoded), percent- and plus-decoded.
#include <map>
#include <string>

namespace cloud {

std::map<std::string, std::string> ParseForm(const std::string& form);

} // namespace cloud
