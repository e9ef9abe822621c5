// The factories of every object class for the object-type table, expanded
// from the list of kinds; see ObjectTypes.h.  A new object class adds its
// row to scene/ObjectTypeList.h and its header here.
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
    // One factory for each row of the list: a class the list names must
    // exist with its Create, or this does not compile.
    static const ObjectFactory factories[] = {
#define KV_OBJECT_FACTORY(className, typeName, menuSpec) &className::Create,
        KV_OBJECT_TYPES(KV_OBJECT_FACTORY)
#undef KV_OBJECT_FACTORY
    };
    ObjectTypeRegistry::SetFactories(factories);

    // What a file holds decides for the extensions two kinds of file share:
    // an ".asc" of soundings stays a sounding file, and what its reader
    // cannot take, or no reader of its extension knows, goes to GDAL (a
    // ".tif" of heights, which the texture kinds' file test leaves here).
    struct Test {
        const char* className;
        ObjectFileTest test;
    };
    static const Test tests[] = {
        {"xyz_LatLong", [](const std::string& path) { return xyz_LatLong::HoldsSoundings(path); }},
        {"GdalGrid", &GdalGrid::HoldsGrid},
        // A DEM of another UTM zone than the scene's goes to GDAL's warper.
        {"Dtm", &Dtm::LiesInSceneFrame},
        // Files without an extension are Hugins', unless a ship wrote them
        // (the next kind of that extension, Ship, takes those).
        {"Hugin", [](const std::string& path) { return !Ship::HoldsShip(path); }},
    };
    for (const Test& t : tests) ObjectTypeRegistry::SetFileTest(t.className, t.test);
    ObjectTypeRegistry::SetFallback("GdalGrid");
}
