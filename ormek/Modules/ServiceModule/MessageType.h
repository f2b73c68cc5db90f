#pragma once
// The framing a socket module uses for its packets.
#include <cstdint>

namespace ormek {

enum class MessageType : int32_t {
    DefMessage = 0,
    VornMessage = 1,
};

} // namespace ormek
