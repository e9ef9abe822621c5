// QuietGdal: GDAL's diagnostics kept, not printed, while one lives (with
// the drivers registered first), so that a failing call's message becomes
// the reason its caller puts in its own words.  For the adapter's units.
#ifndef KV_TEXTURES_GDAL_QUIETGDAL_H
#define KV_TEXTURES_GDAL_QUIETGDAL_H

#include <string>

#include <cpl_error.h>

#include "textures/gdal/GdalDrivers.h"

// GDAL's diagnostics are kept, not printed, for the lifetime of one of these.
class QuietGdal {
public:
    QuietGdal() {
        GdalDrivers::Register();
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietGdal() { CPLPopErrorHandler(); }
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;

    // GDAL's last message, or fallback when it gave none.
    static std::string Reason(const char* fallback) {
        const char* message = CPLGetLastErrorMsg();
        return (message && *message) ? message : fallback;
    }
};

#endif
