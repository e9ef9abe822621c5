// TestFiles: the scratch files of the units.  A ScratchDir is a fresh
// directory that goes away with everything in it; TempPath names a file in
// one such directory kept for the whole run; WriteFile, ReadFile and
// ReadLines move whole files; StreamOf is text as a stream to read;
// DataFile names a fixture under tests/data; UseBuiltMovieDecoder points
// movie textures at the build's kv-movie.
#ifndef KV_TESTS_TESTFILES_H
#define KV_TESTS_TESTFILES_H

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

// A directory of its own under the test temporary directory, made by the
// constructor and removed, with what it holds, by the destructor.  Path()
// is empty (and the test fails) when it could not be made.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = ::testing::TempDir() + "kv_XXXXXX";
        if (mkdtemp(&pattern[0]))
            path = pattern;
        else
            ADD_FAILURE() << "cannot make a scratch directory from " << pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The directory, without a closing slash.
    const std::string& Path() const { return path; }
    // The path of name inside the directory.
    std::string PathOf(const std::string& name) const { return path + "/" + name; }
    // Writes text to name inside the directory; returns its path.
    std::string Write(const std::string& name, const std::string& text) const;

private:
    std::string path;
};

// The path of name in the scratch directory of this run, made on first use
// and removed when the test binary ends.
inline std::string TempPath(const std::string& name)
{
    static ScratchDir run;
    return run.PathOf(name);
}

// Writes text to path as it is (no line-end translation), replacing what was
// there; answers path.  A file that cannot be written fails the test.
inline std::string WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) ADD_FAILURE() << "cannot write " << path;
    return path;
}

// The whole content of path; empty when it cannot be read.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of path without their line ends; none when it cannot be read.
inline std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A temporary file holding text, open for reading at its start; the caller
// closes it (and it goes away then).
inline FILE* StreamOf(const std::string& text)
{
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

// The fixture file tests/data/<relative>.
inline std::string DataFile(const std::string& relative) { return std::string(KV_TEST_DATA) + "/" + relative; }

inline std::string ScratchDir::Write(const std::string& name, const std::string& text) const
{
    return WriteFile(PathOf(name), text);
}

// Movie textures start the movie decoder kv-movie, which the viewer finds
// beside itself: the unit binary is not there, so it names the build's.
#ifdef KV_MOVIE_DECODER_DIR
inline void UseBuiltMovieDecoder() { setenv("KV_HELPER_DIR", KV_MOVIE_DECODER_DIR, 1); }
#endif

#endif
