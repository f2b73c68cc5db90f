#pragma once
// Openers of the script libraries written here: struct (binary packing) and pb with its
// sub-modules (protocol buffers over libprotobuf's descriptors and dynamic messages).
struct lua_State;

namespace lua {

int OpenStruct(lua_State* L);
int OpenPb(lua_State* L);
int OpenPbIo(lua_State* L);
int OpenPbConv(lua_State* L);
int OpenPbBuffer(lua_State* L);
int OpenPbSlice(lua_State* L);

} // namespace lua
