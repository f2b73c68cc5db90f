#pragma once
// The stack operations the binding templates are built from. The C API stays in the .cpp
// files: a header that includes this one sees the state only as an opaque pointer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace lua {

using State = lua_State;

enum class Type {
    None = -1,
    Nil,
    Boolean,
    LightUserdata,
    Number,
    String,
    Table,
    Function,
    Userdata,
    Thread
};

int Top(State* L);
void SetTop(State* L, int top);
Type TypeAt(State* L, int index);
const char* TypeName(Type type);
// The type name a script would call the value at INDEX: a bound object's class name, or the
// Lua type name.
std::string DescribeAt(State* L, int index);

void PushNil(State* L);
void PushBool(State* L, bool value);
void PushNumber(State* L, double value);
void PushString(State* L, std::string_view value);
void PushValue(State* L, int index);
void Pop(State* L, int count);
void NewTable(State* L);
// t[key] = top of stack (popped), t at INDEX.
void SetField(State* L, int index, const char* key);
void GetField(State* L, int index, const char* key);
void RawSetI(State* L, int index, int n);
void RawGetI(State* L, int index, int n);
size_t RawLen(State* L, int index);

bool ToBool(State* L, int index);
// Argument checks: each throws LuaError naming the argument when the value has another type.
double CheckNumber(State* L, int index);
std::string CheckString(State* L, int index);
bool CheckBool(State* L, int index);
void CheckFunction(State* L, int index);
void CheckTable(State* L, int index);
std::string_view ToStringView(State* L, int index); // strings and numbers, else empty

// Raises the value at the top as a Lua error (lua_error). Only from a frame that holds no C++
// object with a destructor.
int RaiseTop(State* L);

// Throws LuaError "bad argument #INDEX (EXPECTED expected, got <type>)".
[[noreturn]] void ArgError(State* L, int index, std::string_view expected);
[[noreturn]] void ArgError(State* L, int index, std::string_view expected, std::string_view got);

} // namespace lua
