// Fuzz target: what the viewer reads from a movie's decoder process, which
// is outside input (a decoder can be taken over by the file it decodes):
// the lines of its replies, cut from the bytes as they come and parsed, and
// the words it writes into the shared frame buffer's header.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "helpers/MovieFrames.h"
#include "helpers/MovieProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The replies, in pieces of the sizes the first byte chooses.
    MovieLineReader reader;
    const size_t piece = size ? 1 + data[0] % 64 : 1;
    std::string line;
    for (size_t at = 0; at < size; at += piece) {
        reader.Add(reinterpret_cast<const char*>(data) + at, at + piece <= size ? piece : size - at);
        while (reader.Next(line)) {
            const MovieReply reply = ParseMovieReply(line);
            if ((reply.kind == MovieReply::READY || reply.kind == MovieReply::SIZE) &&
                MovieFrames::BytesFor(reply.width, reply.height) == 0)
                __builtin_trap();
        }
        ParseMovieRequestLine(line);
    }
    // The header words of a small buffer, as the decoder may have left them.
    const int w = 4, h = 3;
    std::vector<uint8_t> memory(MovieFrames::BytesFor(w, h));
    MovieFrames viewer;
    viewer.Attach(memory.data(), memory.size(), w, h);
    viewer.Initialize();
    for (size_t at = 0; at + 28 <= size; at += 28) {
        std::memcpy(memory.data() + 16, data + at + 16, 12);  // middle, playing, frame
        if (const uint8_t* frame = viewer.TakeFresh()) {
            if (frame < memory.data() + MovieFrames::HeaderBytes ||
                frame + viewer.FrameBytes() > memory.data() + memory.size())
                __builtin_trap();
        }
        viewer.DecoderPlaying();
        if (viewer.DecoderFrame() < 0) __builtin_trap();
    }
    return 0;
}
