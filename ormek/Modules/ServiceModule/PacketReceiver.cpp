#include "ormek/Modules/ServiceModule/PacketReceiver.h"

namespace ormek {

void PacketReceiver::Reset() {
    backup_.clear();
    abnormal_.clear();
}

PacketReceiver::Outcome PacketReceiver::Feed(std::span<const uint8_t> received,
                                             const Reader& read) {
    abnormal_.clear();
    const bool carried = !backup_.empty();
    if (carried) backup_.insert(backup_.end(), received.begin(), received.end());
    std::span<const uint8_t> data = carried ? std::span<const uint8_t>(backup_) : received;

    if (received.empty()) { // the peer closed the stream
        abnormal_.assign(data.begin(), data.end());
        backup_.clear();
        return Outcome::Abnormal;
    }

    for (;;) {
        const int b = read(data);
        const size_t size = data.size();
        if (b < 0 || (b < minPacket_ && size_t(b) <= size) || b > maxPackage) {
            // -1, 0, a length shorter than a head, or one that no packet can have. The stream
            // cannot be resynchronised from here.
            abnormal_.assign(data.begin(), data.end());
            backup_.clear();
            return Outcome::Abnormal;
        }
        if (size_t(b) == size) {
            backup_.clear();
            return Outcome::Consumed;
        }
        if (size_t(b) > size) {
            if (carried) {
                // DATA is the tail of backup_: move it to the front.
                const size_t offset = size_t(data.data() - backup_.data());
                backup_.erase(backup_.begin(), backup_.begin() + std::ptrdiff_t(offset));
            } else {
                backup_.assign(data.begin(), data.end());
            }
            return Outcome::Incomplete;
        }
        data = data.subspan(size_t(b));
    }
}

} // namespace ormek
