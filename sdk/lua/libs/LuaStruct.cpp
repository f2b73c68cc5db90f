// struct: binary packing of Lua values by a format string.
//
//   struct.pack(fmt, v1, v2, ...) -> string
//   struct.unpack(fmt, s [, i]) -> v1, v2, ..., next position
//   struct.size(fmt) -> bytes (formats of fixed size only)
//
// Format letters: '<' little-endian, '>' big-endian, '!' native endianness, '!n' alignment n,
// 'x' a zero byte of padding, 'b'/'B' signed/unsigned char, 'h'/'H' short, 'l'/'L' long
// (8 bytes), 'T' size_t, 'i'/'I' int (with an optional size 'i2'), 'f' float, 'd' double,
// 's' zero-terminated string, 'cN' N raw bytes ('c0' takes the length from the preceding
// value), ' ' ignored.
#include <lua.hpp>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "sdk/lua/libs/LuaLibs.h"

namespace lua {

namespace {

// Byte order and alignment as they stand at the current point of the format. Pack, Unpack and Size
// each start a fresh one, so an option affects only what follows it within the same call. The
// default alignment of 1 means no padding.
struct Header {
    bool little = true;
    int align = 1;
};

// Reads the decimal number at the cursor and moves the caller's cursor past the digits it used.
// With no digit there, the cursor stays put and def is returned: "i2" gives 2, a bare "i" gives 4.
int ReadNumber(const char** fmt, int def) {
    if (!std::isdigit(uint8_t(**fmt))) return def;
    int a = 0;
    do {
        a = a * 10 + (*((*fmt)++) - '0');
    } while (std::isdigit(uint8_t(**fmt)) && a < 100000);
    return a;
}

// Size of one item; 0 for variable-size items.
size_t OptSize(lua_State* L, char opt, const char** fmt) {
    switch (opt) {
    case 'B':
    case 'b':
        return 1;
    case 'H':
    case 'h':
        return 2;
    case 'L':
    case 'l':
        return 8;
    case 'T':
        return sizeof(size_t);
    case 'f':
        return sizeof(float);
    case 'd':
        return sizeof(double);
    case 'x':
        return 1;
    case 'c':
        return size_t(ReadNumber(fmt, 1));
    case 'i':
    case 'I': {
        int sz = ReadNumber(fmt, 4);
        if (sz < 1 || sz > 8) luaL_error(L, "integral size %d out of limits [1,8]", sz);
        return size_t(sz);
    }
    default:
        return 0;
    }
}

// Padding needed before an item at offset len. An item is aligned to its own size, capped by the
// header's alignment: with alignment 8, a 4-byte item at offset 5 has a = 4 and gets (4 - 1) & 3 =
// 3 bytes. At offset 8 the final mask turns 4 into 0.
size_t Gap(const Header& h, size_t len, size_t size) {
    size_t a = size < size_t(h.align) ? size : size_t(h.align);
    if (a <= 1 || size == 0) return 0;
    return (a - (len & (a - 1))) & (a - 1);
}

void Controls(lua_State* L, char opt, const char** fmt, Header& h) {
    switch (opt) {
    case ' ':
        return;
    case '>':
        h.little = false;
        return;
    case '<':
        h.little = true;
        return;
    case '!': {
        int a = ReadNumber(fmt, int(alignof(double)));
        // A power of two has a single bit set, so clearing its lowest bit leaves zero: 8 & 7 is 0,
        // while 6 & 5 is 4 and is rejected.
        if (a & (a - 1)) luaL_error(L, "alignment %d is not a power of 2", a);
        h.align = a;
        return;
    }
    default:
        // Pack and Unpack send every letter they don't handle here, so this is where an unknown
        // option raises the Lua error.
        luaL_error(L, "invalid format option '%c'", opt);
    }
}

// Emits the low bytes of value, lowest first, and picks the slot by byte order. 0x0102 in two
// bytes becomes 02 01 when little and 01 02 when big. OptSize keeps integer sizes at 8 or less,
// which is what buf can hold.
void PutInteger(luaL_Buffer* b, uint64_t value, bool little, size_t size) {
    char buf[8];
    for (size_t i = 0; i < size; ++i) {
        size_t at = little ? i : size - 1 - i;
        buf[at] = char(value & 0xFF);
        value >>= 8;
    }
    luaL_addlstring(b, buf, size);
}

uint64_t GetInteger(const char* p, bool little, bool isSigned, size_t size) {
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i) {
        // Bytes are taken from the most significant down, so little-endian data is read from its
        // end.
        size_t at = little ? size - 1 - i : i;
        v = (v << 8) | uint8_t(p[at]);
    }
    if (isSigned && size < 8) {
        uint64_t mask = uint64_t(1) << (size * 8 - 1);
        // Sign extension: flipping the sign bit and subtracting it fills the upper bits. The
        // single byte 0xFF gives 255 ^ 128 = 127, then 127 - 128 = -1. Eight-byte values already
        // fill the word.
        v = (v ^ mask) - mask;
    }
    return v;
}

void PutRaw(luaL_Buffer* b, const void* p, size_t size, bool little) {
    const char* c = static_cast<const char*>(p);
    // The bytes in memory are taken to be little-endian, so only big-endian output is reversed.
    // GetRaw makes the same assumption.
    bool hostLittle = true;
    if (little == hostLittle) {
        luaL_addlstring(b, c, size);
    } else {
        for (size_t i = 0; i < size; ++i)
            luaL_addchar(b, c[size - 1 - i]);
    }
}

void GetRaw(void* out, const char* p, size_t size, bool little) {
    char* o = static_cast<char*>(out);
    if (little)
        std::memcpy(o, p, size);
    else
        for (size_t i = 0; i < size; ++i)
            o[i] = p[size - 1 - i];
}

// Values are read by absolute stack index through arg, because the buffer may keep its own pieces
// on top of the stack while it grows.
int Pack(lua_State* L) {
    const char* fmt = luaL_checkstring(L, 1);
    Header h;
    int arg = 2;
    size_t total = 0;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    while (*fmt) {
        char opt = *fmt++;
        size_t size = OptSize(L, opt, &fmt);
        size_t gap = Gap(h, total, size);
        // The gap is added before the loop counts it down. total has to match the bytes written so
        // far, since later gaps are computed from it.
        total += gap;
        while (gap--)
            luaL_addchar(&b, '\0');
        switch (opt) {
        case 'b':
        case 'B':
        case 'h':
        case 'H':
        case 'l':
        case 'L':
        case 'T':
        case 'i':
        case 'I': {
            lua_Number n = luaL_checknumber(L, arg++);
            int64_t v = int64_t(n);
            PutInteger(&b, uint64_t(v), h.little, size);
            break;
        }
        case 'x':
            luaL_addchar(&b, '\0');
            break;
        case 'f': {
            float f = float(luaL_checknumber(L, arg++));
            PutRaw(&b, &f, size, h.little);
            break;
        }
        case 'd': {
            double d = luaL_checknumber(L, arg++);
            PutRaw(&b, &d, size, h.little);
            break;
        }
        case 'c':
        case 's': {
            size_t l = 0;
            const char* s = luaL_checklstring(L, arg++, &l);
            // 'c0' writes the whole string without its length, so the format must store that
            // separately. Packing 3 and "abc" with "Ic0" gives 03 00 00 00 and then the three
            // letters.
            if (opt == 'c' && size == 0) size = l;
            if (opt == 'c') {
                // A longer string is cut to size. arg has already moved on, hence arg - 1 in the
                // error.
                luaL_argcheck(L, l >= size, arg - 1, "string too short");
                luaL_addlstring(&b, s, size);
            } else {
                // An embedded zero would end the string early when it is unpacked.
                luaL_argcheck(L, std::strlen(s) == l, arg - 1, "string contains zeros");
                luaL_addlstring(&b, s, l);
                luaL_addchar(&b, '\0');
                size = l + 1;
            }
            break;
        }
        default:
            Controls(L, opt, &fmt, h);
            size = 0;
        }
        total += size;
    }
    luaL_pushresult(&b);
    return 1;
}

int Unpack(lua_State* L) {
    const char* fmt = luaL_checkstring(L, 1);
    size_t ld = 0;
    const char* data = luaL_checklstring(L, 2, &ld);
    lua_Number start = luaL_optnumber(L, 3, 1);
    luaL_argcheck(L, start >= 1, 3, "offset must be 1 or greater");
    // Lua positions count from 1, pos from 0.
    size_t pos = size_t(start) - 1;
    Header h;
    int n = 0;
    while (*fmt) {
        char opt = *fmt++;
        size_t size = OptSize(L, opt, &fmt);
        pos += Gap(h, pos, size);
        // pos is compared first so that ld - pos can't wrap. For 's' and 'c0' size is still 0
        // here, and their own cases check the rest.
        luaL_argcheck(L, pos <= ld && size <= ld - pos, 2, "data string too short");
        // Room for this item's result and for the final position pushed after the loop.
        luaL_checkstack(L, 2, "too many results");
        switch (opt) {
        case 'b':
        case 'B':
        case 'h':
        case 'H':
        case 'l':
        case 'L':
        case 'T':
        case 'i':
        case 'I': {
            bool isSigned = std::islower(uint8_t(opt));
            uint64_t v = GetInteger(data + pos, h.little, isSigned, size);
            // Lower-case letters are signed, and the int64_t cast brings back the negative value.
            // Lua numbers that are doubles hold integers exactly only up to 2^53.
            lua_pushnumber(L, isSigned ? lua_Number(int64_t(v)) : lua_Number(v));
            ++n;
            break;
        }
        case 'x':
            break;
        case 'f': {
            float f;
            GetRaw(&f, data + pos, size, h.little);
            lua_pushnumber(L, f);
            ++n;
            break;
        }
        case 'd': {
            double d;
            GetRaw(&d, data + pos, size, h.little);
            lua_pushnumber(L, d);
            ++n;
            break;
        }
        case 'c': {
            if (size == 0) {
                // Without the n == 0 test, the top of the stack would be one of the caller's
                // arguments and would be popped as a length.
                if (n == 0 || !lua_isnumber(L, -1))
                    luaL_error(L, "format 'c0' needs a previous size");
                // The length is consumed and doesn't appear among the results: unpacking the "Ic0"
                // bytes 03 00 00 00 "abc" returns "abc" and 8.
                size = size_t(lua_tonumber(L, -1));
                lua_pop(L, 1);
                --n;
                luaL_argcheck(L, size <= ld - pos, 2, "data string too short");
            }
            lua_pushlstring(L, data + pos, size);
            ++n;
            break;
        }
        case 's': {
            const char* e = static_cast<const char*>(std::memchr(data + pos, '\0', ld - pos));
            if (!e) luaL_error(L, "unfinished string in data");
            // Counts the terminator, so pos moves past it, while the pushed string leaves it out.
            size = size_t(e - (data + pos)) + 1;
            lua_pushlstring(L, data + pos, size - 1);
            ++n;
            break;
        }
        default:
            Controls(L, opt, &fmt, h);
            size = 0;
        }
        pos += size;
    }
    // The next position is 1-based again and can be passed straight back as the third argument to
    // continue reading.
    lua_pushnumber(L, lua_Number(pos + 1));
    return n + 1;
}

// Walks the format with the same gap rule as Pack. "!4bi" puts b at 0, pads 3 bytes and ends at 8;
// without "!4" it would be 5. No padding is added after the last item.
int Size(lua_State* L) {
    const char* fmt = luaL_checkstring(L, 1);
    Header h;
    size_t pos = 0;
    while (*fmt) {
        char opt = *fmt++;
        size_t size = OptSize(L, opt, &fmt);
        pos += Gap(h, pos, size);
        // luaL_argerror does not return, so the walk ends here.
        if (opt == 's') luaL_argerror(L, 1, "options 's' has no fixed size");
        if (opt == 'c' && size == 0) luaL_argerror(L, 1, "option 'c0' has no fixed size");
        // Controls has to run even though nothing is packed, because '!' changes the later gaps
        // and its digits must be consumed.
        if (!std::isalnum(uint8_t(opt))) Controls(L, opt, &fmt, h);
        pos += size;
    }
    lua_pushnumber(L, lua_Number(pos));
    return 1;
}

} // namespace

int OpenStruct(lua_State* L) {
    static const luaL_Reg fns[] = {
        {"pack", Pack}, {"unpack", Unpack}, {"size", Size}, {nullptr, nullptr}};
    lua_newtable(L);
    // With a null name, luaL_register fills the table on top of the stack and sets no global. That
    // table is the one result.
    luaL_register(L, nullptr, fns);
    return 1;
}

} // namespace lua
