// FrameNotes: what the window says when a file is brought into the scene's
// frame in a way the user should know of (reprojected, taken as
// geographic, one band of several taken) or opens to nothing drawn.  Each
// text is made here only, so that every reader says it the same way; Show
// puts one on the error stream and in the status line.
#ifndef KV_SCENE_FRAMENOTES_H
#define KV_SCENE_FRAMENOTES_H

#include <string>
#include <vector>

namespace FrameNotes {

// "<file>: reprojected from <from> into the scene's <to>".
std::string Reprojected(const std::string& file, const std::string& from, const std::string& to);
// A grid naming no coordinate system whose corners are degrees.
std::string TakenAsGeographic(const std::string& file);
// A raster of count bands of which band is taken as heights.
std::string BandTaken(const std::string& file, int count, int band);
// A picture of count bands opened by itself: a texture, nothing drawn.
std::string PictureAlone(const std::string& file, int count);

// The note on the error stream and in the window's status line.
void Show(const std::string& note);
// Several notes of one file: each on the error stream, all in the status
// line, joined by "; ".
void Show(const std::vector<std::string>& notes);

}  // namespace FrameNotes

#endif
