/*
 * Checks telephone and identity numbers and shortens nicknames, working from the argument alone
 * with no state kept between calls. CheckIDCard picks a checker by byte length, and both checkers
 * first prove that the characters are digits before reading fixed positions. GetShortNick decodes
 * UTF-8 to UTF-16 units, drops the units it does not keep, measures the rest and encodes them back
 * to UTF-8.
 */
#include "ormek/data/RegularTools.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace ormek {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// An integer text as the platform's lenient integer parser takes it: blanks around it and a
// leading sign allowed.
bool TryParseInt64(std::string_view text, std::int64_t& value) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // std::from_chars takes a leading '-' itself but refuses '+', so the plus is removed here,
    // after the blanks: " +12 " is parsed as "12".
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the parse to reach the end refuses leftovers such as "12a"; a value too large for
    // 64 bits comes back as an error.
    return error == std::errc() && end == text.data() + text.size();
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// "yymmdd" of a 15-character number: a real date of the 1900s.
bool IsBirthDate(std::string_view yymmdd) {
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        auto piece = yymmdd.substr(std::size_t(i) * 2, 2);
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), parts[i]);
        if (error != std::errc() || end != piece.data() + piece.size()) return false;
    }
    int year = 1900 + parts[0], month = parts[1], day = parts[2];
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    // February gains a day in leap years: "960229" passes, while "000229" fails because 1900 is
    // divisible by 100 but not by 400.
    int days = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    return day <= days;
}

bool CheckIDCard15(std::string_view id) {
    // The 'x' between codes stops the digits of two neighbours from matching: "45" and "54" run
    // together would also accept "55".
    static constexpr std::string_view kProvinces =
        "11x22x35x44x53x12x23x36x45x54x13x31x37x46x61x14x32x41x50x62x15x33x42x51x63x21x34x43x52"
        "x64x65x71x81x82x91";
    std::int64_t number = 0;
    // The bound is the smallest 15-digit number. A sign or blank among the 15 characters would
    // leave at most 14 digits, so passing means all are digits and the substr calls below read
    // digits.
    if (!TryParseInt64(id, number) || number < 100000000000000) return false;
    if (kProvinces.find(id.substr(0, 2)) == std::string_view::npos) return false;
    return IsBirthDate(id.substr(6, 6));
}

bool CheckIDCard18(std::string_view id) {
    std::int64_t number = 0;
    // As in the 15-character check, the smallest 17-digit number as bound proves that all 17
    // characters are digits, which the weighted sum below relies on.
    if (!TryParseInt64(id.substr(0, 17), number) || number < 10000000000000000) return false;
    std::string zeroed(id);
    for (char& c : zeroed) {
        if (c == 'x' || c == 'X') c = '0';
    }
    if (!TryParseInt64(zeroed, number)) return false;
    // GB 11643 / ISO 7064 MOD 11-2.
    static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static constexpr char kCheck[11] = {'1', '0', 'x', '9', '8', '7', '6', '5', '4', '3', '2'};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (id[std::size_t(i)] - '0') * kWeights[i];
    char last = id[17];
    if (last >= 'A' && last <= 'Z') last = char(last - 'A' + 'a');
    // The remainder indexes the check characters: a sum of 167 leaves 2 when divided by 11, so the
    // last character must be 'x'. The table is lower case, hence the folding above.
    return kCheck[sum % 11] == last;
}

