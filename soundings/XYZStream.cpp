// XYZStream: remote batches, the file feed, drawing and Tell words.
#include "soundings/XYZStream.h"
#include "core/DrawContext.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/InputMediator.h"
#include "core/InteractionEvent.h"
#include "pose/PosableStateBase.h"
#include "scene/Scene3D.h"
#include "soundings/SoundingFileReaders.h"
#include "soundings/SharedSurfaceDraw.h"
#include "soundings/SoundingGridder.h"
#include "soundings/StreamDescription.h"
#include "soundings/ZEB_QuadTree.h"

namespace {
// The one tree of all sounding streams: it lives for the rest of the process,
// so deleting a stream leaves its soundings for the others to draw.
ZEB_QuadTree*& TheTree()
{
    static ZEB_QuadTree* tree = nullptr;
    return tree;
}

// Every stream draws from the one tree, so one stream a pass draws it.
SharedSurfaceDraw& TheSurfaceDraw()
{
    static SharedSurfaceDraw draw;
    return draw;
}
}  // namespace

XYZStream::XYZStream() : Object(true, ObjectPickMask) {}

XYZStream::~XYZStream() = default;

Object* XYZStream::Create() { return new XYZStream(); }

ZEB_QuadTree* XYZStream::SharedTree() { return TheTree(); }

void XYZStream::ResetSharedForTests()
{
    delete TheTree();
    TheTree() = nullptr;
    TheSurfaceDraw().Reset();
}

const ObjectTypeRecord* XYZStream::GetTypeRecord()
{
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::XYZStream);
    return record;
}

void XYZStream::Initialize(float newResolution, const char* handler)
{
    handlerName = handler ? handler : "";
    initialized = true;
    resolution = newResolution;
    // A cell size that is not a positive number cannot grid anything; the
    // tree then waits for a stream initialised with a usable one.
    if (!TheTree() && SoundingGridder::CheckResolution("XYZStream", resolution))
        TheTree() = new ZEB_QuadTree(resolution);
    ring.reset(new PointRing(RingSize));
    if (radius == 0.0) radius = resolution;
    if (TheTree() && SoundingGridder::KindOf(handlerName, true) == SoundingGridder::Weighted)
        SoundingGridder::CheckRadius("XYZStream", *TheTree(), radius);
}

void XYZStream::InitializeWA(double newRadius)
{
    radius = newRadius;
    // Normally called before Initialize, which checks the radius; a client
    // that calls it after is told here.
    if (initialized && TheTree() && SoundingGridder::KindOf(handlerName, true) == SoundingGridder::Weighted)
        SoundingGridder::CheckRadius("XYZStream", *TheTree(), radius);
}

void XYZStream::Take(float x, float y, float z, bool fileFeed)
{
    ZEB_QuadTree* tree = TheTree();
    if (tree && SoundingGridder::Grid(*tree, SoundingGridder::KindOf(handlerName, fileFeed), radius, x, y, z))
        taken.Add(x, y, z);
}

bool XYZStream::GetExtent(double out[6])
{
    return SceneBoxAsExtent(taken, out);
}

// Soundings sent before any Initialize are counted but gridded nowhere.
void XYZStream::SendPoints(const float (*points)[3], size_t n)
{
    float p[3] = {0.0f, 0.0f, 0.0f};
    if (state)
        if (const float* at = state->GetPosition(PoseCurrentPosition)) p[0] = at[0], p[1] = at[1], p[2] = at[2];
    ZEB_QuadTree* tree = initialized ? TheTree() : nullptr;
    for (size_t i = 0; i < n; ++i) {
        const float q[3] = {points[i][0] + p[0], points[i][1] + p[1], points[i][2] + p[2]};
        // A batch in no particular order waits for the tree's memory a
        // sounding at a time unless the tree is told what comes.
        if (const size_t ahead = i + ZEB_QuadTree::ForeseeAhead; tree && ahead < n)
            tree->Foresee(points[ahead][0] + p[0], points[ahead][1] + p[1]);
        if (initialized) Take(q[0], q[1], q[2], false);
        if (ring) {
            ring->Push(q);
            taken.Add(q[0], q[1], q[2]);
        }
        ++count;
    }
    WindowEventMediator().PostEvent(EventCode::PosableChanged());
}

int XYZStream::Load(FILE* stream)
{
    if (!stream) stream = input;
    StreamDescription d;
    d.Read(stream, "BEGIN SOUNDING_STREAM");
    fileType = d.fileType;
    positiveDepth = d.positiveDepth;
    // A stream that could never grid its file is refused rather than loaded
    // empty: its soundings would be lost without a word.
    const char* file = GetFileName() ? GetFileName() : "";
    if (!d.Check("XYZStream", file, {"utmxyz"}, {"s", "sa", "min", "swa"})) return 1;
    if (!feed.Open(d.fileName, GetDirectory(), "XYZStream", file)) return 1;
    FILE* dataFile = feed.File();
    if (d.handler == "swa") InitializeWA(d.radius);
    Initialize(static_cast<float>(d.resolution), d.handler.c_str());
    if (fileType == "utmxyz") {
        double first[3] = {0, 0, 0};
        if (ReadUtmXyzTriple(dataFile, first)) {
            if (positiveDepth == 1) first[2] = -first[2];
            geoRef[0] = first[0];
            geoRef[1] = first[1];
            geoRef[2] = first[2];
        }
        std::rewind(dataFile);
    }
    return 0;
}

