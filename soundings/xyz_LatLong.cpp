// xyz_LatLong: geographic sounding lines into the shared 7.5 m tree.
#include "soundings/xyz_LatLong.h"
#include "core/DrawContext.h"
#include "core/Messages.h"

#include <GL/gl.h>

#include "pose/PosableStateBase.h"
#include "soundings/ZEB_Data.h"
#include "soundings/ZEB_QuadTree.h"

namespace {
ZEB_QuadTree*& TheTree()
{
    static ZEB_QuadTree* tree = nullptr;  // lives for the rest of the process
    return tree;
}
}  // namespace

xyz_LatLong::xyz_LatLong() : Object(true, ObjectPickMask)
{
    if (!TheTree()) TheTree() = new ZEB_QuadTree(7.5);
}

xyz_LatLong::~xyz_LatLong() = default;

Object* xyz_LatLong::Create() { return new xyz_LatLong(); }

bool xyz_LatLong::HoldsSoundings(const std::string& path, std::string* why)
{
    return LatLongReader::HoldsSoundings(path, why);
}

ZEB_QuadTree* xyz_LatLong::SharedTree() { return TheTree(); }

void xyz_LatLong::ResetSharedForTests()
{
    delete TheTree();
    TheTree() = nullptr;
}

const ObjectTypeRecord* xyz_LatLong::GetTypeRecord()
{
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::xyz_LatLong);
    return record;
}

// The base reading closes its input after Load, so the reader keeps the
// file's name and the place after the first line, and opens it per pass.
int xyz_LatLong::Load(FILE* stream)
{
    (void)stream;
    std::string why;
    if (!HoldsSoundings(GetFullPath(), &why)) {
        Messages::RefusePrinted("%s is not a file of soundings: %s; expected lines of latitude, longitude and depth "
                        "(three numbers each)\n", GetFileName() ? GetFileName() : GetFullPath().c_str(), why.c_str());
        std::fflush(stderr);
        return 1;
    }
    float first[3];
    if (!reader.Open(GetFullPath(), first)) return 0;
    if (reader.BadOrigin()) {
        Messages::RefusePrinted("The first line of %s, the origin of its soundings, holds a number that is not "
                        "finite; the file is refused\n", GetFileName() ? GetFileName() : GetFullPath().c_str());
        std::fflush(stderr);
        return 1;
    }
    geoRef[0] = first[0] * 100000.0;
    geoRef[1] = first[1] * 100000.0;
    geoRef[2] = 0.0;
    return 0;
}

int xyz_LatLong::ReadPoints()
{
    if (reader.Done()) return 0;
    float p[3] = {0.0f, 0.0f, 0.0f};
    if (state)
        if (const float* at = state->GetPosition(PoseCurrentPosition)) p[0] = at[0], p[1] = at[1], p[2] = at[2];
    ZEB_QuadTree* tree = TheTree();
    const double gx = geoRef[0], gy = geoRef[1], gz = geoRef[2];
    const int lines = reader.ReadPass(LinesPerPass, [&](float a, float b, float c) {
        const float x = static_cast<float>(a * 100000.0 - gx + p[0]);
        const float y = static_cast<float>(b * 100000.0 - gy + p[1]);
        const float z = static_cast<float>(c - gz + p[2]);
        XYZPointAvg record(x, y, z);
        tree->Insert(&record, x, y);
        taken.Add(x, y, z);
    });
    // Lines are taken only while drawing: a pass that took some asks for
    // the next, which shows them and takes more, until the file is read.
    if (lines > 0) RequestRedraw();
    return lines;
}

bool xyz_LatLong::GetExtent(double out[6])
{
    return SceneBoxAsExtent(taken, out);
}

// In scene coordinates, outside the object's transform.
void xyz_LatLong::DrawInteractive(float factor, const DrawContext& context)
{
    (void)factor;
    context.EnterScene();
    ReadPoints();
    glColor3f(1.0f, 1.0f, 1.0f);
    BindTexture(true);
    TheTree()->DrawLevel(1);
    UnbindTexture();
}

bool xyz_LatLong::DrawProgressive(int eye, const DrawContext& context)
{
    (void)eye;
    context.EnterScene();
    ReadPoints();
    glColor3f(1.0f, 1.0f, 1.0f);
    BindTexture(true);
    // The window repaints the background wherever the refining pass drew
    // nothing: the surface is drawn again, or it would vanish.
    TheTree()->DrawLevel(1);
    UnbindTexture();
    return true;
}
