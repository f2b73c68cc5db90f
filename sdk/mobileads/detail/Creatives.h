#pragma once
// The house network's creatives: promotional cards of the game (a picture and two lines of
// text each), read from the creatives bundle the resource build makes. Main thread only.
#include <memory>
#include <string>

namespace engine {
class Sprite;
}

namespace mobileads::detail {

struct Creative {
    std::string name;
    std::string title;
    std::string line;
    std::shared_ptr<engine::Sprite> picture; // nullptr when the bundle is not there
};

// The card NAME from BUNDLEPATH (under the player's data folder); its texts fall back to
// built-in ones and its picture to none when the bundle cannot be read.
Creative FindCreative(const std::string& bundlePath, const std::string& name);

} // namespace mobileads::detail
