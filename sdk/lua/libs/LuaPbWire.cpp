// The wire-level companions of pb.
//
// pb.io:     read(path) -> bytes | nil, err;  dump(path, bytes) -> true | nil, err;
//            write(...) writes its strings to standard output.
// pb.conv:   encode_int32/decode_int32, encode_uint32/decode_uint32 (wrap to 32 bits),
//            encode_sint32/decode_sint32, encode_sint64/decode_sint64 (zigzag),
//            encode_float/decode_float (a float's 32 bits and back).
// pb.buffer: new([fmt, ...]) -> buffer; buf:pack(fmt, ...) -> buf; buf:result() -> bytes;
//            buf:reset(); buf:len(); #buf.
// pb.slice:  new(bytes) -> slice; s:unpack(fmt) -> values; s:len() bytes left; s:pos().
//
// Format letters (one value each): v varint, i int32 varint (negatives in ten bytes),
// u uint32 varint, x int64 varint, j sint32 and y sint64 zigzag varints, b bool varint,
// e enum varint, d fixed32, q fixed64, f float, F double, s length-delimited bytes,
// c raw bytes (pack: as given; unpack: 'c' needs a count, e.g. "c4"), t tag: pack takes the
// field number and the wire type, unpack gives both. '@' (unpack) gives the position.
#include <lua.hpp>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "sdk/lua/libs/LuaLibs.h"

