/*
 * Finds where a path's extension starts; the string and C-string forms both rest on that one
 * search.
 */
#include "FileExtension.h"

#include <cstring>

namespace FileExtension {

size_t DotOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // In "a.b/c" the name starts at 4 and the dot is at 1, so there is no extension.
    if (dot == std::string::npos || dot <= nameStart) return std::string::npos;
    return dot;
}

std::string Of(const std::string& path) {
    const size_t dot = DotOf(path);
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

const char* DotIn(const char* path) {
    if (!path) return nullptr;
    const size_t dot = DotOf(path);
    return dot == std::string::npos ? nullptr : path + dot;
}

}  // namespace FileExtension
