// pb: protocol buffers for scripts over libprotobuf's descriptors and dynamic messages.
//
//   pb.loadproto(text [, name])  a .proto text (imports must be loaded first) -> true | nil, err
//   pb.load(bytes)               a serialized FileDescriptorSet               -> true | nil, err
//   pb.loadfile(path)            the same from a file (protoc --descriptor_set_out)
//   pb.types()                   -> iterator over (full name, short name, kind) of every type
//   pb.encode(type, table)       -> bytes      (an unknown field or a bad value is a Lua error)
//   pb.decode(type, bytes)       -> table | nil, err
//   pb.type(name)                -> full name, short name, "message" | "enum"   (or nil)
//   pb.field(type, name)         -> name, number, type name                      (or nil)
//   pb.enum(type, name|number)   -> number|name                                  (or nil)
//   pb.defaults(type)            -> table of the scalar fields' defaults
//   pb.clear()                   forgets every loaded file
//   pb.tohex(bytes)              -> "0A 03 ..."
//
// Tables use field names; repeated fields are sequences, map fields tables; enums decode to
// their value names and encode from names or numbers; 64-bit integers are Lua numbers (exact
// up to 2^53) and may be given as decimal strings. Only fields present on the wire decode.
#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "sdk/lua/libs/LuaLibs.h"

