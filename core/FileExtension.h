// FileExtension: the extension of a path, taken from its last component
// only, so that a folder with a dot in its name ("survey.d/noext") lends
// no extension to a file without one.
#ifndef KV_CORE_FILEEXTENSION_H
#define KV_CORE_FILEEXTENSION_H

#include <cstddef>
#include <string>

namespace FileExtension {

// The position of the dot that starts path's extension: the last '.' after
// the last '/', not the first character of the file name (".hidden" has
// none).  std::string::npos when the name has no extension.
size_t DotOf(const std::string& path);

// The text after that dot, or "" when the name has no extension.
std::string Of(const std::string& path);

// The same dot inside a C string, or null (also for a null path).
const char* DotIn(const char* path);

}  // namespace FileExtension

#endif
