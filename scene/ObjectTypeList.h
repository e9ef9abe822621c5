// KV_OBJECT_TYPES: every kind of scene object, once, in registration order,
// as ROW(class, type name, pop-up menu).  The table of records, the kinds'
// enumeration and the factories are all expanded from this one list, so a
// row cannot lose its factory and a misspelt class name does not compile.
// The order is fixed: lookups take the first match, so a file name ending
// in '.' selects Hugin before Ship.  Textures have a list of their own, by
// extension with file tests (textures/TextureKindList.h); what that list
// refuses of an extension both read comes here.
#ifndef KV_SCENE_OBJECTTYPELIST_H
#define KV_SCENE_OBJECTTYPELIST_H

#define KV_HIDE_MENU "{{Hide} hide }"

#define KV_OBJECT_TYPES(ROW)                                                                           \
    ROW(SampleObject, "sample", KV_HIDE_MENU)                                                          \
    ROW(ProximityHighlighter, "proximity", KV_HIDE_MENU)                                               \
    ROW(AveragingOverview, "avov", KV_HIDE_MENU)                                                       \
    ROW(TextureScreen, "screen", "{{Hide} hide {Play} play {Stop} stop {Pause} pause {Loop} loop }")   \
    ROW(Curtain, "ctn", KV_HIDE_MENU)                                                                  \
    ROW(Dtm, "dem", KV_HIDE_MENU)                                                                      \
    ROW(Gutm, "gutm", "{{Hide} hide {Fuse} fuse {Restore holes} restore}")                             \
    ROW(Points, "point", KV_HIDE_MENU)                                                                 \
    ROW(Triangles, "strip", KV_HIDE_MENU)                                                              \
    ROW(Tube, "tube", KV_HIDE_MENU)                                                                    \
    ROW(Reson, "pts", KV_HIDE_MENU)                                                                    \
    ROW(xyz_LatLong, "asc", KV_HIDE_MENU)                                                              \
    ROW(XYZStream, "sss",                                                                              \
        "{{Hide} hide {Show Quadtree} showquad {Hide Quadtree} hidequad {Pause} pause {Unpause} unpause}") \
    ROW(SwathStream, "sws", KV_HIDE_MENU)                                                              \
    ROW(Hugin, "", KV_HIDE_MENU)                                                                       \
    ROW(Ship, "", KV_HIDE_MENU)                                                                        \
    ROW(DataPoints, "gdp", KV_HIDE_MENU)                                                               \
    ROW(DataLines, "gdl", KV_HIDE_MENU)                                                                \
    ROW(DataTriangles, "gdt", KV_HIDE_MENU)                                                            \
    ROW(CoordinateGrid, "cga", KV_HIDE_MENU)                                                           \
    ROW(Vip, "vip", KV_HIDE_MENU)                                                                      \
    ROW(Vector, "vector", KV_HIDE_MENU)                                                                \
    ROW(arm, "arm", KV_HIDE_MENU)                                                                      \
    ROW(Aircraft, "aircraft", KV_HIDE_MENU)                                                            \
    ROW(RulerPost, "ruler", KV_HIDE_MENU)                                                              \
    ROW(TextureCollection, "img", KV_HIDE_MENU)                                                        \
    ROW(GdalGrid, "gdal", KV_HIDE_MENU)

#endif
