// Reson: a multibeam sonar export ("pts") read one block of soundings per
// frame into a quadtree of its own with 0.5 cells (the median of each cell),
// drawn as a sounding surface.  The export stays open while the object lives.
#ifndef KV_SOUNDINGS_RESON_H
#define KV_SOUNDINGS_RESON_H

#include <memory>

#include "scene/Extent.h"
#include "scene/Object.h"
#include "soundings/SoundingFileReaders.h"

class ZEB_QuadTree;

class Reson : public Object {
public:
    Reson();
    ~Reson() override;
    static Object* Create();

    // Opens the export and reads up to its origin line ("SOL E: e N: n"),
    // which becomes the GeoRef, and names the object after its file ('.'
    // becomes '_').  No keyword header.  0, or 1 after
    // "\nCannot open <file>\n" on standard output.
    int Read() override;
    // Not used: 1.
    int Load(FILE* stream) override;
    // Takes one block of the export a frame until it is exhausted.
    void Update() override;
    const ObjectTypeRecord* GetTypeRecord() override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // The box of the soundings taken so far (its local bounds); false
    // before the first block.
    bool GetExtent(double out[6]) override;

    ZEB_QuadTree& Tree() { return *tree; }
    bool Done() const { return done != 0; }

private:
    std::unique_ptr<ZEB_QuadTree> tree;
    ResonExportReader exportFile;
    Extent taken;  // the soundings read, relative to the GeoRef
    int done = 1;
};

#endif
