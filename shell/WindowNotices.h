// WindowNotices: what the program tells the user in the main window rather
// than on the terminal alone, through two procedures the script may define
// (each called only when it is defined, as userEvent is):
//   statusMessage text          a line for the status line
//   loadFailed file reasons     a load failed; reasons is a list of
//                               "file: reason" texts, one per failed file
#ifndef KV_SHELL_WINDOWNOTICES_H
#define KV_SHELL_WINDOWNOTICES_H

#include <string>

class Object;
class Scene3D;
struct Tcl_Interp;

namespace WindowNotices {

// Shows text in the status line.
void Status(const std::string& text);

// Loads file into the scene as Scene3D::LoadObject does and answers its
// answer; when any part of the load failed (the file itself, or entries of a
// scene file) the script's loadFailed hears the file and the reasons.
Object* LoadAndReport(Scene3D& scene, const char* file, Tcl_Interp* interp);

// The status text of the 'm' key: the size of a screen pixel at the scene
// point under the pointer, in metres.
std::string PixelSizeText(double metres);

}  // namespace WindowNotices

#endif
