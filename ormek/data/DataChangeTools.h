#pragma once
// Plain fixed-layout structures to bytes and back. The byte form is the structure's memory
// layout (little-endian, field by field in declaration order with the declared packing), so
// message heads declare their packing, e.g. with #pragma pack(push, 1).
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "ormek/data/DataType.h"

namespace ormek {

static_assert(std::endian::native == std::endian::little,
              "the byte form of structures is little-endian");

class DataChangeTools {
public:
    template <class T>
    requires std::is_trivially_copyable_v<T>
    static std::vector<std::uint8_t> StructToBytes(const T& structure) {
        std::vector<std::uint8_t> bytes(sizeof(T));
        std::memcpy(bytes.data(), &structure, sizeof(T));
        return bytes;
    }

    // A T read from the first sizeof(T) bytes (extra bytes are ignored). Fewer bytes throw
    // std::out_of_range "byte转结构体异常 Struct =<type>  Data = <count>".
    template <class T>
    requires std::is_trivially_copyable_v<T> && std::is_default_constructible_v<T>
    static T ByteaToStruct(std::span<const std::uint8_t> bytes) {
        if (bytes.size() < sizeof(T)) {
            throw std::out_of_range("byte转结构体异常 Struct =" + ShortTypeName(typeid(T)) +
                                    "  Data = " + std::to_string(bytes.size()));
        }
        T structure;
        std::memcpy(&structure, bytes.data(), sizeof(T));
        return structure;
    }
};

} // namespace ormek
