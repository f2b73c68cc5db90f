#pragma once
// Encodes test tones as Ogg Vorbis file images.
#include <string>

namespace audiotest {

// A sine tone of SECONDS at FREQUENCY samples per second.
std::string EncodeOggTone(double seconds, int channels, int frequency);

} // namespace audiotest
