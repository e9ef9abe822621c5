// The data file of a sounding or swath stream; see StreamFeed.h.
#include "soundings/StreamFeed.h"
#include "core/FileCheck.h"
#include "core/Messages.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {
// stat follows symbolic links, so a link to a regular file counts; a path that cannot be examined
// does not.
bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
}  // namespace

std::string StreamFeed::Resolve(const std::string& name, const char* directory)
{
    // An empty name must return here, or joining would yield the directory itself.
    if (name.empty() || name[0] == '/' || !directory || !*directory) return name;
    std::string beside = directory;
    if (beside.back() != '/') beside += '/';
    beside += name;
    // The working directory wins only when it alone has a regular file. When neither place has
    // one, the path beside the description is returned, so Open's message names that one.
    if (IsRegularFile(beside) || !IsRegularFile(name)) return beside;
    return name;
}

bool StreamFeed::Open(const std::string& name, const char* directory, const char* kind, const char* descriptionFile)
{
    // Closing first means a refused Open leaves no file, rather than the previous stream's data.
    Close();
    const char* what = descriptionFile ? descriptionFile : "";
    if (name.empty()) {
        Messages::RefusePrinted("%s %s: the description names no data file (FNAME); the stream is refused\n", kind, what);
        return false;
    }
    const std::string path = Resolve(name, directory);
    struct stat info;
    // A path that stat cannot examine passes this test and is left to OpenRegular, whose problem
    // text is printed.
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        Messages::RefusePrinted("%s %s: the data file %s is a directory; the stream is refused\n", kind, what,
                        path.c_str());
        return false;
    }
    // A device would feed soundings without end, a FIFO hold the viewer.
    std::string problem;
    file = FileCheck::OpenRegular(path, &problem);
    if (!file) {
        Messages::RefusePrinted("%s %s: cannot open the data file %s (%s); the stream is refused\n", kind, what,
                        path.c_str(), problem.c_str());
        return false;
    }
    return true;
}

void StreamFeed::Close()
{
    if (file) std::fclose(file);
    // Clearing the pointer lets Close run again, as the destructor does after an explicit Close,
    // without a second fclose.
    file = nullptr;
}
