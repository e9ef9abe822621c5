// StreamDescription: the description file of a sounding stream ("sss") or a
// swath stream ("sws").  Lines are skipped until one holds the stream's BEGIN
// line; every later line that starts with a keyword sets that value, other
// lines are ignored, and a later line overrides an earlier one.
#ifndef KV_SOUNDINGS_STREAMDESCRIPTION_H
#define KV_SOUNDINGS_STREAMDESCRIPTION_H

#include <cstdio>
#include <initializer_list>
#include <string>

struct StreamDescription {
    std::string fileName;     // FNAME (at most 499 characters)
    std::string fileType;     // FTYPE (at most 99)
    double resolution = 1.0;  // RESOLUTION
    double radius = 0.0;      // RADIUS
    std::string handler;      // HANDLER (at most 99)
    int positiveDepth = 0;    // POSITIVE_DEPTH
    bool begun = false;       // the BEGIN line was found

    // Reads f to its end.  beginLine is the stream's header, e.g.
    // "BEGIN SOUNDING_STREAM"; it must stand at the end of a line.  Lines are
    // at most 499 characters (a longer keyword line is ignored, with a
    // message); a last line without a line end is not read.
    // Answers whether the BEGIN line was found.
    bool Read(FILE* f, const char* beginLine);
    // Parses one keyword line (without its line end).
    void ParseLine(const char* line);
    // Whether the description can feed a stream: it has its BEGIN line, an
    // FNAME, an FTYPE among fileTypes and a HANDLER among handlers.  Prints
    // a message naming the stream kind and file for the first fault found.
    bool Check(const char* kind, const char* file, std::initializer_list<const char*> fileTypes,
               std::initializer_list<const char*> handlers) const;
};

#endif
