// StreamDescription: the keyword lines of the stream description files.
#include "soundings/StreamDescription.h"
#include "core/Messages.h"
#include "core/NumberReaders.h"

#include <cstdio>
#include <cstring>

namespace {
// Reads one line of at most 499 characters into buf; answers false at end of
// file and for a last line without a line end.  A "\r\n" ending is dropped.
bool NextLine(FILE* f, char (&buf)[500], bool& ended)
{
    if (!std::fgets(buf, sizeof buf, f)) return false;
    size_t n = std::strlen(buf);
    ended = n > 0 && buf[n - 1] == '\n';
    if (ended) buf[--n] = '\0';
    if (!ended && n + 1 == sizeof buf) {
        // A full buffer: a line of exactly 499 characters when its line end
        // comes next, the last line when the file ends, else a longer line.
        const int c = std::fgetc(f);
        if (c == '\n') ended = true;
        else if (c == EOF) return false;
        else std::ungetc(c, f);
    }
    if (!ended && (n + 1 < sizeof buf)) return false;  // the file ended inside the line
    if (n > 0 && buf[n - 1] == '\r') buf[--n] = '\0';
    return true;
}
}  // namespace

void StreamDescription::ParseLine(const char* line)
{
    const CNumbersScope cNumbers;  // the format is read with '.' whatever the locale
    char text[500];
    double number;
    int integer;
    // Words are at most 99 characters; a longer one is not taken cut short.
    auto word = [&](const char* format, const char* keyword, std::string& into) {
        if (std::sscanf(line, format, text) != 1) return;
        if (std::strlen(text) > 99) {
            Messages::WarnPrinted("Stream description: a %s word longer than 99 characters is ignored\n", keyword);
            return;
        }
        into = text;
    };
    if (std::sscanf(line, "FNAME %499s ", text) == 1) fileName = text;
    word("FTYPE %499s ", "FTYPE", fileType);
    if (std::sscanf(line, "RESOLUTION %lf ", &number) == 1) resolution = number;
    if (std::sscanf(line, "RADIUS %lf ", &number) == 1) radius = number;
    word("HANDLER %499s ", "HANDLER", handler);
    if (std::sscanf(line, "POSITIVE_DEPTH %i ", &integer) == 1) positiveDepth = integer;
}

bool StreamDescription::Read(FILE* f, const char* beginLine)
{
    char buf[500];
    bool ended = false;
    begun = false;
    if (!f) return false;
    // A piece of an over-long line is not the end of a line: only a piece that
    // begins a line can hold the header.
    bool lineStart = true;
    while (NextLine(f, buf, ended)) {
        const bool startedHere = lineStart;
        lineStart = ended;
        if (!startedHere) continue;
        if (std::strstr(buf, beginLine) && ended) {
            const char* at = std::strstr(buf, beginLine);
            if (at[std::strlen(beginLine)] == '\0') {
                begun = true;
                break;
            }
        }
    }
    if (!begun) return false;
    // A longer line would be read cut short (a file name cut to another
    // file's), so it is not read at all.
    lineStart = true;
    while (NextLine(f, buf, ended)) {
        if (lineStart && ended) ParseLine(buf);
        else if (lineStart)
            Messages::WarnPrinted("Stream description: a line longer than 499 characters is ignored: %.40s...\n", buf);
        lineStart = ended;
    }
    return true;
}

namespace {
bool OneOf(const std::string& word, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (word == w) return true;
    return false;
}
}  // namespace

bool StreamDescription::Check(const char* kind, const char* file, std::initializer_list<const char*> fileTypes,
                              std::initializer_list<const char*> handlers) const
{
    const char* problem = nullptr;
    std::string detail;
    if (!begun)
        problem = "has no BEGIN line";
    else if (fileName.empty())
        problem = "names no data file (FNAME)";
    else if (!OneOf(fileType, fileTypes))
        problem = "has an FTYPE that is not read: ", detail = fileType.empty() ? "(none)" : fileType;
    else if (!OneOf(handler, handlers))
        problem = "has a HANDLER that grids nothing: ", detail = handler.empty() ? "(none)" : handler;
    if (!problem) return true;
    Messages::RefusePrinted("%s %s: the description %s%s; the stream is refused\n", kind, file ? file : "", problem,
                    detail.c_str());
    return false;
}
