// SwathStream: a survey vessel with a multibeam sonar.  Each swath (one
// ping's fan of soundings with the vessel's position and attitude) moves the
// vessel, grids its soundings into the quadtree shared by all swath streams
// and, for remote swaths (TERN_LAB::SwathStreamBase, served by
// SwathStreamServant), joins a ring of the last 100 swaths drawn as points.
// Swaths also come one per frame from an "ascii" swath file named in a
// stream description ("sws").  Every swath stream asks the main window for a
// sub-window that follows it.
#ifndef KV_SOUNDINGS_SWATHSTREAM_H
#define KV_SOUNDINGS_SWATHSTREAM_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "scene/Extent.h"
#include "scene/Object.h"
#include "soundings/StreamFeed.h"
#include "soundings/SwathBuffer.h"

class ZEB_QuadTree;

class SwathStream : public Object {
public:
    SwathStream();
    ~SwathStream() override;
    static Object* Create();
    // The quadtree and handler name shared by every swath stream, fixed by the
    // first Initialize of any; null and "" before it.
    static ZEB_QuadTree* SharedTree();
    static const std::string& SharedHandlerName();
    // Deletes the shared tree and forgets the handler and the first stream,
    // as at start-up, so that each unit test begins without the soundings of
    // another (tests only: no swath stream may be alive).
    static void ResetSharedForTests();

    // Remote operations (the servant runs them on the Tk thread).
    void Initialize(float resolution, const char* handler);
    // Grids the first count soundings (unchanged), keeps the swath in the
    // ring, moves the vessel and asks the windows to redraw.  available is
    // the number of soundings sent: a count beyond it grids those there are,
    // prints "Uncaught CORBA exception in SwathStream::SendSwath" and does
    // nothing else (answers false); a negative count is refused whole, with a
    // message (answers false).
    bool SendSwath(const float (*soundings)[3], size_t available, int count, float easting, float northing,
                   float roll, float pitch, float heading, float heave);
    void SetRadius(double r) { radius = r; }

    // getat x y: the gridded height there (HeightAt); other words go to
    // Object.  ListCommands adds "getat " before Object's words.
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    int ListCommands(Tcl_Interp* interp) override;
    int Load(FILE* stream) override;
    const ObjectTypeRecord* GetTypeRecord() override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    void Explain(const uint32_t* hits, int hitCount) override;
    // The gridded height of the shared tree's base cell under (x, y), in
    // scene coordinates (the surface is drawn there); -1e7 where no cell
    // holds soundings.
    float HeightAt(float x, float y, float z) override;
    // The file feed: one swath a frame.
    void Update() override;
    // The box of the soundings this stream gridded or keeps in its ring and
    // of the vessel where the swaths placed it, in scene coordinates; false
    // before the first swath.
    bool GetExtent(double out[6]) override;

    static const int BufferSize = 100;

    long Count() const { return count; }
    long SwathCount() const { return swathCount; }
    bool IsFirst() const { return isFirst != 0; }
    const SwathBuffer* Buffer() const { return buffer.get(); }
    float Roll() const { return roll; }
    float Pitch() const { return pitch; }
    float Heading() const { return heading; }
    bool FeedOpen() const { return feed.IsOpen(); }

private:
    // The vessel glyph in the stream's own frame.
    void DrawDevice();
    void Take(float x, float y, float z);
    // Moves the vessel to p (scene coordinates) and keeps it in the box.
    void PlaceVessel(const float p[3]);

    long count = 0;
    long swathCount = 0;
    long refusedSwaths = 0;  // of the swath file, for the number in messages
    int isFirst = 0;
    std::unique_ptr<SwathBuffer> buffer;
    double radius = 0.0;
    float roll = 0.0f, pitch = 0.0f, heading = 0.0f;
    StreamFeed feed;
    std::string fileType;
    std::string stateName;
    Extent taken;  // in scene coordinates
};

#endif
