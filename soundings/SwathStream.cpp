// SwathStream: remote swaths, the swath file feed, the vessel and drawing.
#include "soundings/SwathStream.h"
#include "core/DrawContext.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/InputMediator.h"
#include "core/InteractionEvent.h"
#include "pose/PosableStateBase.h"
#include "pose/PoseState.h"
#include "scene/Scene3D.h"
#include "soundings/SoundingFileReaders.h"
#include "soundings/SharedSurfaceDraw.h"
#include "soundings/SoundingGridder.h"
#include "soundings/StreamDescription.h"
#include "soundings/ZEB_QuadTree.h"

namespace {
struct Shared {
    ZEB_QuadTree* tree = nullptr;  // lives for the rest of the process
    std::string handler;
    bool handlerSet = false;
    bool anyStream = false;
};

Shared& Streams()
{
    static Shared shared;
    return shared;
}

// True when a swath's position and attitude are all finite numbers.
bool FiniteSwath(double easting, double northing, float roll, float pitch, float heading, float heave)
{
    return std::isfinite(easting) && std::isfinite(northing) && std::isfinite(roll) && std::isfinite(pitch) &&
           std::isfinite(heading) && std::isfinite(heave);
}
}  // namespace

SwathStream::SwathStream() : Object(false, 0)
{
    stateName = "SwathStream_" + std::to_string(GetId());
    state = new ObjectPoseState(this, stateName.c_str(), OrientationEuler);
    isFirst = Streams().anyStream ? 0 : 1;
    Streams().anyStream = true;
    // At the next idle pass a sub-window of the main window opens whose
    // view follows the stream.
    if (Scene3D* scene = Scene3D::Instance()) scene->FollowWindows().Queue(this, nullptr);
    std::fprintf(stderr, "SwathStream::Constructor %d\n", GetId());
}

SwathStream::~SwathStream() = default;

Object* SwathStream::Create() { return new SwathStream(); }

ZEB_QuadTree* SwathStream::SharedTree() { return Streams().tree; }

const std::string& SwathStream::SharedHandlerName() { return Streams().handler; }

void SwathStream::ResetSharedForTests()
{
    delete Streams().tree;
    Streams() = Shared();
}

const ObjectTypeRecord* SwathStream::GetTypeRecord()
{
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::SwathStream);
    return record;
}

void SwathStream::Initialize(float resolution, const char* handler)
{
    std::fprintf(stderr, "Initializing SwathStream %d\n", GetId());
    Shared& shared = Streams();
    if (!shared.handlerSet) {
        shared.handler = handler ? handler : "";
        shared.handlerSet = true;
    }
    std::fprintf(stderr, "Res: %g Type: %s\n", resolution, shared.handler.c_str());
    // A cell size that is not a positive number cannot grid anything.
    if (!shared.tree && SoundingGridder::CheckResolution("SwathStream", resolution))
        shared.tree = new ZEB_QuadTree(resolution);
    if (shared.tree && SoundingGridder::KindOf(shared.handler, false) == SoundingGridder::Weighted)
        SoundingGridder::CheckRadius("SwathStream", *shared.tree, radius);
    float position[3] = {0.0f, 0.0f, 0.0f};
    if (state)
        if (const float* at = state->GetPosition(PoseCurrentPosition))
            position[0] = at[0], position[1] = at[1], position[2] = at[2];
    buffer.reset(new SwathBuffer(position, BufferSize));
    std::fprintf(stderr, "Done SwathStream initialization\n");
}

void SwathStream::Take(float x, float y, float z)
{
    Shared& shared = Streams();
    if (shared.tree && shared.handlerSet &&
        SoundingGridder::Grid(*shared.tree, SoundingGridder::KindOf(shared.handler, false), radius, x, y, z))
        taken.Add(x, y, z);
}

// The vessel glyph, 0.3 of a hull 10 wide, 60 long and 10 high round its
// position, turns with the heading: its reach is the same every way.
void SwathStream::PlaceVessel(const float p[3])
{
    if (state) state->SetPositionVector(p, PoseCurrentPosition);
    const double reach = 0.3 * 35.0, top = 0.3 * 10.0;
    taken.Add(p[0] - reach, p[1] - reach, p[2]);
    taken.Add(p[0] + reach, p[1] + reach, p[2] + top);
}

bool SwathStream::GetExtent(double out[6])
{
    return SceneBoxAsExtent(taken, out);
}

