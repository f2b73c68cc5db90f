#pragma once
// Telephone and resident identity number checks, and nickname shortening for display.
#include <string>
#include <string_view>

namespace ormek {

class RegularTools {
public:
    // True when the text begins with a mainland mobile number: one or more '1', one or more
    // of "3,4,5,6,7,8" (the comma included), then nine digits. Longer texts match too.
    static bool IsTelephone(std::string_view str);
    // Checks a resident identity number of 15 (province, birth date) or 18 characters (the
    // ISO 7064 MOD 11-2 check character, 'x' in either case).
    static bool CheckIDCard(std::string_view Id);
    // Keeps printable ASCII and the CJK ideographs U+4E00..U+9FA5 of the UTF-8 text. Unless
    // filter is true, stops once the width (2 per unit above 'z', else 1) passes 8, adding "..".
    // Works on the UTF-16 units of the text.
    static std::string GetShortNick(std::string_view nick, bool filter);
};

} // namespace ormek
