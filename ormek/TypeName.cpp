/*
 * Turns a std::type_info into readable text through the C++ ABI's demangler, then cuts or rewrites
 * that text at its namespace separators.
 */
#include "ormek/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace ormek {
namespace {

// Position just after the last "::" outside template arguments, or 0.
size_t AfterLastScope(const std::string& name) {
    size_t after = 0;
    int depth = 0;
    // For "a::B<c::D>" the result is 3: the inner "::" is met at depth 1 and skipped.
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        char c = name[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && c == ':' && name[i + 1] == ':')
            after = i + 2;
    }
    return after;
}

} // namespace

std::string DemangledTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> text(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(type.name());
}

std::string ShortTypeName(const std::type_info& type) {
    std::string name = DemangledTypeName(type);
    return name.substr(AfterLastScope(name));
}

std::string FullTypeName(const std::type_info& type) {
    std::string name = DemangledTypeName(type);
    size_t end = AfterLastScope(name);
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // For "ormek::TimerModule" end is 7, so the "::" at 5 becomes one dot.
        if (i + 1 < end && name[i] == ':' && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

} // namespace ormek
