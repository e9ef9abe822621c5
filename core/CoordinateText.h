// Coordinates as messages show them: metres to the millimetre, without
// trailing zeros ("7000000", "-4500.25", "0.001").  A general format of six
// significant digits would print a northing of 7012345.678 as 7.01235e+06.
#ifndef KV_CORE_COORDINATETEXT_H
#define KV_CORE_COORDINATETEXT_H

#include <string>

// One coordinate; a value that is not finite comes out as "nan", "inf" or
// "-inf".
std::string CoordinateText(double metres);
// count coordinates joined by ", " (as in "[x, y, z]").
std::string CoordinateList(const double* metres, int count);

#endif
