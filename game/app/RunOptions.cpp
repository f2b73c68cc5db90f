/*
 * Parses a size by splitting it at the first x, in either case, and accepts values from 1 to
 * 16384.
 */
#include "game/app/RunOptions.h"

#include <charconv>

bool ParseSize(const std::string& text, int& width, int& height) {
    auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    auto r1 = std::from_chars(text.data(), text.data() + x, w);
    auto r2 = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
    // The number must fill its whole half, so "1080x1920px" fails; on failure width and height
    // stay untouched.
    if (r1.ec != std::errc() || r1.ptr != text.data() + x) return false;
    if (r2.ec != std::errc() || r2.ptr != text.data() + text.size()) return false;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}
