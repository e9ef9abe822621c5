// FrameNotes: what the window says when a file is brought into the scene's
// frame in a way the user should know of (reprojected, taken as
// geographic, one band of several taken) or opens to nothing drawn.  Each
// text is made here only, so that every reader says it the same way; Show
// reports it to the message log as a warning about its file (which the
// status line and Help > Messages show) and writes it on the error stream.
#ifndef KV_SCENE_FRAMENOTES_H
#define KV_SCENE_FRAMENOTES_H

#include <string>
#include <vector>

struct FrameNote {
    std::string file;  // the file it is about (its name, as the user gave it)
    std::string text;  // one line, without the file's name
    // "file: text".
    std::string Line() const { return file + ": " + text; }
};

namespace FrameNotes {

// "reprojected from <from> into the scene's <to>".
FrameNote Reprojected(const std::string& file, const std::string& from, const std::string& to);
// A grid naming no coordinate system whose corners are degrees.
FrameNote TakenAsGeographic(const std::string& file);
// A geographic grid reaching beyond what the scene's frame (named to) can
// hold, cut to the part from west to east and south to north (degrees).
FrameNote CutToFrame(const std::string& file, const std::string& to, double west, double south, double east,
                     double north);
// A raster of count bands of which band is taken as heights.
FrameNote BandTaken(const std::string& file, int count, int band);
// A picture of count bands (0: unknown) opened by itself: a texture, with
// nothing drawn.
FrameNote PictureAlone(const std::string& file, int count);

// Reports the notes of one file, each on the error stream and to the
// message log.
void Show(const std::vector<FrameNote>& notes);
void Show(const FrameNote& note);

}  // namespace FrameNotes

#endif