bool SwathStream::SendSwath(const float (*soundings)[3], size_t available, int n, float easting, float northing,
                            float newRoll, float newPitch, float newHeading, float heave)
{
    if (n < 0) {
        // No swath has fewer than no soundings: the whole swath is refused.
        std::fprintf(stderr, "SwathStream::SendSwath: a swath of %d soundings is refused\n", n);
        return false;
    }
    if (!FiniteSwath(easting, northing, newRoll, newPitch, newHeading, heave)) {
        // It would move the vessel, and the view that follows it, to no place.
        std::fprintf(stderr,
                     "SwathStream::SendSwath: a swath whose position or attitude is not a finite number is refused "
                     "(easting northing %.15g %.15g, roll pitch heading heave %g %g %g %g)\n",
                     easting, northing, newRoll, newPitch, newHeading, heave);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (static_cast<size_t>(i) >= available) {
            // The sequence holds fewer soundings than announced: what came is
            // gridded, the swath is neither kept nor does it move the vessel.
            std::fprintf(stderr, "Uncaught CORBA exception in SwathStream::SendSwath\n");
            return false;
        }
        Take(soundings[i][0], soundings[i][1], soundings[i][2]);
        ++count;
    }
    if (buffer) {
        buffer->AddSwath(soundings, n, easting, northing, newRoll, newPitch, newHeading, heave);
        const float* o = buffer->Offset();
        for (int i = 0; i < n; ++i) taken.Add(soundings[i][0] + o[0], soundings[i][1] + o[1], soundings[i][2] + o[2]);
    }
    ++swathCount;
    roll = newRoll;
    pitch = newPitch;
    heading = newHeading;
    const float p[3] = {easting, northing, heave};
    PlaceVessel(p);
    WindowEventMediator().PostEvent(EventCode::PosableChanged());
    return true;
}

int SwathStream::Load(FILE* stream)
{
    if (!stream) stream = input;
    StreamDescription d;
    d.Read(stream, "BEGIN SWATH_STREAM");
    // A stream that could never grid its file is refused rather than loaded
    // empty: its swaths would be lost without a word.
    const char* file = GetFileName() ? GetFileName() : "";
    if (!d.Check("SwathStream", file, {"ascii"}, {"s", "sa", "swa"})) return 1;
    if (!feed.Open(d.fileName, GetDirectory(), "SwathStream", file)) return 1;
    if (d.handler == "swa") SetRadius(d.radius);
    Initialize(static_cast<float>(d.resolution), d.handler.c_str());
    fileType = d.fileType;
    FILE* dataFile = feed.File();
    double e = 0, n = 0;
    if (ReadSwathPosition(dataFile, e, n)) {
        // A position that is not finite would move every later object.
        if (!std::isfinite(e) || !std::isfinite(n)) {
            std::fprintf(stderr, "SwathStream %s: the first swath position is not finite; the stream is refused\n",
                         file);
            feed.Close();
            return 1;
        }
        geoRef[0] = e;
        geoRef[1] = n;
    }
    geoRef[2] = 0.0;
    std::rewind(dataFile);
    return 0;
}

void SwathStream::Update()
{
    FILE* dataFile = feed.File();
    if (!dataFile || fileType != "ascii") return;
    SwathBlock block;
    // A block that does not parse ends the feed as the end of the file does,
    // with a message.
    bool broken = false;
    if (!ReadSwathBlock(dataFile, block, &broken)) {
        if (broken)
            std::fprintf(stderr, "SwathStream %s: swath %ld of the swath file does not parse; the feed ends\n",
                         GetFileName() ? GetFileName() : "", swathCount + refusedSwaths + 1);
        feed.Close();
        return;
    }
    if (!FiniteSwath(block.easting, block.northing, block.roll, block.pitch, block.heading, block.heave)) {
        // One bad record: the swath is refused, the feed goes on.
        ++refusedSwaths;
        std::fprintf(stderr,
                     "SwathStream %s: swath %ld of the swath file has a position or attitude that is not a finite "
                     "number (easting northing %.15g %.15g, roll pitch heading heave %g %g %g %g); the swath is refused\n",
                     GetFileName() ? GetFileName() : "", swathCount + refusedSwaths, block.easting, block.northing, block.roll,
                     block.pitch, block.heading, block.heave);
        return;
    }
    double origin[3] = {0, 0, 0};
    if (Scene3D* scene = Scene3D::Instance()) {
        const double* o = scene->GetOrigin();
        origin[0] = o[0], origin[1] = o[1], origin[2] = o[2];
    }
    const float p[3] = {static_cast<float>(block.easting - origin[0]), static_cast<float>(block.northing - origin[1]),
                        static_cast<float>(block.heave - origin[2])};
    PlaceVessel(p);
    roll = block.roll;
    pitch = block.pitch;
    heading = block.heading;
    for (const auto& s : block.soundings) {
        Take(static_cast<float>(s[0] - origin[0]), static_cast<float>(s[1] - origin[1]),
             static_cast<float>(s[2] - origin[2]));
        ++count;
    }
    ++swathCount;
    WindowEventMediator().PostEvent(EventCode::PosableChanged());
}

