// Placing a USGS DEM's nodes in the scene; see DtmPlacement.h.
#include "geodata/DtmPlacement.h"
#include "core/Messages.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "geodata/DtmGrid.h"
#include "pose/ProjectionSpec.h"
#include "scene/SceneFrame.h"
#include "pose/UtmZoneTable.h"

namespace {

// Degrees of a geographic DEM's file coordinate (arc-seconds or radians).
double Degrees(const DtmGrid& grid, double fileValue) { return fileValue * grid.planarUnit / 3600.0; }

// Whether every node of a geographic DEM has a longitude and latitude: the
// corners are its extremes.
bool OnTheGlobe(const DtmGrid& grid) {
    const double lon0 = Degrees(grid, grid.FileX(0)), lon1 = Degrees(grid, grid.FileX(grid.Columns() - 1));
    const double lat0 = Degrees(grid, grid.FileY(0)), lat1 = Degrees(grid, grid.FileY(grid.Rows() - 1));
    return lon0 >= -180.0 && lon1 <= 180.0 && lat0 >= -90.0 && lat1 <= 90.0;
}

// Whether every node of a UTM DEM lies within reach of its zone: eastings
// within 10,000 km of the zone's false easting, northings within a pole's
// distance of the equator (either false northing).
bool InTheZone(const DtmGrid& grid) {
    const double u = grid.planarUnit;
    const double x0 = grid.FileX(0) * u, x1 = grid.FileX(grid.Columns() - 1) * u;
    const double y0 = grid.FileY(0) * u, y1 = grid.FileY(grid.Rows() - 1) * u;
    return x0 >= -1e7 && x1 <= 1e7 && y0 >= -2e7 && y1 <= 2e7;
}

// Projects every node of a geographic DEM; the south-west node gives the
// GeoRef and the others lie in metres from it.
int PlaceGeographic(DtmGrid& grid, ProjectionSpec* projection, double geoRef[3], const std::string& fileName) {
    const int rows = grid.Rows(), cols = grid.Columns();
    std::vector<float> x, y;
    try {
        x.resize(size_t(rows) * size_t(cols));
        y.resize(x.size());
    } catch (const std::bad_alloc&) {
        Messages::RefusePrinted("Can't allocate heights array! Buy more ram!\n");
        return 1;
    }
    projection->Activate(false);
    for (int r = 0; r < rows; ++r) {
        const double lat = Degrees(grid, grid.FileY(r));
        for (int c = 0; c < cols; ++c) {
            const double lon = Degrees(grid, grid.FileX(c));
            double px = 0, py = 0;
            const long status = projection->Forward(lon, lat, &px, &py);
            if (status != 0 || !std::isfinite(px) || !std::isfinite(py)) {
                Messages::RefusePrinted("%s: projection %s cannot place the node at longitude %.9f, latitude %.9f: %s.\n",
                                fileName.c_str(), projection->AddressName(), lon, lat,
                                ProjectionSpec::StatusText(status ? status : ProjectionNoTransform));
                return 1;
            }
            if (r == 0 && c == 0) {
                geoRef[0] = px;
                geoRef[1] = py;
                geoRef[2] = 0.0;
            }
            x[grid.Index(r, c)] = float(px - geoRef[0]);
            y[grid.Index(r, c)] = float(py - geoRef[1]);
        }
    }
    grid.SetNodePositions(std::move(x), std::move(y));
    return 0;
}

}  // namespace

ProjectionSpec* DtmPlacement::ChooseProjection(const DtmGrid& grid, ProjectionSpec* sceneProjection,
                                               const std::string& fileName) {
    ProjectionSpec::CreateStandardProjections();
    if (grid.referenceSystem == DtmGrid::Utm) {
        if (!InTheZone(grid)) {
            Messages::RefusePrinted("%s: the DEM's nodes lie outside UTM zone %d.\n", fileName.c_str(), grid.zone);
            return nullptr;
        }
        ProjectionSpec* spec = UtmZoneTable[std::abs(grid.zone)];
        if (!spec) Messages::RefusePrinted("%s: no projection for UTM zone %d.\n", fileName.c_str(), grid.zone);
        return spec;
    }
    if (!OnTheGlobe(grid)) {
        Messages::RefusePrinted("%s: the DEM's corners lie beyond longitude -180 to 180 or latitude -90 to 90.\n",
                        fileName.c_str());
        return nullptr;
    }
    if (sceneProjection) return sceneProjection;
    const double centre = Degrees(grid, (grid.FileX(0) + grid.FileX(grid.Columns() - 1)) / 2.0);
    ProjectionSpec* spec = SceneFrame::StandardZone(centre);
    if (!spec) Messages::RefusePrinted("%s: no UTM zone for longitude %.9f.\n", fileName.c_str(), centre);
    return spec;
}

int DtmPlacement::Place(DtmGrid& grid, ProjectionSpec* projection, double geoRef[3], const std::string& fileName) {
    if (grid.referenceSystem == DtmGrid::Geographic) return PlaceGeographic(grid, projection, geoRef, fileName);
    const double unit = grid.planarUnit;
    geoRef[0] = grid.originX * unit;
    geoRef[1] = grid.originY * unit - (grid.zone < 0 ? UtmSouthFalseNorthing : 0.0);
    geoRef[2] = 0.0;
    grid.SetSpacing(float(grid.xResolution * unit), float(grid.yResolution * unit));
    return 0;
}

bool DtmPlacement::NodeIndexOf(const DtmGrid& grid, ProjectionSpec* projection, const double geoRef[3], double x,
                               double y, double& fx, double& fy) {
    if (grid.referenceSystem != DtmGrid::Geographic) {
        if (!(grid.StepX() > 0.0f) || !(grid.StepY() > 0.0f)) return false;
        fx = x / grid.StepX();
        fy = y / grid.StepY();
        return true;
    }
    double lon = 0, lat = 0;
    if (!projection || projection->Unproject(x + geoRef[0], y + geoRef[1], &lon, &lat) != 0) return false;
    const double perDegree = 3600.0 / grid.planarUnit;
    fx = (lon * perDegree - grid.originX) / grid.xResolution;
    fy = (lat * perDegree - grid.originY) / grid.yResolution;
    // A node on the west or south edge comes back from the projection a
    // little outside, by the round trip's rounding (GCTP's inverse is good
    // to a few millimetres, a ten-thousandth of a node step of arc-seconds).
    const double roundTrip = 1e-4;
    if (fx < 0.0 && fx > -roundTrip) fx = 0.0;
    if (fy < 0.0 && fy > -roundTrip) fy = 0.0;
    return std::isfinite(fx) && std::isfinite(fy);
}