// The UTF-16 units of UTF-8 text; malformed bytes become U+FFFD.
std::u16string ToUtf16(std::string_view text) {
    std::u16string units;
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        std::uint32_t code = 0xFFFD;
        std::size_t length = 1;
        // The high bits of the lead byte tell how many continuation bytes follow: 0xE4 gives 2. A
        // stray continuation byte or an impossible lead gives -1 and stays U+FFFD.
        int more = byte < 0x80           ? 0
                   : (byte >> 5) == 0x6  ? 1
                   : (byte >> 4) == 0xE  ? 2
                   : (byte >> 3) == 0x1E ? 3
                                         : -1;
        if (more == 0) {
            code = byte;
        } else if (more > 0 && i + std::size_t(more) < text.size()) {
            // The mask keeps the payload bits of the lead byte: with two continuation bytes, 0x3F
            // >> 2 leaves the low four.
            std::uint32_t value = byte & (0x3F >> more);
            bool ok = true;
            for (int k = 1; k <= more; ++k) {
                auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
                if ((next & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                value = (value << 6) | (next & 0x3F);
            }
            // Smallest code point that needs each length. Overlong forms are refused, so C0 AF,
            // which decodes to 0x2F, is below 0x80 and not accepted.
            static constexpr std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
            if (ok && value >= kMinimum[more] && value <= 0x10FFFF &&
                !(value >= 0xD800 && value <= 0xDFFF)) {
                code = value;
                length = std::size_t(more) + 1;
            }
        }
        if (code >= 0x10000) {
            // Splits a code point into a surrogate pair: U+1F600 becomes 0xF600, whose upper bits
            // give D83D and whose low ten bits give DE00.
            code -= 0x10000;
            units.push_back(char16_t(0xD800 + (code >> 10)));
            units.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(char16_t(code));
        }
        // After a malformed sequence the length is still 1, so decoding resumes at the very next
        // byte.
        i += length;
    }
    return units;
}

// Encodes one unit by itself and does not join surrogate pairs; GetShortNick filters surrogates
// out before calling it.
void AppendUtf8(std::string& text, char16_t unit) {
    if (unit < 0x80) {
        text += char(unit);
    } else if (unit < 0x800) {
        text += char(0xC0 | (unit >> 6));
        text += char(0x80 | (unit & 0x3F));
    } else {
        text += char(0xE0 | (unit >> 12));
        text += char(0x80 | ((unit >> 6) & 0x3F));
        text += char(0x80 | (unit & 0x3F));
    }
}

} // namespace

bool RegularTools::IsTelephone(std::string_view str) {
    // The match of "^[1]+[3,4,5,6,7,8]+\d{9}", walked directly: std::regex recurses once per
    // character and overflows the stack on long texts. The run of '1' cannot give characters
    // back (a '1' is not in the class), so only the length taken from the class run varies.
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto inClass = [](char c) { return (c >= '3' && c <= '8') || c == ','; };
    std::size_t ones = 0;
    while (ones < str.size() && str[ones] == '1')
        ++ones;
    if (ones == 0) return false;
    // Tries the shortest class run first. In "13812345678" the run "3" is followed by the nine
    // digits "812345678", which matches at once.
    for (std::size_t end = ones; end < str.size() && inClass(str[end]);) {
        ++end; // the class run now covers [ones, end)
        // A longer run leaves even fewer characters, so no later try could succeed.
        if (str.size() - end < 9) return false;
        std::size_t digits = 0;
        while (digits < 9 && isDigit(str[end + digits]))
            ++digits;
        if (digits == 9) return true;
    }
    return false;
}

bool RegularTools::CheckIDCard(std::string_view Id) {
    if (Id.size() == 18) return CheckIDCard18(Id);
    if (Id.size() == 15) return CheckIDCard15(Id);
    return false;
}

std::string RegularTools::GetShortNick(std::string_view nick, bool filter) {
    if (nick.empty()) return std::string(nick);
    std::string result;
    int width = 0;
    bool shortened = false;
    for (char16_t unit : ToUtf16(nick)) {
        // Only printable ASCII and the common CJK ideographs remain.
        if (unit <= 32 || unit >= 40870 || (unit >= 127 && unit <= 19967)) continue;
        // Dropped units never reach this count. Four ideographs make exactly 8 and stay whole; a
        // fifth is left out and "..\" is added. Surrogates and U+FFFD lie above the kept range, so
        // emoji and malformed bytes disappear.
        width += unit > 'z' ? 2 : 1;
        if (width > 8 && !filter) {
            shortened = true;
            break;
        }
        AppendUtf8(result, unit);
    }
    if (shortened) result += "..";
    return result;
}

} // namespace ormek