// A stream keeps nothing of its own to write.  Answering success would let a
// save replace the description file with an empty one; answering failure
// leaves the file as it is.
int XYZStream::Write(FILE* stream)
{
    (void)stream;
    return 1;
}

void XYZStream::Update()
{
    FILE* dataFile = feed.File();
    if (!dataFile) return;
    if (fileType == "utmxyz") {
        float p[3] = {0.0f, 0.0f, 0.0f};
        if (state)
            if (const float* at = state->GetPosition(PoseCurrentPosition)) p[0] = at[0], p[1] = at[1], p[2] = at[2];
        bool ended = false;
        for (int i = 0; i < SoundingsPerFrame && !paused; ++i) {
            double t[3];
            // Text that does not parse ends the feed as the end of the file
            // does, with a message.
            bool broken = false;
            if (!ReadUtmXyzTriple(dataFile, t, &broken)) {
                if (broken)
                    std::fprintf(stderr, "XYZStream %s: the data file holds text that is no sounding after %ld "
                                 "soundings; the feed ends\n", GetFileName() ? GetFileName() : "", count);
                ended = true;
                break;
            }
            if (positiveDepth == 1) t[2] = -t[2];
            const float x = static_cast<float>(t[0] - geoRef[0]) + p[0];
            const float y = static_cast<float>(t[1] - geoRef[1]) + p[1];
            const float z = static_cast<float>(t[2] - geoRef[2]) + p[2];
            Take(x, y, z, true);
            ++count;
        }
        if (!ended && !paused && std::feof(dataFile)) ended = true;
        if (ended) feed.Close();
    }
    WindowEventMediator().PostEvent(EventCode::PosableChanged());
}

// The surface is in scene coordinates, not the stream's own.
void XYZStream::DrawInteractive(float factor, const DrawContext& context)
{
    ZEB_QuadTree* tree = TheTree();
    if (!tree) return;
    context.EnterScene();
    glColor3f(1.0f, 1.0f, 1.0f);
    BindTexture(true);
    if (showQuad) tree->DrawOutlines();
    if (TheSurfaceDraw().Claim(context)) tree->DrawLevel(SharedSurfaceDraw::InteractiveLevel(*tree, 3, factor));
    UnbindTexture();
    if (ring) ring->Draw();
}

bool XYZStream::DrawProgressive(int eye, const DrawContext& context)
{
    (void)eye;
    ZEB_QuadTree* tree = TheTree();
    if (!tree) return true;
    context.EnterScene();
    if (showQuad) tree->DrawOutlines();
    glColor3f(1.0f, 1.0f, 1.0f);
    BindTexture(true);
    const bool done = TheSurfaceDraw().DrawNextRow(*tree, context);
    UnbindTexture();
    if (done && ring) ring->Draw();
    return done;
}

float XYZStream::HeightAt(float x, float y, float z)
{
    (void)z;
    ZEB_QuadTree* tree = TheTree();
    double value = 0.0;
    return tree && tree->BaseValue(x, y, value) ? static_cast<float>(value) : -1e7f;
}

void XYZStream::Explain(const uint32_t* hits, int hitCount)
{
    if (Scene3D* scene = Scene3D::Instance()) {
        char line[64];
        std::snprintf(line, sizeof line, "Sounding count: %li", count);
        scene->AppendObjectInfo(line, true);
        scene->AppendObjectInfo("--- Generic Info:---\n", false);
    }
    Object::Explain(hits, hitCount);
}

int XYZStream::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp)
{
    if (argc >= 1 && argv) {
        const char* word = Tcl_GetString(argv[0]);
        if (!std::strcmp(word, "getat")) return AnswerGetAt(argc, argv, interp);
        int* flag = nullptr;
        int value = 0;
        if (!std::strcmp(word, "showquad")) flag = &showQuad, value = 1;
        else if (!std::strcmp(word, "hidequad")) flag = &showQuad, value = 0;
        else if (!std::strcmp(word, "pause")) flag = &paused, value = 1;
        else if (!std::strcmp(word, "unpause")) flag = &paused, value = 0;
        if (flag) {
            *flag = value;
            RequestRedraw();
            return TCL_OK;
        }
    }
    return Object::Tell(argc, argv, interp);
}

int XYZStream::ListCommands(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, "showquad hidequad pause unpause getat ", (char*)nullptr);
    return Object::ListCommands(interp);
}