namespace lua {

namespace {

namespace gp = google::protobuf;

// Turns Lua tables into protobuf bytes and back, for message types that scripts load at run time.
// Loading ends in BuildFile, which adds a file to the Pool kept in the state's registry and
// appends its name to the registry list "pb.files". Encoding and decoding look a type up by name,
// make an empty message from the pool's factory and walk its fields by reflection, recursing
// through sub-messages. OpenPb must store the Pool before another function here runs. Bad input to
// encoding travels as a thrown Failure that Encode turns into a Lua error, while the loaders and
// Decode return nil and a message.
struct Pool {
    std::unique_ptr<gp::DescriptorPool> pool = std::make_unique<gp::DescriptorPool>();
    // Declared after the pool because it is built from it, and because members are destroyed in
    // reverse order, so the factory goes before the descriptors its prototypes refer to.
    std::unique_ptr<gp::DynamicMessageFactory> factory =
        std::make_unique<gp::DynamicMessageFactory>(pool.get());
    void Clear() {
        // The factory must go first: its prototypes point into the old pool, which the next line
        // destroys.
        factory.reset();
        pool = std::make_unique<gp::DescriptorPool>();
        factory = std::make_unique<gp::DynamicMessageFactory>(pool.get());
    }
};

// Only the address matters. As a light userdata key in the registry it cannot collide with a
// string key or with another variable's address.
const char kPoolKey = 0;

// The pointer is used unchecked, so OpenPb must have run on this state. The reference stays valid
// after the pop because the registry still holds the userdata.
Pool& PoolOf(lua_State* L) {
    lua_pushlightuserdata(L, (void*)&kPoolKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* p = static_cast<Pool*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return *p;
}

// Lua owns the memory of the userdata and frees it itself, so only the destructor runs here,
// matching the placement new in OpenPb.
int PoolGc(lua_State* L) {
    static_cast<Pool*>(lua_touserdata(L, 1))->~Pool();
    return 0;
}

// One collector serves both stages of loading: the tokenizer and parser report through the first
// base, the descriptor pool through the second. Messages are appended, so a script sees every
// reported problem in one string.
class Errors : public gp::io::ErrorCollector, public gp::DescriptorPool::ErrorCollector {
public:
    std::string text;
    void AddError(int line, int column, const std::string& message) override {
        text += std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " + message + "\n";
    }
    // The pool works on descriptors and has no text position to give, so the file and the element
    // at fault are named instead.
    void AddError(const std::string& filename, const std::string& element, const gp::Message*,
                  ErrorLocation, const std::string& message) override {
        text += filename + ": " + element + ": " + message + "\n";
    }
};

// A C++ failure raised after the frame's objects are gone.
struct Failure {
    // Must not be empty, as Encode takes an empty message to mean success. Each throw below starts
    // from fixed text, which keeps this true.
    std::string message;
};

// Pushes the nil, message pair and returns the result count. Load also relies on that count: 2
// means failure, while BuildFile's success is 1.
int Fail(lua_State* L, const std::string& message) {
    lua_pushnil(L);
    lua_pushlstring(L, message.data(), message.size());
    return 2;
}

// Adds one parsed file to the pool, leaving either true or nil and a message on the stack. The
// pool has no other source to fetch imports from, so a file's imports must have been built before
// it.
int BuildFile(lua_State* L, const gp::FileDescriptorProto& file) {
    Pool& p = PoolOf(L);
    // A file name that is already loaded counts as success and the new content is not looked at.
    // To load a changed file under the same name, a script has to call pb.clear first.
    if (p.pool->FindFileByName(file.name())) {
        lua_pushboolean(L, 1);
        return 1;
    }
    Errors errors;
    if (!p.pool->BuildFileCollectingErrors(file, &errors)) return Fail(L, errors.text);
    // The loaded files in order, for pb.types.
    lua_getfield(L, LUA_REGISTRYINDEX, "pb.files");
    // The list is missing before the first load and again after pb.clear, so it is created on
    // demand.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        // lua_setfield pops the value it stores, so a second reference is pushed to keep the table
        // on the stack for the append below.
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, "pb.files");
    }
    lua_pushstring(L, file.name().c_str());
    // With the name on top, the list is at -2. Its length plus one is the next free place: after
    // two loaded files the third goes to index 3.
    lua_rawseti(L, -2, int(lua_objlen(L, -2)) + 1);
    lua_pop(L, 1);
    lua_pushboolean(L, 1);
    return 1;
}

int LoadProto(lua_State* L) {
    size_t n = 0;
    const char* text = luaL_checklstring(L, 1, &n);
    std::string name = luaL_optstring(L, 2, "");
    // The stream reads the Lua string in place without copying. The string stays valid because it
    // remains argument 1 on the stack.
    gp::io::ArrayInputStream input(text, int(n));
    Errors errors;
    gp::io::Tokenizer tokenizer(&input, &errors);
    gp::FileDescriptorProto file;
    gp::compiler::Parser parser;
    parser.RecordErrorsTo(&errors);
    if (!parser.Parse(&tokenizer, &file)) return Fail(L, errors.text);
    // A nameless text is named after a hash of its content, so loading the same text twice gives
    // the same name and ends in BuildFile's early success instead of a clash of duplicate types.
    if (name.empty())
        name = "chunk" + std::to_string(std::hash<std::string>{}(std::string(text, n))) + ".proto";
    // Parsing fills in the content only; the file's name has to be set separately, as the pool
    // identifies files by it.
    file.set_name(name);
    return BuildFile(L, file);
}

int Load(lua_State* L) {
    size_t n = 0;
    const char* bytes = luaL_checklstring(L, 1, &n);
    gp::FileDescriptorSet set;
    if (!set.ParseFromArray(bytes, int(n))) return Fail(L, "not a FileDescriptorSet");
    // Files are built in the order of the set, so each must come after those it imports. If one
    // fails, the loop stops and the files before it stay loaded.
    for (const auto& file : set.file()) {
        int r = BuildFile(L, file);
        if (r == 2) return r;
        // Drops the true that BuildFile pushed, so the stack does not grow with the number of
        // files.
        lua_pop(L, 1);
    }
    lua_pushboolean(L, 1);
    return 1;
}

int LoadFile(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    FILE* f = std::fopen(path, "rb");
    if (!f) return Fail(L, std::string("cannot open ") + path);
    std::string bytes;
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append(chunk, n);
    std::fclose(f);
    // Load reads its bytes from argument 1, so the path is cleared away and the content takes its
    // place. PATH must not be used after this, since its string may no longer be held by the
    // stack.
    lua_settop(L, 0);
    lua_pushlstring(L, bytes.data(), bytes.size());
    return Load(L);
}

// Appends the type and then everything nested in it. N is shared through the recursion so that the
// places run on without gaps. Message A of package p with a nested message B and an enum E adds
// ".p.A", ".p.A.B" and ".p.A.E". The entry types that protobuf generates for map fields are nested
// types too, so they are listed as well. LIST must be an absolute index, because the pushes here
// would shift a relative one.
void CollectTypes(lua_State* L, int list, int& n, const gp::Descriptor* d) {
    lua_pushstring(L, ("." + d->full_name()).c_str());
    lua_rawseti(L, list, ++n);
    for (int i = 0; i < d->nested_type_count(); ++i)
        CollectTypes(L, list, n, d->nested_type(i));
    for (int i = 0; i < d->enum_type_count(); ++i) {
        lua_pushstring(L, ("." + d->enum_type(i)->full_name()).c_str());
        lua_rawseti(L, list, ++n);
    }
}

const gp::Descriptor* FindMessage(lua_State* L, const char* name);
const gp::EnumDescriptor* FindEnum(lua_State* L, const char* name);

// The iterator of pb.types: upvalue 1 the list of names, upvalue 2 the place in it.
int TypesNext(lua_State* L) {
    // The stored place starts at 0 and is advanced before reading, so the first call reads item 1.
    int i = int(lua_tonumber(L, lua_upvalueindex(2))) + 1;
    lua_pushnumber(L, i);
    lua_replace(L, lua_upvalueindex(2));
    lua_rawgeti(L, lua_upvalueindex(1), i);
    // Returning no values gives the generic for loop a nil, which ends it.
    if (lua_isnil(L, -1)) return 0;
    const char* name = lua_tostring(L, -1);
    // Types are looked up again by name at each step and no descriptor pointer is kept. If the
    // script calls pb.clear inside the loop, both look-ups miss and the iteration ends instead of
    // using freed descriptors.
    if (const auto* d = FindMessage(L, name)) {
        lua_pushstring(L, d->name().c_str());
        lua_pushstring(L, "message");
    } else if (const auto* e = FindEnum(L, name)) {
        lua_pushstring(L, e->name().c_str());
        lua_pushstring(L, "enum");
    } else {
        return 0;
    }
    // The three results are the full name, still on the stack from lua_rawgeti, and the two
    // strings pushed after it.
    return 3;
}

int Types(lua_State* L) {
    // Every type of every loaded file, in load order, collected once for the iterator.
    lua_newtable(L);
    int list = lua_gettop(L);
    int n = 0;
    lua_getfield(L, LUA_REGISTRYINDEX, "pb.files");
    if (lua_istable(L, -1)) {
        size_t count = lua_objlen(L, -1);
        for (size_t i = 1; i <= count; ++i) {
            lua_rawgeti(L, -1, int(i));
            // The name is read from its stack slot, which has to stay in place until the look-up
            // is done; it is popped just after.
            const gp::FileDescriptor* file = PoolOf(L).pool->FindFileByName(lua_tostring(L, -1));
            lua_pop(L, 1);
            if (!file) continue;
            for (int k = 0; k < file->message_type_count(); ++k)
                CollectTypes(L, list, n, file->message_type(k));
            for (int k = 0; k < file->enum_type_count(); ++k) {
                lua_pushstring(L, ("." + file->enum_type(k)->full_name()).c_str());
                lua_rawseti(L, list, ++n);
            }
        }
    }
    // Removes the file list, or the nil in its place, so that the name list is on top again. With
    // the 0 pushed next, the closure takes the list as upvalue 1 and the place as upvalue 2.
    lua_pop(L, 1);
    lua_pushnumber(L, 0);
    lua_pushcclosure(L, TypesNext, 2);
    return 1;
}

// The pool knows names without a leading dot, while pb.types and pb.type give them with one, so a
// single dot is stripped: ".p.A" is looked up as "p.A". Returns nullptr for an unknown name or one
// that belongs to an enum.
const gp::Descriptor* FindMessage(lua_State* L, const char* name) {
    std::string n = name;
    if (!n.empty() && n[0] == '.') n.erase(0, 1);
    return PoolOf(L).pool->FindMessageTypeByName(n);
}

const gp::EnumDescriptor* FindEnum(lua_State* L, const char* name) {
    std::string n = name;
    if (!n.empty() && n[0] == '.') n.erase(0, 1);
    return PoolOf(L).pool->FindEnumTypeByName(n);
}

// --- table -> message -------------------------------------------------------------------

void FillMessage(lua_State* L, int table, gp::Message* msg);

// Accepts a number, or a string that strtod consumes to its end. The test against the start
// rejects a string with no digits, for which strtod stops where it began without reporting an
// error.
double NumberAt(lua_State* L, int index, const gp::FieldDescriptor* f) {
    if (lua_type(L, index) == LUA_TNUMBER) return lua_tonumber(L, index);
    if (lua_type(L, index) == LUA_TSTRING) {
        const char* s = lua_tostring(L, index);
        char* end = nullptr;
        double d = std::strtod(s, &end);
        if (end && *end == '\0' && end != s) return d;
    }
    throw Failure{"field '" + f->full_name() + "': number expected, got " +
                  luaL_typename(L, index)};
}

// Strings are read as decimal integers first, so that "9007199254740993" (2^53 + 1) keeps its last
// digit, which a double would lose. Text that strtoll cannot finish goes on to NumberAt: "1e3"
// gives 1000, while "2.5" parses there but fails the whole-number test.
int64_t IntegerAt(lua_State* L, int index, const gp::FieldDescriptor* f) {
    if (lua_type(L, index) == LUA_TSTRING) {
        const char* s = lua_tostring(L, index);
        char* end = nullptr;
        long long v = std::strtoll(s, &end, 10);
        if (end && *end == '\0' && end != s) return v;
    }
    double d = NumberAt(L, index, f);
    if (d != std::floor(d)) throw Failure{"field '" + f->full_name() + "': integer expected"};
    return int64_t(d);
}

// A string is taken as a value name only, so "3" is not read as the number 3. A number is passed
// on without a check that the enum defines it.
int EnumAt(lua_State* L, int index, const gp::FieldDescriptor* f) {
    if (lua_type(L, index) == LUA_TSTRING) {
        if (const auto* v = f->enum_type()->FindValueByName(lua_tostring(L, index)))
            return v->number();
        throw Failure{"field '" + f->full_name() + "': no enum value '" + lua_tostring(L, index) +
                      "'"};
    }
    return int(IntegerAt(L, index, f));
}

// A number is accepted and becomes Lua's text for it, so 5 gives "5". The length is taken from
// Lua, which keeps zero bytes inside binary data.
std::string StringAt(lua_State* L, int index, const gp::FieldDescriptor* f) {
    if (lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER)
        throw Failure{"field '" + f->full_name() + "': string expected, got " +
                      luaL_typename(L, index)};
    size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    return std::string(s, n);
}

bool BoolAt(lua_State* L, int index, const gp::FieldDescriptor* f) {
    if (lua_type(L, index) == LUA_TBOOLEAN) return lua_toboolean(L, index);
    if (lua_type(L, index) == LUA_TNUMBER) return lua_tonumber(L, index) != 0;
    throw Failure{"field '" + f->full_name() + "': boolean expected"};
}

// Converts the Lua value at INDEX and stores it in field F, appending if the field is repeated and
// replacing if not. For a repeated field the caller passes one element per call. The two fields of
// a map entry are singular, so they are set on the entry.
void SetValue(lua_State* L, int index, gp::Message* msg, const gp::FieldDescriptor* f) {
    const gp::Reflection* r = msg->GetReflection();
    bool rep = f->is_repeated();
    using T = gp::FieldDescriptor;
    switch (f->cpp_type()) {
    case T::CPPTYPE_INT32: {
        // The cast keeps the low 32 bits, so 4294967295 is stored as -1.
        auto v = int32_t(IntegerAt(L, index, f));
        rep ? r->AddInt32(msg, f, v) : r->SetInt32(msg, f, v);
        break;
    }
    case T::CPPTYPE_INT64: {
        auto v = IntegerAt(L, index, f);
        rep ? r->AddInt64(msg, f, v) : r->SetInt64(msg, f, v);
        break;
    }
    case T::CPPTYPE_UINT32: {
        auto v = uint32_t(IntegerAt(L, index, f));
        rep ? r->AddUInt32(msg, f, v) : r->SetUInt32(msg, f, v);
        break;
    }
    case T::CPPTYPE_UINT64: {
        auto v = uint64_t(IntegerAt(L, index, f));
        rep ? r->AddUInt64(msg, f, v) : r->SetUInt64(msg, f, v);
        break;
    }
    case T::CPPTYPE_FLOAT: {
        auto v = float(NumberAt(L, index, f));
        rep ? r->AddFloat(msg, f, v) : r->SetFloat(msg, f, v);
        break;
    }
    case T::CPPTYPE_DOUBLE: {
        auto v = NumberAt(L, index, f);
        rep ? r->AddDouble(msg, f, v) : r->SetDouble(msg, f, v);
        break;
    }
    case T::CPPTYPE_BOOL: {
        auto v = BoolAt(L, index, f);
        rep ? r->AddBool(msg, f, v) : r->SetBool(msg, f, v);
        break;
    }
    case T::CPPTYPE_ENUM: {
        auto v = EnumAt(L, index, f);
        rep ? r->AddEnumValue(msg, f, v) : r->SetEnumValue(msg, f, v);
        break;
    }
    case T::CPPTYPE_STRING: {
        auto v = StringAt(L, index, f);
        rep ? r->AddString(msg, f, std::move(v)) : r->SetString(msg, f, std::move(v));
        break;
    }
    case T::CPPTYPE_MESSAGE: {
        if (!lua_istable(L, index))
            throw Failure{"field '" + f->full_name() + "': table expected, got " +
                          luaL_typename(L, index)};
        // MSG owns the returned sub-message, so it must not be deleted. For a singular field this
        // call also marks it present, so an empty table still encodes as an empty sub-message.
        gp::Message* sub = rep ? r->AddMessage(msg, f) : r->MutableMessage(msg, f);
        FillMessage(L, index, sub);
        break;
    }
    }
}

// Copies the table into MSG in two passes: the first checks the keys, the second goes through the
// type's fields and reads each from the table. A Failure may leave extra values on the Lua stack,
// which does no harm because Encode then ends in a Lua error.
void FillMessage(lua_State* L, int table, gp::Message* msg) {
    // A negative index would point elsewhere after the first push, so it is made absolute: with 5
    // values on the stack, -1 becomes 5 - 1 + 1 = 5.
    table = table < 0 ? lua_gettop(L) + table + 1 : table;
    luaL_checkstack(L, 8, "message nested too deeply");
    const gp::Descriptor* d = msg->GetDescriptor();
    // Every key must name a field: a misspelt field is an error, not silently lost data.
    lua_pushnil(L);
    while (lua_next(L, table)) {
        // Only the key is needed. It stays on the stack because lua_next uses it to find the next
        // pair.
        lua_pop(L, 1);
        // The type is tested before lua_tostring is called, since that would turn a number key
        // into a string in place and confuse lua_next.
        if (lua_type(L, -1) != LUA_TSTRING || !d->FindFieldByName(lua_tostring(L, -1))) {
            std::string key = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "?";
            lua_pop(L, 1);
            throw Failure{"message '" + d->full_name() + "' has no field '" + key + "'"};
        }
    }
    // Fields are set in declaration order, whatever the order in the table. If the table gives two
    // members of one oneof, setting the later one clears the earlier.
    for (int i = 0; i < d->field_count(); ++i) {
        const gp::FieldDescriptor* f = d->field(i);
        lua_getfield(L, table, f->name().c_str());
        int v = lua_gettop(L);
        if (lua_isnil(L, v)) {
            lua_pop(L, 1);
            continue;
        }
        if (f->is_map()) {
            if (!lua_istable(L, v)) throw Failure{"field '" + f->full_name() + "': table expected"};
            const gp::Reflection* r = msg->GetReflection();
            lua_pushnil(L);
            while (lua_next(L, v)) {
                // Through reflection a map field is a repeated field of entry messages, each with
                // a key and a value field, so every pair of the table adds one entry.
                gp::Message* entry = r->AddMessage(msg, f);
                SetValue(L, -2, entry, f->message_type()->map_key());
                SetValue(L, -1, entry, f->message_type()->map_value());
                lua_pop(L, 1);
            }
        } else if (f->is_repeated()) {
            if (!lua_istable(L, v)) throw Failure{"field '" + f->full_name() + "': table expected"};
            // The elements 1 to the table's length are read. A nil among them is not skipped but
            // fails the type check in SetValue.
            size_t n = lua_objlen(L, v);
            for (size_t k = 1; k <= n; ++k) {
                lua_rawgeti(L, v, int(k));
                SetValue(L, -1, msg, f);
                lua_pop(L, 1);
            }
        } else {
            SetValue(L, v, msg, f);
        }
        lua_settop(L, v - 1);
    }
}

// --- message -> table -------------------------------------------------------------------

void PushMessage(lua_State* L, const gp::Message& msg);

// Pushes exactly one Lua value. INDEX is the element of a repeated field, or -1 for a singular
// one; the two need different reflection calls.
void PushValue(lua_State* L, const gp::Message& msg, const gp::FieldDescriptor* f, int index) {
    const gp::Reflection* r = msg.GetReflection();
    bool rep = index >= 0;
    using T = gp::FieldDescriptor;
    switch (f->cpp_type()) {
    case T::CPPTYPE_INT32:
        lua_pushnumber(L, rep ? r->GetRepeatedInt32(msg, f, index) : r->GetInt32(msg, f));
        break;
    case T::CPPTYPE_INT64:
        lua_pushnumber(L,
                       lua_Number(rep ? r->GetRepeatedInt64(msg, f, index) : r->GetInt64(msg, f)));
        break;
    case T::CPPTYPE_UINT32:
        lua_pushnumber(L, rep ? r->GetRepeatedUInt32(msg, f, index) : r->GetUInt32(msg, f));
        break;
    case T::CPPTYPE_UINT64:
        lua_pushnumber(
            L, lua_Number(rep ? r->GetRepeatedUInt64(msg, f, index) : r->GetUInt64(msg, f)));
        break;
    case T::CPPTYPE_FLOAT:
        lua_pushnumber(L, rep ? r->GetRepeatedFloat(msg, f, index) : r->GetFloat(msg, f));
        break;
    case T::CPPTYPE_DOUBLE:
        lua_pushnumber(L, rep ? r->GetRepeatedDouble(msg, f, index) : r->GetDouble(msg, f));
        break;
    case T::CPPTYPE_BOOL:
        lua_pushboolean(L, rep ? r->GetRepeatedBool(msg, f, index) : r->GetBool(msg, f));
        break;
    case T::CPPTYPE_ENUM: {
        int v = rep ? r->GetRepeatedEnumValue(msg, f, index) : r->GetEnumValue(msg, f);
        // A number that the enum does not define has no name to give, so the number itself is
        // pushed and the value is not lost.
        if (const auto* e = f->enum_type()->FindValueByNumber(v))
            lua_pushstring(L, e->name().c_str());
        else
            lua_pushnumber(L, v);
        break;
    }
    case T::CPPTYPE_STRING: {
        std::string s = rep ? r->GetRepeatedString(msg, f, index) : r->GetString(msg, f);
        lua_pushlstring(L, s.data(), s.size());
        break;
    }
    case T::CPPTYPE_MESSAGE:
        PushMessage(L, rep ? r->GetRepeatedMessage(msg, f, index) : r->GetMessage(msg, f));
        break;
    }
}

// Pushes one new table. Each level of nesting reserves its own stack slots, and a failure to grow
// the stack is a Lua error.
void PushMessage(lua_State* L, const gp::Message& msg) {
    luaL_checkstack(L, 8, "message nested too deeply");
    const gp::Reflection* r = msg.GetReflection();
    const gp::Descriptor* d = msg.GetDescriptor();
    lua_newtable(L);
    for (int i = 0; i < d->field_count(); ++i) {
        const gp::FieldDescriptor* f = d->field(i);
        if (f->is_repeated()) {
            int n = r->FieldSize(msg, f);
            // An empty list or map gives no key at all, so scripts see nil and not an empty table.
            if (n == 0) continue;
            lua_newtable(L);
            for (int k = 0; k < n; ++k) {
                if (f->is_map()) {
                    const gp::Message& entry = r->GetRepeatedMessage(msg, f, k);
                    // The entry's key and value are singular fields, hence -1. They are pushed in
                    // the order lua_rawset expects, with the field's table below them at -3.
                    PushValue(L, entry, f->message_type()->map_key(), -1);
                    PushValue(L, entry, f->message_type()->map_value(), -1);
                    lua_rawset(L, -3);
                } else {
                    PushValue(L, msg, f, k);
                    lua_rawseti(L, -2, k + 1);
                }
            }
        } else {
            // A proto3 scalar declared without `optional` has no presence of its own and counts as
            // set only when it differs from its default, so a 0 leaves no key in the table.
            if (!r->HasField(msg, f)) continue;
            PushValue(L, msg, f, -1);
        }
        lua_setfield(L, -2, f->name().c_str());
    }
}

int EncodeWork(lua_State* L, std::string& out) {
    const char* type = luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    const gp::Descriptor* d = FindMessage(L, type);
    if (!d) throw Failure{std::string("type '") + type + "' does not exist"};
    // The factory owns the prototype, but the message made by New belongs to the caller. It must
    // be destroyed before pb.clear replaces the factory, which holding it in this frame ensures.
    std::unique_ptr<gp::Message> msg(PoolOf(L).factory->GetPrototype(d)->New());
    FillMessage(L, 2, msg.get());
    if (!msg->SerializeToString(&out))
        throw Failure{"message '" + d->full_name() + "' cannot be encoded"};
    return 1;
}

// lua_error does not return, so it must not be called while C++ objects are alive in this frame.
// The inner block copies the result or the error to the Lua stack and destroys the strings; only
// the plain flag is left when the error is raised.
int Encode(lua_State* L) {
    bool failed = false;
    {
        std::string out, error;
        try {
            EncodeWork(L, out);
        } catch (const Failure& f) {
            error = f.message;
        }
        failed = !error.empty();
        if (failed)
            lua_pushlstring(L, error.data(), error.size());
        else
            lua_pushlstring(L, out.data(), out.size());
    }
    return failed ? lua_error(L) : 1;
}

int Decode(lua_State* L) {
    const char* type = luaL_checkstring(L, 1);
    size_t n = 0;
    const char* bytes = luaL_optlstring(L, 2, "", &n);
    const gp::Descriptor* d = FindMessage(L, type);
    if (!d) return Fail(L, std::string("type '") + type + "' does not exist");
    std::unique_ptr<gp::Message> msg(PoolOf(L).factory->GetPrototype(d)->New());
    // Parsing also fails when a proto2 message lacks a required field, so that case gives the same
    // error as broken bytes.
    if (!msg->ParseFromArray(bytes, int(n)))
        return Fail(L, "malformed '" + d->full_name() + "' message");
    PushMessage(L, *msg);
    return 1;
}

// The pool and the name list are emptied together. If the names stayed, files loaded again would
// be listed twice by pb.types.
int Clear(lua_State* L) {
    PoolOf(L).Clear();
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, "pb.files");
    return 0;
}

