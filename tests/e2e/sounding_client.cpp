// sounding_client: a remote client of the viewer's scene interfaces, for
// the program tests.  It reads the scene's reference, creates objects at a
// GeoRef and drives them as another program would.
//
//   sounding_client SCENE_IOR_FILE points N    one batch of N soundings on a
//                                               2 m grid (handler "sa")
//   sounding_client SCENE_IOR_FILE swaths N    N swaths of 11 soundings
//                                               (handler "s")
//   sounding_client SCENE_IOR_FILE survey N     N swaths of 400 soundings along
//                                               survey lines, as fast as the
//                                               viewer takes them; prints the
//                                               rate
//   sounding_client SCENE_IOR_FILE objects 0   the other Create operations,
//                                               GetOrigin, every pose
//                                               operation and a terrain fill,
//                                               one line per answer
//   sounding_client SCENE_IOR_FILE badwire 0   requests the viewer must
//                                               refuse: a sequence longer
//                                               than its message, an
//                                               operation the interface lacks
//
// Exit status: 0 sent, 1 a CORBA failure, 64 usage.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "SceneClient.h"
#include <omniORB4/callDescriptor.h>

namespace {

void SendPoints(TERN_LAB::Scene3DBase_ptr scene, int n)
{
    TERN_LAB::Vec3d geoRef = {600000.0, 4300000.0, 0.0};
    TERN_LAB::XYZStreamBase_var stream = scene->CreateXYZStream("XYZStream", geoRef);
    if (CORBA::is_nil(stream)) throw CORBA::OBJECT_NOT_EXIST();
    stream->Initialize(2.0f, "sa");
    TERN_LAB::Vec3fSeq points;
    points.length(static_cast<CORBA::ULong>(n));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int k = 0; k < n; ++k) {
        const float x = 2.0f * (k % side), y = 2.0f * (k / side);
        points[k][0] = x;
        points[k][1] = y;
        points[k][2] = -20.0f + 4.0f * std::sin(x / 10.0f) * std::cos(y / 8.0f);
    }
    stream->SendPoints(points);
}

void SendSwaths(TERN_LAB::Scene3DBase_ptr scene, int n)
{
    TERN_LAB::Vec3d geoRef = {600000.0, 4300000.0, 0.0};
    TERN_LAB::SwathStreamBase_var stream = scene->CreateSwathStream("SwathStream", geoRef);
    if (CORBA::is_nil(stream)) throw CORBA::OBJECT_NOT_EXIST();
    stream->Initialize(2.0f, "s");
    for (int i = 0; i < n; ++i) {
        TERN_LAB::SwathData swath;
        swath.soundings.length(11);
        for (CORBA::ULong b = 0; b < 11; ++b) {
            swath.soundings[b][0] = 2.0f * i;
            swath.soundings[b][1] = -10.0f + 2.0f * b;
            swath.soundings[b][2] = -25.0f;
        }
        swath.count = 11;
        swath.easting = 2.0f * i;
        swath.northing = 0.0f;
        swath.roll = swath.pitch = 0.0f;
        swath.heading = 90.0f;
        swath.heave = 0.0f;
        stream->SendSwath(swath);
    }
}

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A multibeam survey replayed: lines 200 m apart across a 400 m area, a ping
// every metre along each line, 400 beams 0.5 m apart across it.
void SendSurvey(TERN_LAB::Scene3DBase_ptr scene, int n)
{
    TERN_LAB::Vec3d geoRef = {600000.0, 4300000.0, 0.0};
    TERN_LAB::SwathStreamBase_var stream = scene->CreateSwathStream("SwathStream", geoRef);
    if (CORBA::is_nil(stream)) throw CORBA::OBJECT_NOT_EXIST();
    stream->Initialize(2.0f, "s");
    const int beams = 400, pingsPerLine = 400;
    TERN_LAB::SwathData swath;
    swath.soundings.length(beams);
    swath.count = beams;
    swath.roll = swath.pitch = swath.heave = 0.0f;
    const double start = Seconds();
    for (int i = 0; i < n; ++i) {
        const int line = i / pingsPerLine, ping = i % pingsPerLine;
        const float along = static_cast<float>(line % 2 ? pingsPerLine - 1 - ping : ping);
        const float centre = 200.0f * line;
        for (CORBA::ULong b = 0; b < CORBA::ULong(beams); ++b) {
            const float across = centre - 100.0f + 0.5f * b;
            swath.soundings[b][0] = along;
            swath.soundings[b][1] = across;
            swath.soundings[b][2] = -40.0f + 5.0f * std::sin(along / 40.0f) * std::cos(across / 30.0f);
        }
        swath.easting = along;
        swath.northing = centre;
        swath.heading = line % 2 ? 270.0f : 90.0f;
        stream->SendSwath(swath);
    }
    const double took = Seconds() - start;
    std::printf("sent %d swaths of %d soundings in %.3f s: %.0f swaths a second\n", n, beams, took,
                took > 0 ? n / took : 0.0);
}

