// Reson: the sonar export object.
#include "soundings/Reson.h"

#include <GL/gl.h>
#include <cstdio>
#include <string>

#include "core/InputMediator.h"
#include "core/Messages.h"
#include "core/InteractionEvent.h"
#include "soundings/ZEB_Data.h"
#include "soundings/ZEB_QuadTree.h"

// Streams a sonar export into a quadtree over many frames and draws what has arrived so far. Read
// must succeed in finding the origin before Update does anything, since done starts at 1 and is
// cleared there. Each Update then passes one block through a callback that shifts soundings to the
// origin, inserts them in the tree and widens the extent that GetExtent reports. The draw methods
// use only the tree.
Reson::Reson() : Object(true, ObjectPickMask), tree(new ZEB_QuadTree(0.5)) {}

// Defined here because unique_ptr needs the complete ZEB_QuadTree to delete it, and the header
// only declares it.
Reson::~Reson() = default;

Object* Reson::Create() { return new Reson(); }

const ObjectTypeRecord* Reson::GetTypeRecord()
{
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::Reson);
    return record;
}

int Reson::Read()
{
    const std::string path = GetFullPath();
    if (!exportFile.Open(path)) {
        std::printf("\nCannot open %s\n", GetFileName() ? GetFileName() : path.c_str());
        std::fflush(stdout);
        Messages::Refuse("", "Cannot open it");
        return 1;
    }
    // Named as every file's object is, so scripts reach it by that name.
    NameAfterFile();
    float e = 0.0f, n = 0.0f;
    // An export without an origin line holds nothing to read.
    if (exportFile.FindOrigin(e, n)) {
        geoRef[0] = e;
        geoRef[1] = n;
        geoRef[2] = 0.0;
        done = 0;
    } else if (exportFile.BadOrigin()) {
        Messages::RefusePrinted("The origin line of %s holds a number that is not finite; the export is refused\n",
                                GetFileName() ? GetFileName() : path.c_str());
        return 1;
    } else {
        // Still returns 0: the object stays, empty, and done remains 1, so Update never reads.
        std::fprintf(stderr, "%s has no origin line (SOL E: ... N: ...), so no soundings are read from it\n",
                     GetFileName() ? GetFileName() : path.c_str());
        Messages::Warn("", "has no origin line (SOL E: ... N: ...), so no soundings are read from it");
    }
    return 0;
}

int Reson::Load(FILE* stream)
{
    (void)stream;
    return 1;
}

void Reson::Update()
{
    if (done) return;
    const double gx = geoRef[0], gy = geoRef[1], gz = geoRef[2];
    ZEB_QuadTree* t = tree.get();
    Extent& box = taken;
    exportFile.ReadBlock([t, &box, gx, gy, gz](float x, float y, float z) {
        // Subtracts in double and narrows afterwards: x 500012.5 with origin 500000 is stored as
        // 12.5.
        const float px = static_cast<float>(x - gx), py = static_cast<float>(y - gy);
        const float pz = static_cast<float>(z - gz);
        TERN_LAB::XYZPoint record(px, py, pz);
        t->Insert(&record, px, py);
        box.Add(px, py, pz);
    });
    taken.ToBounds(localBounds);
    // Tested after the read, because the call that meets the end of the file may also have
    // delivered the last soundings.
    if (exportFile.Done()) done = 1;
    WindowEventMediator().PostEvent(EventCode::PosableChanged());
}

bool Reson::GetExtent(double out[6])
{
    return taken.ToBounds(out);
}

void Reson::DrawInteractive(float factor, const DrawContext& context)
{
    (void)factor;
    (void)context;
    glColor3f(1.0f, 1.0f, 1.0f);
    BindTexture(true);
    tree->DrawLevel(1);
    UnbindTexture();
}

bool Reson::DrawProgressive(int eye, const DrawContext& context)
{
    (void)eye;
    (void)context;
    glColor3f(1.0f, 1.0f, 1.0f);
    BindTexture(true);
    // One row a call; nonzero means the refinement is complete.
    const bool finished = tree->DrawNextRow() != 0;
    UnbindTexture();
    return finished;
}
