/*
 * Builds a complete Ogg Vorbis file in memory with libvorbis and libogg. Samples go into the
 * analysis state, come out as blocks, turn into packets and are gathered into pages, which Append
 * adds to the result. The three header packets have to come before the audio.
 */
#include "OggTestEncoder.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace audiotest {

namespace {
void Append(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
}
} // namespace

std::string EncodeOggTone(double seconds, int channels, int frequency) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Fails for a channel count or rate the encoder has no mode for; there is no error result, so
    // the process stops.
    if (vorbis_encode_init_vbr(&vi, channels, frequency, 0.3f) != 0) std::abort();
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    std::string out;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // Flushing ends the header pages here, because Vorbis audio must begin on a fresh page.
    while (ogg_stream_flush(&os, &page))
        Append(out, page);

    long total = std::lround(seconds * frequency), done = 0;
    bool eos = false;
    while (!eos) {
        // Feeds up to 1024 samples at a time: 11025 samples make ten full chunks and one of 785.
        long n = std::min(1024L, total - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] =
                        0.4f * float(std::sin(2 * M_PI * 440.0 * double(done + i) / frequency));
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        } else {
            // Writing zero samples marks the end of input. Without it no page would carry the end
            // flag and the loop would not finish.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    Append(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    // Cleared last, since the analysis state refers to it.
    vorbis_info_clear(&vi);
    return out;
}

} // namespace audiotest
