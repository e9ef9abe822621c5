// The lines of the movie decoder's control socket: cutting them from the
// bytes read and parsing the decoder's replies.
#include "helpers/MovieProtocol.h"

#include <cstdlib>
#include <cstring>

#include "core/NumberReaders.h"
#include "helpers/MovieFrames.h"

namespace {

// The next blank-separated word of line at pos (pos moves past it).
std::string NextWord(const std::string& line, size_t& pos) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const size_t start = pos;
    while (pos < line.size() && line[pos] != ' ') ++pos;
    return line.substr(start, pos - start);
}

// A whole decimal number lo..hi (digits only: the decoder writes no sign),
// or false.
bool WholeIn(const std::string& word, int lo, int hi, int& value) {
    // A missing word arrives here as the empty string, which the digit search alone would let
    // through, so emptiness is tested first.
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos &&
           ReadWholeNumber(word.c_str(), lo, hi, value);
}

}  // namespace

std::string PrintableMovieText(const std::string& text) {
    std::string shown;
    for (char c : text) {
        if (shown.size() >= 200) break;
        shown += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return shown;
}

MovieReply ParseMovieReply(const std::string& line) {
    MovieReply reply;
    // Also catches the cut-off piece that MovieLineReader::Next hands over for an endless line: it
    // is one byte over the limit for this reason.
    if (line.size() > MovieLineLimit) return reply;
    size_t pos = 0;
    const std::string word = NextWord(line, pos);
    using namespace MovieWords;
    if (word == Ok && NextWord(line, pos).empty()) {
        reply.kind = MovieReply::OK;
    } else if (word == Size) {
        // Each NextWord call moves pos, so the order of these conditions is the order of the words
        // on the line; the last one refuses trailing words.
        if (WholeIn(NextWord(line, pos), 1, MovieFrames::MaxSide, reply.width) &&
            WholeIn(NextWord(line, pos), 1, MovieFrames::MaxSide, reply.height) && NextWord(line, pos).empty())
            reply.kind = MovieReply::SIZE;
    } else if (word == Ready) {
        if (WholeIn(NextWord(line, pos), 1, MovieFrames::MaxSide, reply.width) &&
            WholeIn(NextWord(line, pos), 1, MovieFrames::MaxSide, reply.height) &&
            WholeIn(NextWord(line, pos), 0, 2, reply.audio) && NextWord(line, pos).empty())
            reply.kind = MovieReply::READY;
    } else if (word == Refused) {
        reply.reason = NextWord(line, pos);
        if (reply.reason == NoPicture || reply.reason == BadSize || reply.reason == DecoderFailed ||
            reply.reason == CheckFailed) {
            while (pos < line.size() && line[pos] == ' ') ++pos;
            reply.text = PrintableMovieText(line.substr(pos));
            reply.kind = MovieReply::REFUSED;
        } else {
            reply.reason.clear();
        }
    }
    // A line can fail halfway: with sides 320 and 0, width is already 320 when the height is
    // refused. Starting afresh keeps such leftovers from the caller.
    if (reply.kind == MovieReply::BAD) reply = MovieReply();
    return reply;
}

void MovieLineReader::Add(const char* bytes, size_t n) {
    // Nothing beyond one line over the limit is kept: the rest of an
    // endless line is dropped as it comes.
    const size_t room = 2 * MovieLineLimit + 2 > pending.size() ? 2 * MovieLineLimit + 2 - pending.size() : 0;
    pending.append(bytes, n < room ? n : room);
}

bool MovieLineReader::TakeBytes(size_t n, std::string& bytes) {
    if (pending.empty()) return false;
    // May give fewer than n bytes, so a caller that needs exactly n has to ask again after the
    // next Add.
    bytes = pending.substr(0, n);
    pending.erase(0, bytes.size());
    return true;
}

bool MovieLineReader::Next(std::string& line) {
    const size_t end = pending.find('\n');
    if (end == std::string::npos) {
        if (pending.size() <= MovieLineLimit) return false;
        // Cutting to the limit itself would make the piece pass as a valid line. Whatever arrives
        // later of the same endless line is read as a new one.
        line = pending.substr(0, MovieLineLimit + 1);
        pending.clear();
        return true;
    }
    line = pending.substr(0, end);
    pending.erase(0, end + 1);
    return true;
}

std::string MovieRequest(const std::string& path) {
    // The length counts bytes and no newline follows the path, so a name may itself hold blanks or
    // newlines.
    return std::string(MovieWords::Version) + " " + MovieWords::Open + " " + std::to_string(path.size()) + "\n" + path;
}

size_t ParseMovieRequestLine(const std::string& line) {
    const size_t versioned = std::strlen(MovieWords::Version);
    // The blank is required so that a longer version beginning with the same characters is not
    // accepted. 0 can stand for refusal because a length must be at least 1.
    if (line.compare(0, versioned, MovieWords::Version) != 0 || line.size() == versioned || line[versioned] != ' ')
        return 0;
    size_t pos = versioned;
    int length = 0;
    if (NextWord(line, pos) != MovieWords::Open || !WholeIn(NextWord(line, pos), 1, static_cast<int>(MoviePathLimit), length) ||
        !NextWord(line, pos).empty())
        return 0;
    return static_cast<size_t>(length);
}
