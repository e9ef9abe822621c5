// WindowNotices: what the program tells the user in the main window rather
// than on the terminal alone: status-line texts, and what became of a load
// (its refusals, its warnings or its success, through Messages::Tell).
#ifndef KV_SHELL_WINDOWNOTICES_H
#define KV_SHELL_WINDOWNOTICES_H

#include <functional>
#include <string>

class Object;
class Scene3D;
struct Tcl_Interp;

namespace WindowNotices {

// Shows text in the status line.
void Status(const std::string& text);

// Loads file into the scene as Scene3D::LoadObject does and answers its
// answer; then tells the window what the readers reported: the first reason
// of each file that failed (the file itself, or entries of a scene file),
// else the warnings, else "Loaded <file's name>", which replaces an older
// text; where, when given, adds to that text what it answers for the
// loaded object (where it lies when the view does not show it).
Object* LoadAndReport(Scene3D& scene, const char* file, Tcl_Interp* interp,
                      const std::function<std::string(Object*)>& where = nullptr);
// "Loaded <the file's name without its folder>".
std::string LoadedText(const std::string& file);
// Tells the window what was reported outside any load (a picture read on a
// click), each message on its own.
void TellUnclaimed();

// The status text of the 's' key: stereo off, on (side by side or
// quad-buffer), or asked for where the display has no quad buffer, with how
// to get side-by-side stereo instead.
std::string StereoText(bool on, bool quadBuffer, bool sideBySide);

// The status text of the 'm' key: the size of a screen pixel at the scene
// point under the pointer, in metres.
std::string PixelSizeText(double metres);

}  // namespace WindowNotices

#endif
