// Status-line texts and what became of a load, for the script.
#include "shell/WindowNotices.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/Messages.h"
#include "core/StatusLine.h"
#include "scene/Scene3D.h"

// Words the status-line texts and carries the outcome of a load to Messages. LoadAndReport
// collects what is reported while the scene loads, then either passes it to an enclosing load or
// tells it with the text from LoadedText.
void WindowNotices::Status(const std::string& text) { StatusLine::Show(text); }

Object* WindowNotices::LoadAndReport(Scene3D& scene, const char* file, Tcl_Interp* interp,
                                     const std::function<std::string(Object*)>& where) {
    const std::string path = file ? file : "";
    // The scope must be open before LoadObject runs, so that it can gather that load's messages.
    Messages::Scope load(path);
    Object* object = scene.LoadObject(file, interp, nullptr);
    // A load that a scene file's script asks for is part of the scene's:
    // the scene's asker tells it with the rest.
    if (load.Nested())
        Messages::Pass(load.Take());
    else
        Messages::Tell(Messages::Work::Load, path, load.Take(),
                       LoadedText(path) + (where && object ? where(object) : std::string()));
    return object;
}

std::string WindowNotices::LoadedText(const std::string& file) {
    // "models/a.iv" gives "Loaded a.iv"; a name without a slash is kept whole.
    const size_t slash = file.find_last_of('/');
    return "Loaded " + (slash == std::string::npos ? file : file.substr(slash + 1));
}

void WindowNotices::TellUnclaimed() {
    for (const Messages::Message& m : Messages::TakeUnclaimed()) Messages::Tell(Messages::Work::Other, m.file, {m}, "");
}

std::string WindowNotices::StereoText(bool on, bool quadBuffer, bool sideBySide) {
    if (!on) return "Stereo off";
    // Side by side is tested first, so it is what the text names even where a quad buffer exists.
    if (sideBySide) return "Stereo on: side by side";
    if (quadBuffer) return "Stereo on";
    return "Stereo unavailable: this display has no quad-buffer stereo, so the view stays mono; for side-by-side "
           "stereo tick Options > Side-by-side Stereo (ssstereoflag 1)";
}

std::string WindowNotices::PixelSizeText(double metres) {
    char text[96];
    // The magnitude picks the format but the sign is kept: 250.4 gives "250 m", -2.5 gives "-2.50
    // m".
    const double magnitude = std::fabs(metres);
    const char* format = magnitude >= 100.0 ? "Pixel size at pointer: %.0f m"
                         : magnitude >= 1.0 ? "Pixel size at pointer: %.2f m"
                                            : "Pixel size at pointer: %.3g m";
    std::snprintf(text, sizeof text, format, metres);
    return text;
}