// Pose selectors, as the viewer reads the 32-bit mask.
const CORBA::ULong CurrentPosition = 0x00803F00, HomePosition = 0x00403F00, CurrentScale = 0x0080003F;

TERN_LAB::PoseInfo Pose(float x, float y, float z)
{
    TERN_LAB::PoseInfo p;
    p.position[0] = x;
    p.position[1] = y;
    p.position[2] = z;
    p.orientation.kind = 2;
    p.orientation.scalar = 0.0f;
    p.orientation.vector[0] = p.orientation.vector[1] = p.orientation.vector[2] = 0.0f;
    p.scale = 1.0f;
    return p;
}

void PrintPosition(const char* what, const TERN_LAB::PoseInfo& p)
{
    std::printf("%s %f %f %f\n", what, p.position[0], p.position[1], p.position[2]);
}

// A 4 x 3 terrain grid, 10 m cells, heights 0 to 11 row by row; the middle
// row holds columns 1 and 2 only.
TERN_LAB::GutmData Grid()
{
    TERN_LAB::GutmData g;
    g.maxx = 4;
    g.maxy = 3;
    g.cellsize = 10.0f;
    g.origin[0] = 500100.0f;
    g.origin[1] = 4000200.0f;
    g.origin[2] = 0.0f;
    g.heights.length(12);
    for (CORBA::ULong i = 0; i < 12; ++i) g.heights[i] = float(i);
    g.rowFirst.length(3);
    g.rowEnd.length(3);
    for (CORBA::ULong r = 0; r < 3; ++r) {
        g.rowFirst[r] = r == 1 ? 1 : 0;
        g.rowEnd[r] = r == 1 ? 3 : 4;
    }
    return g;
}

void Objects(TERN_LAB::Scene3DBase_ptr scene)
{
    TERN_LAB::Vec3d at = {500000.0, 4000000.0, 10.0};
    TERN_LAB::PosableState_var none = scene->CreatePosable("NoSuchClass", at);
    std::printf("CreatePosable NoSuchClass: %s\n", CORBA::is_nil(none) ? "nil" : "reference");
    TERN_LAB::GutmExtern_var notGutm = scene->CreateGutm("SampleObject", at);
    std::printf("CreateGutm SampleObject: %s\n", CORBA::is_nil(notGutm) ? "nil" : "reference");
    TERN_LAB::XYZStreamBase_var notStream = scene->CreateXYZStream("Gutm", at);
    std::printf("CreateXYZStream Gutm: %s\n", CORBA::is_nil(notStream) ? "nil" : "reference");

    // Refused: it would become the scene origin.
    TERN_LAB::Vec3d nowhere = {std::nan(""), 4000000.0, HUGE_VAL};
    TERN_LAB::PosableState_var lost = scene->CreatePosable("SampleObject", nowhere);
    std::printf("CreatePosable at no place: %s\n", CORBA::is_nil(lost) ? "nil" : "reference");

    TERN_LAB::PosableState_var pose = scene->CreatePosable("SampleObject", at);
    if (CORBA::is_nil(pose)) throw CORBA::OBJECT_NOT_EXIST();
    TERN_LAB::Vec3d_var origin = scene->GetOrigin();
    std::printf("origin %f %f %f\n", origin[0], origin[1], origin[2]);

    pose->setPoseInfo(Pose(5, 6, 7), CurrentPosition);
    PrintPosition("set", pose->getPoseInfo(CurrentPosition));
    pose->offsetPoseInfoBy(Pose(1, 1, 1), CurrentPosition);
    PrintPosition("offset", pose->getPoseInfo(CurrentPosition));
    TERN_LAB::PoseInfo scaled = Pose(0, 0, 0);
    scaled.scale = 3.0f;
    pose->setPoseInfo(scaled, CurrentScale);
    std::printf("scale %f\n", pose->getPoseInfo(CurrentScale).scale);
    pose->unsetPoseInfo(CurrentScale);
    std::printf("unset scale %f\n", pose->getPoseInfo(CurrentScale).scale);
    PrintPosition("focus", pose->getFocusInfoUsing(Pose(1, 2, 3)));
    PrintPosition("context", pose->getContextInfoUsing(Pose(4, 5, 6)));
    pose->setContinuousChange(true);
    const bool during = pose->isInContinuousChange();
    pose->setContinuousChange(false);
    std::printf("continuous %d %d\n", during ? 1 : 0, pose->isInContinuousChange() ? 1 : 0);

    // A terrain grid's pose holds a Current and a Home position: a copy
    // from one to the other.
    TERN_LAB::Vec3d gridAt = {500100.0, 4000200.0, 0.0};
    TERN_LAB::PosableState_var two = scene->CreatePosable("Gutm", gridAt);
    if (CORBA::is_nil(two)) throw CORBA::OBJECT_NOT_EXIST();
    two->setPoseInfo(Pose(5, 6, 7), CurrentPosition);
    two->setPoseInfoFromTo(CurrentPosition, HomePosition);
    PrintPosition("home", two->getPoseInfo(HomePosition));

    TERN_LAB::GutmExtern_var terrain = scene->CreateGutm("Gutm", gridAt);
    if (CORBA::is_nil(terrain)) throw CORBA::OBJECT_NOT_EXIST();
    TERN_LAB::GutmData grid = Grid();
    terrain->CreateGutm(grid);
    std::printf("terrain filled\n");
    TERN_LAB::GutmData shortGrid = Grid();
    shortGrid.heights.length(11);  // announces 4 x 3, sends 11
    Expect("short terrain", [&] { terrain->CreateGutm(shortGrid); });
    TERN_LAB::GutmData wideRow = Grid();
    wideRow.rowEnd[2] = 5;  // beyond the 4 columns
    Expect("wide row", [&] { terrain->CreateGutm(wideRow); });
    TERN_LAB::GutmData empty = Grid();
    empty.maxy = 0;
    Expect("empty terrain", [&] { terrain->CreateGutm(empty); });
    TERN_LAB::GutmData flat = Grid();
    flat.cellsize = 0.0f;
    Expect("flat terrain", [&] { terrain->CreateGutm(flat); });
}

