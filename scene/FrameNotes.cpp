// The frame notes' texts and their one way out; see FrameNotes.h.
#include "scene/FrameNotes.h"

#include <cstdio>

#include "core/StatusLine.h"

std::string FrameNotes::Reprojected(const std::string& file, const std::string& from, const std::string& to) {
    return file + ": reprojected from " + (from.empty() ? "its own coordinate system" : from) +
           " into the scene's " + to;
}

std::string FrameNotes::TakenAsGeographic(const std::string& file) {
    return file + ": names no coordinate system, and its corners are longitudes and latitudes: "
                  "taken as geographic (WGS 84)";
}

std::string FrameNotes::BandTaken(const std::string& file, int count, int band) {
    return file + ": holds " + std::to_string(count) + " bands; band " + std::to_string(band) +
           " is taken as heights";
}

std::string FrameNotes::PictureAlone(const std::string& file, int count) {
    return file + ": a picture" + (count > 0 ? " of " + std::to_string(count) + (count == 1 ? " band" : " bands") : "") +
           ", loaded as a texture: nothing is drawn until it is given to terrain (a scene file's texture word)";
}

void FrameNotes::Show(const std::string& note) {
    std::fprintf(stderr, "%s\n", note.c_str());
    std::fflush(stderr);
    StatusLine::Show(note);
}

void FrameNotes::Show(const std::vector<std::string>& notes) {
    std::string line;
    for (const std::string& note : notes) {
        std::fprintf(stderr, "%s\n", note.c_str());
        line += (line.empty() ? "" : "; ") + note;
    }
    std::fflush(stderr);
    if (!line.empty()) StatusLine::Show(line);
}
