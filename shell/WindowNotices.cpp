// Status-line texts and load-failure reports for the script.
#include "shell/WindowNotices.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <tcl.h>

#include "core/StatusLine.h"
#include "core/TclHost.h"
#include "scene/Scene3D.h"

namespace {

// The reasons as one Tcl list, each "file: reason".
std::string ReasonList(const std::vector<LoadFailures::Failure>& failures) {
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(list);
    for (const LoadFailures::Failure& f : failures) {
        // A reason that names its file already needs no prefix.
        std::string text = f.reason.find(f.file) != std::string::npos ? f.reason : f.file + ": " + f.reason;
        Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(text.c_str(), static_cast<int>(text.size())));
    }
    std::string result = Tcl_GetString(list);
    Tcl_DecrRefCount(list);
    return result;
}

}  // namespace

void WindowNotices::Status(const std::string& text) { StatusLine::Show(text); }

Object* WindowNotices::LoadAndReport(Scene3D& scene, const char* file, Tcl_Interp* interp) {
    const size_t mark = scene.Failures().Mark();
    Object* object = scene.LoadObject(file, interp, nullptr);
    std::vector<LoadFailures::Failure> failures = scene.Failures().Take(mark);
    if (!failures.empty()) EvalTclWordsIfDefined({"loadFailed", file ? file : "", ReasonList(failures)});
    return object;
}

std::string WindowNotices::PixelSizeText(double metres) {
    char text[96];
    const double magnitude = std::fabs(metres);
    const char* format = magnitude >= 100.0 ? "Pixel size at pointer: %.0f m"
                         : magnitude >= 1.0 ? "Pixel size at pointer: %.2f m"
                                            : "Pixel size at pointer: %.3g m";
    std::snprintf(text, sizeof text, format, metres);
    return text;
}
