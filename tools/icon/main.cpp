// tuoluo-icon OUT.png [SIZE]: draws the application icon (default 256 x 256).
#include "tools/icon/TopIcon.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tuoluo-icon OUT.png [SIZE]\n");
        return 2;
    }
    // atoi gives 0 for text that is no number, which the range check below turns down.
    int size = argc == 3 ? std::atoi(argv[2]) : 256;
    if (size < 16 || size > 4096) {
        std::fprintf(stderr, "tuoluo-icon: SIZE must be 16 to 4096\n");
        return 2;
    }
    std::string error;
    // Status 1 is a failed save, with the reason in error; status 2 above is wrong usage.
    if (!engine::SavePng(icon::DrawTopIcon(size), argv[1], &error)) {
        std::fprintf(stderr, "tuoluo-icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
