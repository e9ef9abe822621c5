// Reading a window's pixels into a Tk photo and writing it as PNG.
#include "shell/WindowPicture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <GL/gl.h>
#include <tk.h>
#include <unistd.h>

#include "core/SafeSave.h"
#include "core/TclHost.h"
#include "shell/ToglWindow.h"

namespace {

// The window's pixels, top row first, RGBA with every pixel opaque (the
// scene's clear colour has alpha 0, but the window shows it opaque).
bool ReadPixels(ToglWindow& window, int width, int height, std::vector<unsigned char>& rgba) {
    ToglWindow::MakeCurrent(window.GetTogl());
    if (!ToglWindow::LastMakeCurrentOk()) return false;
    // What the window shows: progressive drawing refines the front buffer.
    glFinish();
    GLint savedBuffer = GL_FRONT;
    glGetIntegerv(GL_READ_BUFFER, &savedBuffer);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> bottomUp(row * static_cast<size_t>(height));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glReadBuffer(static_cast<GLenum>(savedBuffer));
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(bottomUp.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[row * static_cast<size_t>(y)], &bottomUp[row * static_cast<size_t>(height - 1 - y)], row);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

// Puts the pixels into a new photo image and writes it to path as PNG.
bool WritePhoto(const std::vector<unsigned char>& rgba, int width, int height, const std::string& path,
                std::string& error) {
    Tcl_Interp* interp = TclHost::Interp;
    std::string image;
    if (!interp || EvalTclWords({"image", "create", "photo"}, &image) != 0) {
        error = "no photo image";
        return false;
    }
    bool ok = false;
    if (Tk_PhotoHandle photo = Tk_FindPhoto(interp, image.c_str())) {
        Tk_PhotoImageBlock block;
        block.pixelPtr = const_cast<unsigned char*>(rgba.data());
        block.width = width;
        block.height = height;
        block.pitch = width * 4;
        block.pixelSize = 4;
        block.offset[0] = 0;
        block.offset[1] = 1;
        block.offset[2] = 2;
        block.offset[3] = 3;
        if (Tk_PhotoPutBlock(interp, photo, &block, 0, 0, width, height, TK_PHOTO_COMPOSITE_SET) == TCL_OK) {
            // Evaluated directly: a failed write is this command's answer,
            // not a background error.
            Tcl_Obj* words[] = {Tcl_NewStringObj(image.c_str(), -1), Tcl_NewStringObj("write", -1),
                                Tcl_NewStringObj(path.c_str(), -1), Tcl_NewStringObj("-format", -1),
                                Tcl_NewStringObj("png", -1)};
            for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
            ok = Tcl_EvalObjv(interp, 5, words, TCL_EVAL_GLOBAL) == TCL_OK;
            if (!ok) error = Tcl_GetStringResult(interp);
            for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
            Tcl_ResetResult(interp);
        } else {
            error = "out of memory for the picture";
        }
    } else {
        error = "no photo image";
    }
    EvalTclWords({"image", "delete", image});
    return ok;
}

}  // namespace

bool WindowPicture::SavePng(ToglWindow& window, const std::string& file, std::string& error) {
    const int width = window.GetWidth();
    const int height = window.GetHeight();
    if (width <= 0 || height <= 0) {
        error = "the window has no size yet";
        return false;
    }
    std::vector<unsigned char> rgba;
    if (!ReadPixels(window, width, height, rgba)) {
        error = "the window's pixels cannot be read";
        return false;
    }
    // Tk writes the picture into the temporary file that SafeSave made.
    SafeSave save;
    const int fd = save.Open(file);
    if (fd < 0) {
        error = save.Error();
        return false;
    }
    close(fd);
    if (!WritePhoto(rgba, width, height, save.Temp(), error)) {
        save.Abandon();
        return false;
    }
    if (!save.Commit()) {
        error = save.Error();
        return false;
    }
    return true;
}
