// The frame notes' texts and their one way out; see FrameNotes.h.
#include "scene/FrameNotes.h"

#include <cstdio>

#include "core/Messages.h"

FrameNote FrameNotes::Reprojected(const std::string& file, const std::string& from, const std::string& to) {
    return {file, "reprojected from " + (from.empty() ? std::string("its own coordinate system") : from) +
                      " into the scene's " + to};
}

FrameNote FrameNotes::TakenAsGeographic(const std::string& file) {
    return {file, "names no coordinate system, and its corners are longitudes and latitudes: "
                  "taken as geographic (WGS 84)"};
}

FrameNote FrameNotes::CutToFrame(const std::string& file, const std::string& to, double west, double south,
                                 double east, double north) {
    auto degrees = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return std::string(text);
    };
    return {file, "reaches beyond what the scene's " + to + " can hold: only its part from longitude " +
                      degrees(west) + " to " + degrees(east) + " and latitude " + degrees(south) + " to " +
                      degrees(north) + " is read"};
}

FrameNote FrameNotes::BandTaken(const std::string& file, int count, int band) {
    return {file, "holds " + std::to_string(count) + " bands; band " + std::to_string(band) + " is taken as heights"};
}

FrameNote FrameNotes::PictureAlone(const std::string& file, int count) {
    const std::string bands = count == 1 ? " of 1 band" : " of " + std::to_string(count) + " bands";
    return {file, "a picture" + (count > 0 ? bands : std::string()) +
                      " is shown as a texture only: it appears draped over terrain once it is the scene's "
                      "texture (double-click it in the Textures list)"};
}

// The status line is the message log's to set: whoever asked for the load
// tells its warnings there once it is done.
void FrameNotes::Show(const std::vector<FrameNote>& notes) {
    for (const FrameNote& note : notes) {
        // The log names the file as the one who asked for the load gave it.
        Messages::Warn("", note.text);
        std::fprintf(stderr, "%s\n", note.Line().c_str());
    }
    std::fflush(stderr);
}

void FrameNotes::Show(const FrameNote& note) { Show(std::vector<FrameNote>{note}); }