int Type(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    if (const auto* d = FindMessage(L, name)) {
        lua_pushstring(L, ("." + d->full_name()).c_str());
        lua_pushstring(L, d->name().c_str());
        lua_pushstring(L, "message");
        return 3;
    }
    if (const auto* e = FindEnum(L, name)) {
        lua_pushstring(L, ("." + e->full_name()).c_str());
        lua_pushstring(L, e->name().c_str());
        lua_pushstring(L, "enum");
        return 3;
    }
    return 0;
}

// The second argument selects the look-up by its Lua type: a number is a field number, a string a
// field name, so "1" is not read as number 1.
int Field(lua_State* L) {
    const gp::Descriptor* d = FindMessage(L, luaL_checkstring(L, 1));
    if (!d) return 0;
    const gp::FieldDescriptor* f = lua_type(L, 2) == LUA_TNUMBER
                                       ? d->FindFieldByNumber(int(lua_tonumber(L, 2)))
                                       : d->FindFieldByName(luaL_checkstring(L, 2));
    if (!f) return 0;
    lua_pushstring(L, f->name().c_str());
    lua_pushnumber(L, f->number());
    // This is the declared kind, such as "int32"; a message field gives the word "message" and not
    // the name of its message type.
    lua_pushstring(L, f->type_name());
    return 3;
}

