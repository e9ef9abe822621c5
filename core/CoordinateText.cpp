// Coordinates in messages; see CoordinateText.h.
#include "core/CoordinateText.h"

#include <cmath>
#include <cstdio>

std::string CoordinateText(double metres) {
    if (std::isnan(metres)) return "nan";
    if (std::isinf(metres)) return metres < 0 ? "-inf" : "inf";
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", metres);
    std::string s(text);
    // Fixed notation always has the point: trim its zeros, then the point.
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";  // a value that rounds to zero has no sign
    return s;
}

std::string CoordinateList(const double* metres, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i) s += ", ";
        s += CoordinateText(metres[i]);
    }
    return s;
}
