#pragma once
// How a socket module interprets message payloads.
#include "ormek/data/EnumNames.h"
#include <cstdint>

namespace ormek {

enum class ProtoType : int32_t {
    ProtoBuff = 0, // opaque bytes
    Json = 1,      // UTF-8 JSON text
};
ORMEK_ENUM_NAMES(ProtoType, ProtoBuff, Json)

} // namespace ormek
