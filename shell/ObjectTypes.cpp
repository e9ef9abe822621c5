// The factories of every object class, one line each, for the object-type
// table; see ObjectTypes.h.  A new object class adds its line here.
#include "shell/ObjectTypes.h"

#include "geodata/CoordinateGrid.h"
#include "geodata/Curtain.h"
#include "geodata/DataLines.h"
#include "geodata/DataPoints.h"
#include "geodata/DataTriangles.h"
#include "geodata/Dtm.h"
#include "geodata/GdalGrid.h"
#include "geodata/Gutm.h"
#include "geodata/Points.h"
#include "geodata/Triangles.h"
#include "geodata/Tube.h"
#include "scene/ObjectTypeRegistry.h"
#include "scene/Aircraft.h"
#include "scene/AveragingOverview.h"
#include "scene/Hugin.h"
#include "scene/ProximityHighlighter.h"
#include "scene/RulerPost.h"
#include "scene/SampleObject.h"
#include "scene/Ship.h"
#include "scene/TextureCollection.h"
#include "scene/TextureScreen.h"
#include "scene/Vector.h"
#include "scene/Vip.h"
#include "scene/arm.h"
#include "soundings/Reson.h"
#include "soundings/SwathStream.h"
#include "soundings/XYZStream.h"
#include "soundings/xyz_LatLong.h"

void RegisterObjectTypes() {
    struct Entry {
        const char* className;
        ObjectFactory factory;
    };
    static const Entry entries[] = {
        {"SampleObject", &SampleObject::Create},
        {"Curtain", &Curtain::Create},
        {"TextureScreen", &TextureScreen::Create},
        {"TextureCollection", &TextureCollection::Create},
        {"Dtm", &Dtm::Create},
        {"Gutm", &Gutm::Create},
        {"Points", &Points::Create},
        {"Triangles", &Triangles::Create},
        {"Tube", &Tube::Create},
        {"CoordinateGrid", &CoordinateGrid::Create},
        {"DataPoints", &DataPoints::Create},
        {"DataLines", &DataLines::Create},
        {"DataTriangles", &DataTriangles::Create},
        {"Reson", &Reson::Create},
        {"xyz_LatLong", &xyz_LatLong::Create},
        {"XYZStream", &XYZStream::Create},
        {"SwathStream", &SwathStream::Create},
        {"Hugin", &Hugin::Create},
        {"Ship", &Ship::Create},
        {"Vip", &Vip::Create},
        {"Vector", &Vector::Create},
        {"arm", &arm::Create},
        {"Aircraft", &Aircraft::Create},
        {"ProximityHighlighter", &ProximityHighlighter::Create},
        {"AveragingOverview", &AveragingOverview::Create},
        {"RulerPost", &RulerPost::Create},
        {"GdalGrid", &GdalGrid::Create},
    };
    for (const Entry& e : entries) ObjectTypeRegistry::SetFactory(e.className, e.factory);

    // What a file holds decides for the extensions two kinds of file share:
    // an ".asc" of soundings stays a sounding file, and what its reader
    // cannot take, or no reader of its extension knows, goes to GDAL.
    struct Test {
        const char* className;
        ObjectFileTest test;
    };
    static const Test tests[] = {
        {"xyz_LatLong", [](const std::string& path) { return xyz_LatLong::HoldsSoundings(path); }},
        {"GdalGrid", &GdalGrid::HoldsGrid},
    };
    for (const Test& t : tests) ObjectTypeRegistry::SetFileTest(t.className, t.test);
    ObjectTypeRegistry::SetFallback("GdalGrid");
}
