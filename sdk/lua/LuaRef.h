#pragma once
// References from C++ to Lua values. A reference keeps its value alive in the registry until
// it is destroyed or reset. It also watches its state: once the state is closed every
// reference to it reads as empty and releasing it does nothing, so a closure that outlives the
// script host (a UI handler on a scene object) can never touch a closed state.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "sdk/lua/LuaStack.h"

namespace lua {

// Shared by a state and its references; `L` is null once the state is closed.
struct StateToken {
    State* L = nullptr;
    // The thread (coroutine) that is calling into C++ right now, if any: callbacks made during
    // that call run on its stack.
    State* current = nullptr;
    State* active() const { return current ? current : L; }
};
std::shared_ptr<StateToken> TokenOf(State* L);
// Called by the state's owner: TOKEN must outlive the state.
void SetToken(State* L, std::shared_ptr<StateToken>* token);

class LuaRef {
public:
    LuaRef() = default;
    // Takes a reference to the value at INDEX (nil gives an empty reference).
    LuaRef(State* L, int index);
    ~LuaRef();
    LuaRef(const LuaRef& other);
    LuaRef& operator=(const LuaRef& other);
    LuaRef(LuaRef&& other) noexcept;
    LuaRef& operator=(LuaRef&& other) noexcept;

    // False when empty, or when the state is closed.
    explicit operator bool() const { return state() != nullptr; }
    State* state() const;
    void Reset();
    // Pushes the value (nil when empty). Only with the reference's own state.
    void Push(State* L) const;
    Type type() const;

protected:
    std::weak_ptr<StateToken> token_;
    int ref_ = -2; // LUA_NOREF
};

// A reference to a Lua function, called inside a protected call. A Lua error is logged with
// its traceback ("LUA ERROR: ...") and the call reports failure; it never reaches the caller.
class LuaFunction : public LuaRef {
public:
    using LuaRef::LuaRef;
    LuaFunction() = default;
    explicit LuaFunction(LuaRef ref) : LuaRef(std::move(ref)) {}

    // Calls with the arguments (pushed by the binding's Push) and returns whether the call ran
    // without error. Nothing is called when the reference is empty (false).
    template <class... A> bool Call(A&&... args) const;
    // The same, reading the first result as a boolean (false on error or when empty).
    template <class... A> bool CallBool(A&&... args) const;
    // Pushes the function and NARGS values that the caller pushes next; then Finish runs it.
    // The generic form behind Call.
    int Begin() const;
    // Runs the function pushed by Begin with NARGS arguments, keeping NRESULTS results on the
    // stack above BASE when it succeeds. False with the error logged otherwise.
    bool Finish(int base, int nargs, int nresults) const;
};

class LuaTable : public LuaRef {
public:
    using LuaRef::LuaRef;
    LuaTable() = default;
    explicit LuaTable(LuaRef ref) : LuaRef(std::move(ref)) {}
    // The field KEY of the table as a function reference (empty when not a function).
    LuaFunction GetFunction(const char* key) const;
};

// Runs the function at the top of the stack (below its NARGS arguments) in a protected call
// with a traceback handler. On error the message with traceback is returned and the function
// and arguments are gone; on success NRESULTS results are left.
std::optional<std::string> ProtectedCall(State* L, int nargs, int nresults);

} // namespace lua