void SwathStream::DrawDevice()
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LINE_SMOOTH);
    glColor3f(0.8f, 0.8f, 1.0f);
    glPushMatrix();
    glScalef(0.3f, 0.3f, 0.3f);
    glRotatef(heading, 0, 0, -1);
    glRotatef(pitch, 1, 0, 0);
    glRotatef(roll, 0, 1, 0);
    static const float hull[5][2] = {{5, -25}, {5, 25}, {0, 35}, {-5, 25}, {-5, -25}};
    glBegin(GL_POLYGON);
    glNormal3f(0, 0, -1);
    for (const auto& p : hull) glVertex3f(p[0], p[1], 0);
    glEnd();
    glBegin(GL_POLYGON);
    glNormal3f(0, 0, 1);
    for (const auto& p : hull) glVertex3f(p[0], p[1], 5);
    glEnd();
    // Sides, stern and bow faces, each from z = 0 to 5.
    auto face = [](float nx, float ny, float x0, float y0, float x1, float y1) {
        glBegin(GL_POLYGON);
        glNormal3f(nx, ny, 0);
        glVertex3f(x0, y0, 0);
        glVertex3f(x1, y1, 0);
        glVertex3f(x1, y1, 5);
        glVertex3f(x0, y0, 5);
        glEnd();
    };
    face(1, 0, 5, -25, 5, 25);
    face(-1, 0, -5, -25, -5, 25);
    face(0, -1, -5, -25, 5, -25);
    face(-0.89443f, 0.44721f, -5, 25, 0, 35);
    face(0.89443f, 0.44721f, 5, 25, 0, 35);
    glBegin(GL_POLYGON);
    glNormal3f(0, 0, 1);
    glVertex3f(-4, 0, 10);
    glVertex3f(4, 0, 10);
    glVertex3f(4, 25, 10);
    glVertex3f(-4, 25, 10);
    glEnd();
    glBegin(GL_LINES);
    static const float corners[4][2] = {{-4, 0}, {4, 0}, {4, 25}, {-4, 25}};
    for (const auto& c : corners) {
        glVertex3f(c[0], c[1], 5);
        glVertex3f(c[0], c[1], 10);
    }
    glEnd();
    glPopMatrix();
}

// The vessel in the stream's frame; the surface and the ring in scene
// coordinates.
void SwathStream::DrawInteractive(float factor, const DrawContext& context)
{
    DrawDevice();
    ZEB_QuadTree* tree = Streams().tree;
    // The vessel's smoothed lines are not the surface's.
    glDisable(GL_LINE_SMOOTH);
    context.EnterScene();
    if (tree && isFirst) {
        glColor3f(1.0f, 1.0f, 1.0f);
        BindTexture(true);
        tree->DrawLevel(SharedSurfaceDraw::InteractiveLevel(*tree, 2, factor));
        UnbindTexture();
    }
    if (buffer) buffer->Draw();
}

bool SwathStream::DrawProgressive(int eye, const DrawContext& context)
{
    (void)eye;
    ZEB_QuadTree* tree = Streams().tree;
    context.EnterScene();
    if (tree && isFirst) {
        glColor3f(1.0f, 1.0f, 1.0f);
        BindTexture(true);
        const bool done = tree->DrawNextRow() != 0;
        UnbindTexture();
        if (!done) return false;
    }
    if (buffer) buffer->Draw();
    // Back into the stream's own frame for the vessel.
    context.EnterObject();
    DrawDevice();
    return true;
}

float SwathStream::HeightAt(float x, float y, float z)
{
    (void)z;
    ZEB_QuadTree* tree = Streams().tree;
    double value = 0.0;
    return tree && tree->BaseValue(x, y, value) ? static_cast<float>(value) : -1e7f;
}

int SwathStream::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp)
{
    if (argc >= 1 && argv && !std::strcmp(Tcl_GetString(argv[0]), "getat")) return AnswerGetAt(argc, argv, interp);
    return Object::Tell(argc, argv, interp);
}

int SwathStream::ListCommands(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, "getat ", (char*)nullptr);
    return Object::ListCommands(interp);
}

void SwathStream::Explain(const uint32_t* hits, int hitCount)
{
    if (Scene3D* scene = Scene3D::Instance()) {
        char line[64];
        std::snprintf(line, sizeof line, "Sounding count: %li", count);
        scene->AppendObjectInfo(line, true);
        std::snprintf(line, sizeof line, "Swath count: %li", swathCount);
        scene->AppendObjectInfo(line, true);
        scene->AppendObjectInfo("--- Generic Info:---\n", false);
    }
    Object::Explain(hits, hitCount);
}