namespace lua {

namespace {

// Reads and writes the protobuf wire format without message types: values go through a Buffer or a
// Slice, directed by a format string of one-letter codes. Packing appends to the Buffer's bytes
// and unpacking moves the Slice's position forward, both through shared varint and fixed-width
// helpers. Each object is a userdata holding a C++ object, recognised by its metatable name and
// destroyed by __gc. NewClass registers that metatable, so a library must be opened before its
// constructor can be used. Separate plain functions cover file access and number conversion.
const char* kBufferMeta = "pb.buffer";
const char* kSliceMeta = "pb.slice";

// --- pb.io ------------------------------------------------------------------------------

int IoRead(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        lua_pushnil(L);
        lua_pushfstring(L, "cannot open %s", path);
        return 2;
    }
    // Stream buffer iterators read raw characters, so whitespace and zero bytes are kept. A file
    // with no content gives an empty string and not an error.
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    lua_pushlstring(L, bytes.data(), bytes.size());
    return 1;
}

int IoDump(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    size_t n = 0;
    const char* bytes = luaL_checklstring(L, 2, &n);
    FILE* f = std::fopen(path, "wb");
    // A failed open skips the write, and a short write counts as failure too. Opening with "wb"
    // has already emptied the file by then, so its earlier content is gone.
    if (!f || std::fwrite(bytes, 1, n, f) != n) {
        if (f) std::fclose(f);
        lua_pushnil(L);
        lua_pushfstring(L, "cannot write %s", path);
        return 2;
    }
    std::fclose(f);
    lua_pushboolean(L, 1);
    return 1;
}

int IoWrite(lua_State* L) {
    // Arguments are checked one at a time while writing, so those before a bad one have already
    // been output when the error is raised.
    for (int i = 1; i <= lua_gettop(L); ++i) {
        size_t n = 0;
        const char* s = luaL_checklstring(L, i, &n);
        std::fwrite(s, 1, n, stdout);
    }
    return 0;
}

// --- pb.conv ----------------------------------------------------------------------------

int64_t CheckInt(lua_State* L, int i) {
    // Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. The number must lie within
    // the range of int64_t.
    return int64_t(luaL_checknumber(L, i));
}

// Gives the low 32 bits as an unsigned number, so -1 becomes 4294967295. The same wrapping serves
// both uint32 conversions in OpenPbConv.
int EncInt32(lua_State* L) {
    lua_pushnumber(L, uint32_t(CheckInt(L, 1)));
    return 1;
}
// Reads the low 32 bits as signed, so 4294967295 becomes -1.
int DecInt32(lua_State* L) {
    lua_pushnumber(L, int32_t(uint32_t(CheckInt(L, 1))));
    return 1;
}
// Zigzag maps small negatives to small numbers: 0, -1, 1, -2 become 0, 1, 2, 3. The shift by 31
// gives all ones for a negative and zero otherwise, so for -2 it is FFFFFFFC xor FFFFFFFF = 3.
int EncSint32(lua_State* L) {
    auto v = int32_t(CheckInt(L, 1));
    lua_pushnumber(L, (uint32_t(v) << 1) ^ uint32_t(v >> 31));
    return 1;
}
// The lowest bit holds the sign, and ~(v & 1) + 1 spreads it over all bits. For 3 this is 1 xor
// FFFFFFFF, which is -2.
int DecSint32(lua_State* L) {
    auto v = uint32_t(CheckInt(L, 1));
    lua_pushnumber(L, int32_t((v >> 1) ^ (~(v & 1) + 1)));
    return 1;
}
int EncSint64(lua_State* L) {
    int64_t v = CheckInt(L, 1);
    lua_pushnumber(L, lua_Number((uint64_t(v) << 1) ^ uint64_t(v >> 63)));
    return 1;
}
int DecSint64(lua_State* L) {
    // Converted straight to unsigned and not through CheckInt, because zigzag values can exceed
    // the largest int64_t. The argument must not be negative.
    auto v = uint64_t(luaL_checknumber(L, 1));
    lua_pushnumber(L, lua_Number(int64_t((v >> 1) ^ (~(v & 1) + 1))));
    return 1;
}
int EncFloat(lua_State* L) {
    float f = float(luaL_checknumber(L, 1));
    uint32_t u;
    // Copies the bit pattern without converting the value: 1.0 gives 1065353216, which is 3F800000
    // in hex.
    std::memcpy(&u, &f, 4);
    lua_pushnumber(L, u);
    return 1;
}
int DecFloat(lua_State* L) {
    auto u = uint32_t(CheckInt(L, 1));
    float f;
    std::memcpy(&f, &u, 4);
    lua_pushnumber(L, f);
    return 1;
}

// --- pb.buffer --------------------------------------------------------------------------

struct Buffer {
    std::string bytes;
};

Buffer* CheckBuffer(lua_State* L, int i) {
    return static_cast<Buffer*>(luaL_checkudata(L, i, kBufferMeta));
}

// Writes seven bits per byte, lowest first, with the top bit set on all but the last. 300 becomes
// AC 02: its low seven bits are 2C, plus 80, then 300 >> 7 = 2. Zero still takes one byte.
void PutVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(char(uint8_t(v) | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

// Writes the lowest byte first by shifting, so the result does not depend on the host's byte
// order. With BYTES at 4 the upper half of V is dropped.
void PutFixed(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(char(v & 0xFF));
        v >>= 8;
    }
}

uint64_t ArgInteger(lua_State* L, int i) {
    lua_Number n = luaL_checknumber(L, i);
    // Converting a negative double directly to an unsigned type is undefined, so it goes through
    // int64_t and -1 becomes 2^64 - 1. Other values skip that step so that numbers from 2^63 up
    // still fit.
    return n < 0 ? uint64_t(int64_t(n)) : uint64_t(n);
}

// Packs the values from ARG on by FMT into OUT; returns the next argument.
int PackInto(lua_State* L, std::string& out, const char* fmt, int arg) {
    for (; *fmt; ++fmt) {
        char c = *fmt;
        switch (c) {
        case ' ':
            break;
        case 'v':
        case 'u':
        case 'x':
        case 'e':
            // A negative number is packed as its 64-bit two's complement and so takes ten bytes.
            PutVarint(out, ArgInteger(L, arg++));
            break;
        case 'i':
            // Cut to 32 bits, then sign-extended to 64, because protobuf encodes a negative int32
            // as a ten-byte varint.
            PutVarint(out, uint64_t(int64_t(int32_t(CheckInt(L, arg++)))));
            break;
        case 'b':
            // Follows Lua's truth rules: nil, false and a missing argument give 0, and everything
            // else gives 1, the number 0 included.
            PutVarint(out, lua_toboolean(L, arg++) ? 1 : 0);
            break;
        case 'j': {
            auto v = int32_t(CheckInt(L, arg++));
            // Zigzag is done in 32 bits, so the varint never exceeds five bytes.
            PutVarint(out, (uint32_t(v) << 1) ^ uint32_t(v >> 31));
            break;
        }
        case 'y': {
            int64_t v = CheckInt(L, arg++);
            PutVarint(out, (uint64_t(v) << 1) ^ uint64_t(v >> 63));
            break;
        }
        case 'd':
            PutFixed(out, ArgInteger(L, arg++), 4);
            break;
        case 'q':
            PutFixed(out, ArgInteger(L, arg++), 8);
            break;
        case 'f': {
            float f = float(luaL_checknumber(L, arg++));
            uint32_t u;
            std::memcpy(&u, &f, 4);
            PutFixed(out, u, 4);
            break;
        }
        case 'F': {
            double d = luaL_checknumber(L, arg++);
            uint64_t u;
            std::memcpy(&u, &d, 8);
            PutFixed(out, u, 8);
            break;
        }
        case 's':
        case 'c': {
            size_t n = 0;
            const char* s = luaL_checklstring(L, arg++, &n);
            // Only 's' writes the length first: "abc" gives 03 61 62 63, whereas 'c' gives the
            // three bytes alone.
            if (c == 's') PutVarint(out, n);
            out.append(s, n);
            break;
        }
        case 't': {
            uint64_t field = ArgInteger(L, arg++);
            uint64_t wire = ArgInteger(L, arg++);
            // The tag holds the wire type in its low three bits: field 1 with wire type 2 gives (1
            // << 3) | 2 = 10, the byte 0A.
            PutVarint(out, (field << 3) | (wire & 7));
            break;
        }
        default:
            // Raises a Lua error and does not return. Values packed before the bad letter are
            // already in OUT and stay there.
            luaL_error(L, "invalid pack format '%c'", c);
        }
    }
    return arg;
}

int BufferNew(lua_State* L) {
    int first = lua_istable(L, 1) ? 2 : 1; // called as pb.buffer.new or pb.buffer(...)
    new (lua_newuserdata(L, sizeof(Buffer))) Buffer();
    // The metatable is attached before packing, so if PackInto raises an error the collector still
    // destroys the new buffer.
    luaL_getmetatable(L, kBufferMeta);
    lua_setmetatable(L, -2);
    int self = lua_gettop(L);
    if (lua_type(L, first) == LUA_TSTRING) {
        Buffer* b = CheckBuffer(L, self);
        PackInto(L, b->bytes, lua_tostring(L, first), first + 1);
    }
    lua_pushvalue(L, self);
    return 1;
}

int BufferPack(lua_State* L) {
    Buffer* b = CheckBuffer(L, 1);
    const char* fmt = luaL_checkstring(L, 2);
    PackInto(L, b->bytes, fmt, 3);
    // Leaves only the buffer on the stack, so the call returns it and can be chained.
    lua_settop(L, 1);
    return 1;
}

int BufferResult(lua_State* L) {
    Buffer* b = CheckBuffer(L, 1);
    // Returns a copy and leaves the buffer as it is, so packing can go on afterwards.
    lua_pushlstring(L, b->bytes.data(), b->bytes.size());
    return 1;
}

int BufferReset(lua_State* L) {
    CheckBuffer(L, 1)->bytes.clear();
    lua_settop(L, 1);
    return 1;
}

int BufferLen(lua_State* L) {
    lua_pushnumber(L, lua_Number(CheckBuffer(L, 1)->bytes.size()));
    return 1;
}

int BufferGc(lua_State* L) {
    CheckBuffer(L, 1)->~Buffer();
    return 0;
}

// --- pb.slice ---------------------------------------------------------------------------

struct Slice {
    // The slice has its own copy, so it does not depend on Lua keeping the source string alive.
    std::string bytes;
    // Offset of the next unread byte, counted from 0. It never passes the size of BYTES, so the
    // size minus it cannot wrap below zero.
    size_t pos = 0;
};

Slice* CheckSlice(lua_State* L, int i) {
    return static_cast<Slice*>(luaL_checkudata(L, i, kSliceMeta));
}

int SliceNew(lua_State* L) {
    int first = lua_istable(L, 1) ? 2 : 1;
    size_t n = 0;
    const char* s = luaL_checklstring(L, first, &n);
    auto* sl = new (lua_newuserdata(L, sizeof(Slice))) Slice();
    sl->bytes.assign(s, n);
    luaL_getmetatable(L, kSliceMeta);
    lua_setmetatable(L, -2);
    return 1;
}

// False when the bytes run out (the slice is left where it was).
bool GetVarint(Slice* s, uint64_t& v) {
    v = 0;
    size_t p = s->pos;
    // Ten bytes at most, the longest form of a 64-bit varint; a tenth byte that still has its top
    // bit set fails. For AC 02 the steps give 2C and then 2 << 7 = 256, together 300.
    for (int shift = 0; shift < 70; shift += 7) {
        if (p >= s->bytes.size()) return false;
        uint8_t b = uint8_t(s->bytes[p++]);
        if (shift < 64) v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) {
            s->pos = p;
            return true;
        }
    }
    return false;
}

bool GetFixed(Slice* s, uint64_t& v, int bytes) {
    if (s->bytes.size() - s->pos < size_t(bytes)) return false;
    v = 0;
    // Goes from the last byte to the first, since the first is the lowest: 04 03 02 01 gives
    // 01020304 in hex.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(s->bytes[s->pos + size_t(i)]);
    s->pos += size_t(bytes);
    return true;
}

// Pushes the values and returns their count, or -1 when the bytes run out, or -2 minus the
// letter's code for an unknown letter. SliceUnpack turns the negative results into nil or an
// error.
int SliceUnpackWork(lua_State* L, Slice* s, const char* fmt) {
    int n = 0;
    for (; *fmt; ++fmt) {
        char c = *fmt;
        uint64_t v = 0;
        // Two slots cover 't', which pushes two values. A letter that runs out of bytes pushes
        // nothing, which leaves room for the nil that SliceUnpack adds.
        luaL_checkstack(L, 2, "too many results");
        switch (c) {
        case ' ':
            continue;
        case '@':
            lua_pushnumber(L, lua_Number(s->pos + 1));
            break;
        case 'v':
        case 'u':
        case 'x':
        case 'e':
            if (!GetVarint(s, v)) return -1;
            // The same bits are read in three ways. The ten-byte varint of -1 gives 4294967295 for
            // 'u', -1 for 'x' and 'e', and about 1.8e19 for 'v'.
            lua_pushnumber(L, c == 'u'               ? lua_Number(uint32_t(v))
                              : c == 'x' || c == 'e' ? lua_Number(int64_t(v))
                                                     : lua_Number(v));
            break;
        case 'i':
            if (!GetVarint(s, v)) return -1;
            lua_pushnumber(L, int32_t(uint32_t(v)));
            break;
        case 'b':
            if (!GetVarint(s, v)) return -1;
            lua_pushboolean(L, v != 0);
            break;
        case 'j':
            if (!GetVarint(s, v)) return -1;
            lua_pushnumber(L, int32_t((uint32_t(v) >> 1) ^ (~(uint32_t(v) & 1) + 1)));
            break;
        case 'y':
            if (!GetVarint(s, v)) return -1;
            lua_pushnumber(L, lua_Number(int64_t((v >> 1) ^ (~(v & 1) + 1))));
            break;
        case 'd':
            if (!GetFixed(s, v, 4)) return -1;
            lua_pushnumber(L, lua_Number(v));
            break;
        case 'q':
            if (!GetFixed(s, v, 8)) return -1;
            // A Lua number is a double, so values above 2^53 may be rounded.
            lua_pushnumber(L, lua_Number(v));
            break;
        case 'f': {
            if (!GetFixed(s, v, 4)) return -1;
            auto u = uint32_t(v);
            float f;
            std::memcpy(&f, &u, 4);
            lua_pushnumber(L, f);
            break;
        }
        case 'F': {
            if (!GetFixed(s, v, 8)) return -1;
            double d;
            std::memcpy(&d, &v, 8);
            lua_pushnumber(L, d);
            break;
        }
        case 's': {
            size_t save = s->pos;
            // V is compared with the bytes left, not added to the position, as a huge length could
            // overflow the sum. GetVarint has already moved past the length, so a body that is too
            // short puts the position back before it.
            if (!GetVarint(s, v) || v > s->bytes.size() - s->pos) {
                s->pos = save;
                return -1;
            }
            lua_pushlstring(L, s->bytes.data() + s->pos, size_t(v));
            s->pos += size_t(v);
            break;
        }
        case 'c': {
            size_t count = 0;
            // Reads the digits after the letter and moves FMT onto the last one, where the loop's
            // own step takes over. For "c12" the count goes 1, then 1 * 10 + 2 = 12.
            while (std::isdigit(uint8_t(fmt[1])))
                count = count * 10 + size_t(*++fmt - '0');
            if (count > s->bytes.size() - s->pos) return -1;
            lua_pushlstring(L, s->bytes.data() + s->pos, count);
            s->pos += count;
            break;
        }
        case 't':
            if (!GetVarint(s, v)) return -1;
            lua_pushnumber(L, lua_Number(v >> 3));
            lua_pushnumber(L, lua_Number(v & 7));
            // Counts the second value of the tag; the step after the switch counts the first. The
            // byte 0A gives field 1 and wire type 2.
            ++n;
            break;
        default:
            return -2 - int(uint8_t(c));
        }
        ++n;
    }
    return n;
}

int SliceUnpack(lua_State* L) {
    Slice* s = CheckSlice(L, 1);
    const char* fmt = luaL_checkstring(L, 2);
    int top = lua_gettop(L);
    int n = SliceUnpackWork(L, s, fmt);
    if (n == -1) {
        // Too few bytes: what was read so far stays on the stack, then nil.
        lua_pushnil(L);
        // Counts everything above the arguments, the nil included. The position stays after the
        // last value that was read whole.
        return lua_gettop(L) - top;
    }
    // Undoes the encoding of the bad letter: 'z' is 122 and arrives as -124, and -(-124 + 2) is
    // 122 again.
    if (n < -1) return luaL_error(L, "invalid unpack format '%c'", char(-(n + 2)));
    return n;
}

int SliceLen(lua_State* L) {
    Slice* s = CheckSlice(L, 1);
    lua_pushnumber(L, lua_Number(s->bytes.size() - s->pos));
    return 1;
}

int SlicePos(lua_State* L) {
    // Counted from 1 like Lua's string positions, and equal to what '@' gives.
    lua_pushnumber(L, lua_Number(CheckSlice(L, 1)->pos + 1));
    return 1;
}

int SliceGc(lua_State* L) {
    CheckSlice(L, 1)->~Slice();
    return 0;
}

// Registers the metatable under META and leaves the library table on the stack for the opener to
// return.
void NewClass(lua_State* L, const char* meta, const luaL_Reg* methods, lua_CFunction gc,
              lua_CFunction len, lua_CFunction ctor) {
    luaL_newmetatable(L, meta);
    lua_pushcfunction(L, gc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, len);
    lua_setfield(L, -2, "__len");
    lua_newtable(L);
    luaL_register(L, nullptr, methods);
    lua_setfield(L, -2, "__index");
    // The metatable can be popped because the registry keeps it, and the constructors fetch it
    // from there by name.
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L, ctor);
    lua_setfield(L, -2, "new");
    lua_newtable(L);
    lua_pushcfunction(L, ctor);
    // Makes the library table itself callable. Lua then passes that table as the first argument,
    // which is why the constructors skip a leading table.
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
}

} // namespace

