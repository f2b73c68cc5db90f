#pragma once
// The two kinds of failure that cross the script boundary.
//
// LuaError is thrown by C++ code that serves a script (a bad argument, a destroyed object): the
// binding's trampoline turns it into a Lua error at the boundary, so the script sees an
// ordinary error it can pcall. LuaException is thrown to C++ callers when a chunk they ran
// raised a Lua error; its text holds the message and the traceback.
#include <stdexcept>
#include <string>

namespace lua {

class LuaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LuaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace lua