// A SendPoints whose sequence announces more soundings than its message
// holds: the length alone, with no soundings after it.
class ShortSequenceCall : public omniCallDescriptor {
public:
    ShortSequenceCall() : omniCallDescriptor(&Unused, "SendPoints", 11, 0, nullptr, 0, 0) {}
    void marshalArguments(cdrStream& s) override { CORBA::ULong(100000) >>= s; }

private:
    static void Unused(omniCallDescriptor*, omniServant*) {}
};

void BadWire(TERN_LAB::Scene3DBase_ptr scene)
{
    TERN_LAB::Vec3d at = {600000.0, 4300000.0, 0.0};
    TERN_LAB::XYZStreamBase_var stream = scene->CreateXYZStream("XYZStream", at);
    if (CORBA::is_nil(stream)) throw CORBA::OBJECT_NOT_EXIST();
    stream->InitializeWA(3.0);
    stream->Initialize(2.0f, "swa");
    Expect("short sequence", [&] {
        ShortSequenceCall call;
        stream->_PR_getobj()->_invoke(call);
    });
    // The stream's reference used as a terrain grid: an operation its
    // interface lacks.
    TERN_LAB::GutmExtern_var wrong = TERN_LAB::GutmExtern::_unchecked_narrow(stream);
    Expect("wrong operation", [&] { wrong->CreateGutm(Grid()); });
    TERN_LAB::Vec3fSeq one;
    one.length(1);
    one[0][0] = one[0][1] = 1.0f;
    one[0][2] = -5.0f;
    Expect("good batch", [&] { stream->SendPoints(one); });
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc == 4 ? argv[2] : "";
    if (mode != "points" && mode != "swaths" && mode != "survey" && mode != "objects" && mode != "badwire") {
        std::fprintf(stderr, "usage: sounding_client SCENE_IOR_FILE points|swaths|survey|objects|badwire N\n");
        return 64;
    }
    const int n = std::atoi(argv[3]);
    try {
        // The client's own limit is far above the viewer's, so that a batch
        // too large is refused by the viewer, not here.
        CORBA::ORB_var orb;
        TERN_LAB::Scene3DBase_var scene = ConnectToScene(argv[0], argv[1], orb);
        if (CORBA::is_nil(scene)) {
            std::fprintf(stderr, "sounding_client: %s holds no scene reference\n", argv[1]);
            return 1;
        }
        if (mode == "points") SendPoints(scene, n);
        else if (mode == "swaths") SendSwaths(scene, n);
        else if (mode == "survey") SendSurvey(scene, n);
        else if (mode == "objects") Objects(scene);
        else BadWire(scene);
        orb->destroy();
    } catch (const CORBA::SystemException& e) {
        const char* minor = e.NP_minorString();
        std::fprintf(stderr, "sounding_client: CORBA %s %s\n", e._name(), minor ? minor : "");
        return 1;
    } catch (const CORBA::Exception& e) {
        std::fprintf(stderr, "sounding_client: CORBA %s\n", e._name());
        return 1;
    }
    if (mode == "points" || mode == "swaths") std::printf("sent %d %s\n", n, argv[2]);
    return 0;
}