int OpenPbIo(lua_State* L) {
    static const luaL_Reg fns[] = {
        {"read", IoRead}, {"dump", IoDump}, {"write", IoWrite}, {nullptr, nullptr}};
    lua_newtable(L);
    luaL_register(L, nullptr, fns);
    return 1;
}

int OpenPbConv(lua_State* L) {
    static const luaL_Reg fns[] = {{"encode_int32", EncInt32},
                                   {"decode_int32", DecInt32},
                                   {"encode_uint32", EncInt32},
                                   {"decode_uint32", EncInt32},
                                   {"encode_sint32", EncSint32},
                                   {"decode_sint32", DecSint32},
                                   {"encode_sint64", EncSint64},
                                   {"decode_sint64", DecSint64},
                                   {"encode_float", EncFloat},
                                   {"decode_float", DecFloat},
                                   {nullptr, nullptr}};
    lua_newtable(L);
    luaL_register(L, nullptr, fns);
    return 1;
}

int OpenPbBuffer(lua_State* L) {
    static const luaL_Reg methods[] = {{"pack", BufferPack},
                                       {"result", BufferResult},
                                       {"reset", BufferReset},
                                       {"len", BufferLen},
                                       {nullptr, nullptr}};
    // BufferLen serves both as the len method and for the # operator.
    NewClass(L, kBufferMeta, methods, BufferGc, BufferLen, BufferNew);
    return 1;
}

int OpenPbSlice(lua_State* L) {
    static const luaL_Reg methods[] = {
        {"unpack", SliceUnpack}, {"len", SliceLen}, {"pos", SlicePos}, {nullptr, nullptr}};
    NewClass(L, kSliceMeta, methods, SliceGc, SliceLen, SliceNew);
    return 1;
}

} // namespace lua
