// XYZStream: a scene object that grows a sounding surface as soundings
// arrive, from a remote client (TERN_LAB::XYZStreamBase, served by
// XYZStreamServant) or from the data file named in a stream description
// ("sss").  All sounding streams grid into one shared quadtree, each sounding
// aggregated per cell by the handler chosen by name; the newest 300 remote
// soundings are also drawn as markers.  The surface is drawn at level 3 in
// the full redraw and refined one base row per idle tick.
#ifndef KV_SOUNDINGS_XYZSTREAM_H
#define KV_SOUNDINGS_XYZSTREAM_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "scene/Extent.h"
#include "scene/Object.h"
#include "soundings/PointRing.h"
#include "soundings/StreamFeed.h"

class ZEB_QuadTree;

class XYZStream : public Object {
public:
    XYZStream();
    ~XYZStream() override;
    // The registry's factory.
    static Object* Create();
    // The quadtree shared by every sounding stream; null before the first
    // Initialize of any stream.
    static ZEB_QuadTree* SharedTree();
    // Deletes the shared tree, as at start-up, so that each unit test begins
    // without the soundings of another (tests only: no stream may be alive).
    static void ResetSharedForTests();

    // Remote operations (the servant runs them on the Tk thread).
    // Takes the handler name and resolution; makes the shared tree on the
    // first call; empties the ring; a radius still 0 becomes the resolution.
    // A resolution that cannot size the tree, or a weighted radius too wide
    // for its cells, is reported on the error stream.
    void Initialize(float resolution, const char* handler);
    // Stores the weighted-average radius (call before Initialize for "swa").
    void InitializeWA(double radius);
    // Grids a batch at each point plus the stream's position, pushes every
    // point into the ring, counts them and asks the windows to redraw.
    void SendPoints(const float (*points)[3], size_t n);

    // showquad, hidequad, pause, unpause; getat x y: the gridded height
    // there (HeightAt).  Other words go to Object.
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    int ListCommands(Tcl_Interp* interp) override;
    // Reads the description and opens the data file; 1, after a message,
    // for a description that could feed nothing (see StreamDescription::Check)
    // or a data file that cannot be read.
    int Load(FILE* stream) override;
    // Nothing is written: 1, so that saving leaves the description file alone.
    int Write(FILE* stream) override;
    const ObjectTypeRecord* GetTypeRecord() override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    void Explain(const uint32_t* hits, int hitCount) override;
    // The gridded height of the shared tree's base cell under (x, y), in
    // scene coordinates (the surface is drawn there); -1e7 where no cell
    // holds soundings.
    float HeightAt(float x, float y, float z) override;
    // The file feed: up to 500 soundings a frame while not paused.
    void Update() override;
    // The box of the soundings this stream gridded or shows in its ring,
    // which lie in scene coordinates; false before the first arrived.
    bool GetExtent(double out[6]) override;

    // Up to this many file soundings are taken each frame.
    static const int SoundingsPerFrame = 500;
    static const int RingSize = 300;

    long Count() const { return count; }
    const std::string& HandlerName() const { return handlerName; }
    const PointRing* Ring() const { return ring.get(); }
    double Radius() const { return radius; }
    bool ShowQuad() const { return showQuad != 0; }
    bool FeedOpen() const { return feed.IsOpen(); }

private:
    // Grids one sounding by the handler name (the file feed also takes "min").
    void Take(float x, float y, float z, bool fileFeed);

    long count = 0;
    std::string handlerName;
    bool initialized = false;
    std::unique_ptr<PointRing> ring;
    float resolution = 0.0f;
    int showQuad = 0;
    int paused = 0;
    double radius = 0.0;
    StreamFeed feed;
    std::string fileType;
    int positiveDepth = 0;
    Extent taken;  // in scene coordinates
};

#endif
