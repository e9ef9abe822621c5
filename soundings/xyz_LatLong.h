// xyz_LatLong: lines of latitude/longitude degrees and depth ("asc") read
// into one quadtree of 7.5 cells shared by all such objects (the mean of each
// cell), up to 1000 lines per drawing pass so that large files keep the view
// interactive.
#ifndef KV_SOUNDINGS_XYZ_LATLONG_H
#define KV_SOUNDINGS_XYZ_LATLONG_H

#include <string>

#include "scene/Extent.h"
#include "scene/Object.h"
#include "soundings/SoundingFileReaders.h"

class ZEB_QuadTree;

class xyz_LatLong : public Object {
public:
    xyz_LatLong();
    ~xyz_LatLong() override;
    static Object* Create();
    // The registry's file test: the file's first lines are latitude,
    // longitude and depth; *why says otherwise what is not.
    static bool HoldsSoundings(const std::string& path, std::string* why = nullptr);
    // The shared tree (made by the first object constructed).
    static ZEB_QuadTree* SharedTree();
    // Deletes the shared tree, as at start-up, so that each unit test begins
    // without the soundings of another (tests only: no such object may be
    // alive).
    static void ResetSharedForTests();

    // Reads the first line: GeoRef = (first * 100000, second * 100000, 0).
    // Always 0.
    int Load(FILE* stream) override;
    const ObjectTypeRecord* GetTypeRecord() override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    // Draws the surface again, as the full pass does, and answers done at
    // once.
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // Takes up to LinesPerPass further lines into the shared tree; answers
    // the lines taken, and when there were any asks the windows to redraw.
    int ReadPoints();
    // The box of the soundings this object took into the shared tree, which
    // lie in scene coordinates; false before the first pass took any.
    bool GetExtent(double out[6]) override;

    static const int LinesPerPass = 1000;
    bool Done() const { return reader.Done(); }

private:
    LatLongReader reader;
    Extent taken;  // in scene coordinates
};

#endif