// Works in both directions by the type of the second argument. If several names share a number,
// the one defined first is given.
int Enum(lua_State* L) {
    const gp::EnumDescriptor* e = FindEnum(L, luaL_checkstring(L, 1));
    if (!e) return 0;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const auto* v = e->FindValueByNumber(int(lua_tonumber(L, 2)));
        if (!v) return 0;
        lua_pushstring(L, v->name().c_str());
        return 1;
    }
    const auto* v = e->FindValueByName(luaL_checkstring(L, 2));
    if (!v) return 0;
    lua_pushnumber(L, v->number());
    return 1;
}

// Reading an unset singular field through reflection yields its default, so an empty message is
// enough to collect them. Repeated and message fields are left out.
int Defaults(lua_State* L) {
    const gp::Descriptor* d = FindMessage(L, luaL_checkstring(L, 1));
    if (!d) return 0;
    std::unique_ptr<gp::Message> msg(PoolOf(L).factory->GetPrototype(d)->New());
    lua_newtable(L);
    for (int i = 0; i < d->field_count(); ++i) {
        const gp::FieldDescriptor* f = d->field(i);
        if (f->is_repeated() || f->cpp_type() == gp::FieldDescriptor::CPPTYPE_MESSAGE) continue;
        PushValue(L, *msg, f, -1);
        lua_setfield(L, -2, f->name().c_str());
    }
    return 1;
}

