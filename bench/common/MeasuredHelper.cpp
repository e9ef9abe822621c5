// A helper program's own peak memory; see MeasuredHelper.h.
#include "MeasuredHelper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "SpawnedRun.h"

namespace {

// word quoted for the shell: inside single quotes, each quote closed,
// escaped and opened again.
std::string Quoted(const std::string& word) {
    std::string text = "'";
    // A word such as it's comes out as 'it'\''s', which the shell reads back as the one word it's.
    for (const char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

}  // namespace

MeasuredHelper::~MeasuredHelper() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

bool MeasuredHelper::Prepare(const std::string& starter, const std::vector<std::string>& argv, const std::string& dir) {
    // A set folder marks the object as used, even when an earlier call failed after making it.
    if (!folder.empty() || argv.empty() || starter.empty()) {
        std::fprintf(stderr, "a measured helper needs a starter and a program, once\n");
        return false;
    }
    std::string pattern = dir + "/measured_helper.XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        std::fprintf(stderr, "cannot make a folder in %s: %s\n", dir.c_str(), std::strerror(errno));
        return false;
    }
    // Set before the steps that can fail, so that the destructor removes the folder whatever
    // happens next.
    folder = pattern;
    // One report a run, named by the process that runs the starter: the
    // shell's, which the starter's exec keeps.
    std::string script = "#!/bin/sh\nexec " + Quoted(starter) + " " + Quoted(folder + "/peak.") + "\"$$\" -";
    for (const std::string& word : argv) script += " " + Quoted(word);
    script += "\n";
    const std::string path = folder + "/helper";
    {
        // The stream's block ends before the script can be run: Linux refuses to execute a file
        // still open for writing.
        std::ofstream out(path);
        out << script;
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
    }
    if (chmod(path.c_str(), 0700) != 0) {
        std::fprintf(stderr, "cannot make %s executable: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // Set last, so Executable() stays empty after any failure above.
    executable = path;
    return true;
}

long MeasuredHelper::LargestPeakKiB() const {
    long largest = -1;
    std::error_code error;
    if (folder.empty()) return largest;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        double seconds = 0;
        long peak = 0;
        int status = 0;
        // The prefix skips the helper script itself, and the empty program name keeps ReadReport
        // quiet about figures out of range. The status is not looked at, so a helper that failed
        // or was killed still counts; peaks of 5000 and 7000 give 7000.
        if (name.compare(0, 5, "peak.") == 0 && SpawnedRun::ReadReport(entry.path().string(), "", seconds, peak, status) &&
            peak > largest)
            largest = peak;
    }
    return largest;
}
