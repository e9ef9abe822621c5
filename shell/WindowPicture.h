// WindowPicture: the picture a 3-D window shows, read from its OpenGL front
// buffer at the window's size and written as a PNG through a Tk photo image
// (Tk writes PNG itself).  The file is saved as every file is (SafeSave):
// a failed save leaves an older file as it was, and a device, folder or
// FIFO of that name is refused.
#ifndef KV_SHELL_WINDOWPICTURE_H
#define KV_SHELL_WINDOWPICTURE_H

#include <string>

class ToglWindow;

namespace WindowPicture {

// Writes window's picture to file; false with the reason in error.
bool SavePng(ToglWindow& window, const std::string& file, std::string& error);

}  // namespace WindowPicture

#endif