int ToHex(lua_State* L) {
    size_t n = 0;
    const char* s = luaL_checklstring(L, 1, &n);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    char hex[4];
    for (size_t i = 0; i < n; ++i) {
        // The format drops the space after the last byte. The longest piece is two digits, a space
        // and the terminator, which fills HEX exactly. The cast to uint8_t prevents sign
        // extension, which would print a byte like FF as FFFFFFFF.
        std::snprintf(hex, sizeof hex, i + 1 < n ? "%02X " : "%02X", unsigned(uint8_t(s[i])));
        luaL_addstring(&b, hex);
    }
    luaL_pushresult(&b);
    return 1;
}

} // namespace

// The pool is made only once per state, so opening the library again returns a new function table
// over the same loaded types.
int OpenPb(lua_State* L) {
    lua_pushlightuserdata(L, (void*)&kPoolKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool have = lua_touserdata(L, -1) != nullptr;
    lua_pop(L, 1);
    if (!have) {
        lua_pushlightuserdata(L, (void*)&kPoolKey);
        // The object is built before the metatable is attached, so __gc cannot run on raw memory.
        new (lua_newuserdata(L, sizeof(Pool))) Pool();
        lua_newtable(L);
        lua_pushcfunction(L, PoolGc);
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
        // Takes the key pushed first and the userdata above it. From here on the registry keeps
        // the pool alive.
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    static const luaL_Reg fns[] = {
        {"loadproto", LoadProto}, {"load", Load},     {"loadfile", LoadFile}, {"types", Types},
        {"encode", Encode},       {"decode", Decode}, {"clear", Clear},       {"type", Type},
        {"field", Field},         {"enum", Enum},     {"defaults", Defaults}, {"tohex", ToHex},
        {nullptr, nullptr}};
    lua_newtable(L);
    luaL_register(L, nullptr, fns);
    return 1;
}

} // namespace lua
