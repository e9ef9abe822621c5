// DtmPlacement: where the nodes of a USGS DEM lie in the scene, in metres.
// A UTM DEM is used as it stands, in the standard spec of its zone (a
// southern zone's northings lowered by the 10,000 km false northing that the
// standard northern specs do not add).  A geographic DEM is projected node
// by node through the scene's projection, else through the standard UTM zone
// of its centre longitude, floor((longitude + 180) / 6) + 1.
#ifndef KV_GEODATA_DTMPLACEMENT_H
#define KV_GEODATA_DTMPLACEMENT_H

#include <string>

class DtmGrid;
class ProjectionSpec;

class DtmPlacement {
public:
    // The projection the grid is placed in; null, with a message naming the
    // file, when none fits it.
    static ProjectionSpec* ChooseProjection(const DtmGrid& grid, ProjectionSpec* sceneProjection,
                                            const std::string& fileName);
    // Places the grid's nodes in metres from its south-west node (which
    // computes the normals) and gives that node's projected position, the
    // GeoRef.  Answers 0, or 1 with a message naming the file when the
    // projection cannot place a node.
    static int Place(DtmGrid& grid, ProjectionSpec* projection, double geoRef[3], const std::string& fileName);
    // The fractional node position (column fx, row fy) of the point x, y
    // metres east and north of the GeoRef; false when the projection cannot
    // take the point back.
    static bool NodeIndexOf(const DtmGrid& grid, ProjectionSpec* projection, const double geoRef[3], double x,
                            double y, double& fx, double& fy);
};

#endif
