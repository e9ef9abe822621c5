// StreamFeed: the data file that a stream description names, which the
// stream reads a little of on every frame.  Both kinds of stream resolve the
// name by one rule: an absolute name as it stands; a relative one beside the
// description file, else (as older swath descriptions were written) in the
// working directory.
#ifndef KV_SOUNDINGS_STREAMFEED_H
#define KV_SOUNDINGS_STREAMFEED_H

#include <cstdio>
#include <string>

class StreamFeed {
public:
    StreamFeed() = default;
    ~StreamFeed() { Close(); }

    // The path that name resolves to for a description in directory (""
    // or null for the working directory).
    static std::string Resolve(const std::string& name, const char* directory);
    // Opens the resolved data file for reading, closing any open one.
    // False, after a message naming the stream kind and its description
    // file, when the name is missing, names a directory or cannot be read.
    bool Open(const std::string& name, const char* directory, const char* kind, const char* file);
    void Close();

    FILE* File() const { return file; }
    bool IsOpen() const { return file != nullptr; }

    StreamFeed(const StreamFeed&) = delete;
    StreamFeed& operator=(const StreamFeed&) = delete;

private:
    FILE* file = nullptr;
};

#endif
