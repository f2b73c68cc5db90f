#pragma once
// The framing a socket module uses for its packets.
#include "ormek/data/EnumNames.h"
#include <cstdint>

namespace ormek {

enum class MessageType : int32_t {
    DefMessage = 0,
    VornMessage = 1,
};
ORMEK_ENUM_NAMES(MessageType, DefMessage, VornMessage)

} // namespace ormek
