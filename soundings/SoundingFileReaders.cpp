// Readers of the plain-text sounding formats.
#include "soundings/SoundingFileReaders.h"
#include "core/FileCheck.h"
#include "core/NumberReaders.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

bool ReadUtmXyzTriple(FILE* f, double out[3], bool* broken)
{
    const CNumbersScope cNumbers;  // the format is read with '.' whatever the locale
    const int got = f ? std::fscanf(f, "%lf %lf %lf ", &out[0], &out[1], &out[2]) : EOF;
    if (broken) *broken = got != 3 && got != EOF;
    return got == 3;
}

bool ReadSwathPosition(FILE* f, double& easting, double& northing)
{
    const CNumbersScope cNumbers;  // the format is read with '.' whatever the locale
    return f && std::fscanf(f, "Pos: (easting northing) %lf %lf ", &easting, &northing) == 2;
}

bool ReadSwathBlock(FILE* f, SwathBlock& block, bool* broken)
{
    const CNumbersScope cNumbers;  // the format is read with '.' whatever the locale
    if (broken) *broken = false;
    if (!f) return false;
    // Only a file that ends before a block's first word ends cleanly.
    const int got = std::fscanf(f, "Pos: (easting northing) %lf %lf ", &block.easting, &block.northing);
    if (got != 2) {
        if (broken) *broken = got != EOF;
        return false;
    }
    if (broken) *broken = true;
    if (std::fscanf(f, "Attitude: (roll pitch heading heave) %f %f %f %f ", &block.roll, &block.pitch,
                    &block.heading, &block.heave) != 4)
        return false;
    int n = 0;
    if (std::fscanf(f, "Soundings: %d ", &n) != 1 || n < 0 || n > MaxSwathSoundings) return false;
    block.soundings.clear();
    for (int i = 0; i < n; ++i) {
        double x, y;
        float z;
        if (std::fscanf(f, "%lf %lf %f ", &x, &y, &z) != 3) return false;
        block.soundings.push_back({x, y, static_cast<double>(z)});
    }
    if (broken) *broken = false;
    return true;
}

ResonExportReader::~ResonExportReader()
{
    if (file) std::fclose(file);
}

bool ResonExportReader::Open(const std::string& path)
{
    if (file) std::fclose(file);
    file = FileCheck::OpenRegular(path);
    done = file == nullptr;
    return file != nullptr;
}

// Lines are at most 999 characters.  A longer one is read to its end and
// handed on empty, so that its pieces are not taken for soundings of their
// own: it ends a block like any line without three numbers.
bool ResonExportReader::NextLine(char (&buf)[1000])
{
    if (!file || !std::fgets(buf, sizeof buf, file)) return false;
    const size_t n = std::strlen(buf);
    if (n + 1 < sizeof buf || buf[n - 1] == '\n') return true;
    int c = std::fgetc(file);
    if (c == '\n' || c == EOF) return true;  // exactly 999 characters
    while (c != '\n' && c != EOF) c = std::fgetc(file);
    std::fprintf(stderr, "Reson export: a line longer than 999 characters is no sounding: %.40s...\n", buf);
    buf[0] = '\0';
    return true;
}

bool ResonExportReader::FindOrigin(float& easting, float& northing)
{
    const CNumbersScope cNumbers;  // the format is read with '.' whatever the locale
    char buf[1000];
    badOrigin = false;
    while (NextLine(buf)) {
        float e = 0, n = 0;
        if (std::sscanf(buf, "SOL E: %f N: %f ", &e, &n) >= 1) {
            if (!std::isfinite(e) || !std::isfinite(n)) {
                badOrigin = done = true;
                return false;
            }
            easting = e;
            northing = n;
            done = false;
            return true;
        }
    }
    done = true;
    return false;
}

bool ResonExportReader::ReadBlock(const Sink& sink)
{
    const CNumbersScope cNumbers;  // the format is read with '.' whatever the locale
    if (done) return false;
    char buf[1000];
    float x, y, z;
    // Up to the block's first sounding.
    for (;;) {
        if (!NextLine(buf)) {
            done = true;
            return false;
        }
        if (std::sscanf(buf, "%f %f %f %*i", &x, &y, &z) >= 3) break;
    }
    for (;;) {
        sink(x, y, z);
        if (!NextLine(buf)) {
            done = true;
            return false;
        }
        if (std::sscanf(buf, "%f %f %f %*i", &x, &y, &z) < 3) return true;
    }
}

bool LatLongReader::Open(const std::string& filePath, float first[3])
{
    const CNumbersScope cNumbers;  // the format is read with '.' whatever the locale
    path = filePath;
    first[0] = first[1] = first[2] = 0.0f;
    badOrigin = false;
    FILE* f = FileCheck::OpenRegular(path);
    done = true;
    if (!f) return false;
    char* line = nullptr;
    size_t capacity = 0;
    if (getline(&line, &capacity, f) >= 0) {
        std::sscanf(line, "%f %f %f ", &first[0], &first[1], &first[2]);
        offset = std::ftell(f);
        badOrigin = !std::isfinite(first[0]) || !std::isfinite(first[1]);
        done = offset < 0 || badOrigin;
    }
    std::free(line);
    std::fclose(f);
    return true;
}

bool LatLongReader::HoldsSoundings(const std::string& filePath, std::string* why)
{
    const CNumbersScope cNumbers;  // the format is read with '.' whatever the locale
    std::string problem;
    FILE* f = FileCheck::OpenRegular(filePath, &problem);
    if (!f) {
        if (why) *why = problem;
        return false;
    }
    char* line = nullptr;
    size_t capacity = 0;
    int checked = 0, number = 0;
    bool holds = true;
    while (checked < CheckedLines && getline(&line, &capacity, f) >= 0) {
        ++number;
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.find_first_not_of(" \t") == std::string::npos) continue;
        ++checked;
        float a, b, c;
        if (std::sscanf(text.c_str(), " %f %f %f", &a, &b, &c) != 3) {
            if (why) {
                if (text.size() > 60) text = text.substr(0, 60) + "...";
                *why = "line " + std::to_string(number) + " (\"" + text + "\") does not start with three numbers";
            }
            holds = false;
            break;
        }
    }
    std::free(line);
    std::fclose(f);
    if (holds && checked == 0) {
        if (why) *why = "it holds no line";
        return false;
    }
    return holds;
}

int LatLongReader::ReadPass(int maxLines, const Sink& sink)
{
    const CNumbersScope cNumbers;  // the format is read with '.' whatever the locale
    if (done) return 0;
    FILE* f = FileCheck::OpenRegular(path);
    if (!f || std::fseek(f, offset, SEEK_SET) != 0) {
        if (f) std::fclose(f);
        done = true;
        return 0;
    }
    char* line = nullptr;
    size_t capacity = 0;
    int taken = 0;
    while (taken < maxLines) {
        if (getline(&line, &capacity, f) < 0) {
            done = true;
            break;
        }
        ++taken;
        float a, b, c;
        if (std::sscanf(line, " %f %f %f ", &a, &b, &c) != 3) break;
        sink(a, b, c);
    }
    const long at = std::ftell(f);
    if (at >= 0) offset = at;
    else done = true;
    std::free(line);
    std::fclose(f);
    return taken;
}
