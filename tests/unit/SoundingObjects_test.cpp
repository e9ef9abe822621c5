// The sounding objects: file feeds filling over frames, remote batches and
// the point ring, swath streams with their shared tree and ring, and the
// Reson and xyz_LatLong sounding files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "pose/PosableStateBase.h"
#include "scene/Scene3D.h"
#include "soundings/Reson.h"
#include "soundings/SoundingGridder.h"
#include "soundings/StreamFeed.h"
#include "soundings/SwathStream.h"
#include "soundings/XYZStream.h"
#include "soundings/ZEB_Data.h"
#include "soundings/ZEB_QuadTree.h"
#include "soundings/xyz_LatLong.h"
#include "SceneFixture.h"
#include "TestFiles.h"

namespace {

// The streams of a class share one tree, made by the first Initialize with
// its cell size; each test begins without it (SharedState_env.cpp deletes
// it), and all initialise with this cell size.
const float Cell = 2.0f;

// Fixture for the stream and file objects: it gives each test a scratch directory for its input
// and short ways to use the Tcl side of an object. Trees and handler names are shared per class,
// so tests look at them through the static members of that class.
class SoundingObjects : public SceneFixture {
protected:
    std::string Write(const std::string& name, const std::string& text) { return scratch.Write(name, text); }
    // Explain leaves its text in the global Tcl variable ::info, from where this returns it. The
    // variable is set to empty first, so that it exists when it is read and holds nothing from an
    // earlier call.
    std::string Explained(Object& o)
    {
        Tcl_Eval(interp, "set ::info {}");
        o.Explain(nullptr, 0);
        return Tcl_GetVar(interp, "::info", TCL_GLOBAL_ONLY);
    }
    // Sends a command of a single word to the object, as a script would, and returns the Tcl
    // result code; any text is left in the interpreter.
    int Say(Object& o, const char* word)
    {
        const char* words[1] = {word};
        return o.TellStrings(1, words, interp);
    }

    // Must stay declared before dir, whose initialiser asks it for its path.
    ScratchDir scratch;
    // Ends in a slash, so a file name can be appended as it is.
    const std::string dir = scratch.Path() + "/";
};

// Read opens the feed and takes the GeoRef from the first triple, and each Update then grids up to
// 500 soundings until the file ends. The test follows the count over the frames and then looks at
// two cells of the tree.
TEST_F(SoundingObjects, FileStreamFillsOverFrames)
{
    std::string data = "1000 2000 10\n";
    // The other 1199 soundings form a grid 40 wide and 30 high, one unit apart: the last, i =
    // 1199, lies at (1039, 2029).
    for (int i = 1; i < 1200; ++i) data += std::to_string(1000 + i % 40) + " " + std::to_string(2000 + i / 40) + " 15\n";
    Write("feed.xyz", data);
    // The line before BEGIN is skipped. POSITIVE_DEPTH 1 says that the depths in the file count
    // downwards, so they are negated on the way in.
    const std::string desc = Write("feed.sss", "title\nBEGIN SOUNDING_STREAM\nFNAME feed.xyz\nFTYPE utmxyz\n"
                                                "RESOLUTION 2\nHANDLER sa\nPOSITIVE_DEPTH 1\n");
    XYZStream stream;
    stream.SetFilePath(desc.c_str());
    ASSERT_EQ(stream.Read(), 0);
    double g[3];
    stream.GetGeoRef(g);
    EXPECT_DOUBLE_EQ(g[0], 1000);
    EXPECT_DOUBLE_EQ(g[1], 2000);
    EXPECT_DOUBLE_EQ(g[2], -10);  // the depth, negated
    EXPECT_TRUE(stream.FeedOpen());
    EXPECT_EQ(stream.HandlerName(), "sa");

    // 500 soundings per frame: two full frames leave 1200 - 1000 = 200 for the third.
    const long expected[3] = {500, 1000, 1200};
    for (long want : expected) {
        stream.Update();
        EXPECT_EQ(stream.Count(), want);
        char line[64];
        std::snprintf(line, sizeof line, "Sounding count: %li\n--- Generic Info:---\n", want);
        // rfind with position 0 matches only at the start of the text, so this checks the opening
        // lines and leaves what follows them open.
        EXPECT_EQ(Explained(stream).rfind(line, 0), 0u) << Explained(stream);
    }
    // The frame that reaches the end of the file also closes the feed; a further Update then
    // changes nothing.
    EXPECT_FALSE(stream.FeedOpen());
    stream.Update();
    EXPECT_EQ(stream.Count(), 1200);
    // The first triple is the GeoRef and the first sounding, at (0, 0, 0);
    // the others, 15 deep, lie at -15 - (-10).
    ZEB_QuadTree* tree = XYZStream::SharedTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_DOUBLE_EQ(tree->CellSize(), Cell);
    QuadNode* origin = tree->FindBaseCell(0, 0);
    ASSERT_NE(origin, nullptr);
    // The cell holds a mean, and the nearest other soundings, at (1, 0) and (0, 1), have the value
    // -5. One of them in this cell would pull the mean below 0, so they must belong to its
    // neighbours.
    EXPECT_DOUBLE_EQ(origin->value, 0.0);
    // This is where the sounding with i = 20 * 40 + 30 = 830 lies, relative to the GeoRef.
    QuadNode* far = tree->FindBaseCell(30, 20);
    ASSERT_NE(far, nullptr);
    EXPECT_DOUBLE_EQ(far->value, -5);
}

// Pausing holds back what Update takes from the file, while SendPoints works as before. The counts
// keep the two sources apart.
TEST_F(SoundingObjects, PauseStopsOnlyTheFileFeed)
{
    std::string data;
    // 700 soundings need two frames, 500 and 200, so the feed is still open after the first frame
    // that follows unpause.
    for (int i = 0; i < 700; ++i) data += "5 5 -1\n";
    Write("pause.xyz", data);
    const std::string desc =
        Write("pause.sss", "BEGIN SOUNDING_STREAM\nFNAME pause.xyz\nFTYPE utmxyz\nHANDLER s\nRESOLUTION 2\n");
    XYZStream stream;
    stream.SetFilePath(desc.c_str());
    ASSERT_EQ(stream.Read(), 0);
    EXPECT_EQ(Say(stream, "pause"), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "");
    stream.Update();
    EXPECT_EQ(stream.Count(), 0);
    const float batch[2][3] = {{1, 1, 1}, {2, 2, 2}};
    stream.SendPoints(batch, 2);  // remote batches are taken while paused
    EXPECT_EQ(stream.Count(), 2);
    EXPECT_EQ(Say(stream, "unpause"), TCL_OK);
    stream.Update();
    // 2 from the batch and 500 from the file.
    EXPECT_EQ(stream.Count(), 502);
    stream.Update();
    // The last 200 of the file; nothing was lost while the feed was paused.
    EXPECT_EQ(stream.Count(), 702);
    EXPECT_FALSE(stream.FeedOpen());
    EXPECT_EQ(Say(stream, "showquad"), TCL_OK);
    EXPECT_TRUE(stream.ShowQuad());
    // ListCommands writes to the interpreter result, which is cleared so that the list is read
    // from its first word.
    Tcl_ResetResult(interp);
    stream.ListCommands(interp);
    EXPECT_EQ(std::string(Tcl_GetStringResult(interp)).rfind("showquad hidequad pause unpause getat hide show", 0), 0u);
}

// Points sent by a remote caller are counted, gridded by the stream's own handler and kept in a
// ring of 300. The test also covers a stream that is not initialised yet and one that is
// initialised twice.
TEST_F(SoundingObjects, RemoteBatchesFillRingOfLast300)
{
    XYZStream early;
    const float one[1][3] = {{1, 2, 3}};
    early.SendPoints(one, 1);  // before Initialize: counted, gridded nowhere
    EXPECT_EQ(early.Count(), 1);
    // The ring is made by Initialize, so a caller must expect null before it.
    EXPECT_EQ(early.Ring(), nullptr);

    XYZStream stream;
    stream.Initialize(Cell, "s");
    XYZStream second;
    // Only the tree is shared. The stream keeps its own radius, taken from the resolution it was
    // given: 3 * 2 = 6.
    second.Initialize(Cell * 3, "sa");  // the shared tree keeps its cell size
    EXPECT_DOUBLE_EQ(XYZStream::SharedTree()->CellSize(), Cell);
    EXPECT_DOUBLE_EQ(second.Radius(), Cell * 3);

    std::vector<std::array<float, 3>> batch;
    // x runs from 500 to 800, one value per point, so x alone identifies a point in the ring.
    for (int i = 0; i < 301; ++i) batch.push_back({500.0f + i, -300.0f, static_cast<float>(-i)});
    // An std::array of three floats lies in memory like a float[3], so the vector can be passed as
    // rows of three without a copy.
    stream.SendPoints(reinterpret_cast<const float(*)[3]>(batch.data()), batch.size());
    EXPECT_EQ(stream.Count(), 301);
    const PointRing* ring = stream.Ring();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->Full());
    EXPECT_EQ(ring->Size(), 300);
    // Slot 1 held the first point and now the 301st, the newest; slot 2 the oldest kept.
    EXPECT_EQ(ring->Head(), 1);
    EXPECT_FLOAT_EQ(ring->Slot(1)[0], 800.0f);
    // Slot 0 is filled last in the first round: it holds the 300th point, i = 299, at x = 799.
    EXPECT_FLOAT_EQ(ring->Slot(0)[0], 799.0f);
    EXPECT_FLOAT_EQ(ring->Slot(2)[0], 501.0f);
    QuadNode* cell = XYZStream::SharedTree()->FindBaseCell(600, -300);
    ASSERT_NE(cell, nullptr);
    // With "s" the cell carries a handler that keeps the points themselves.
    EXPECT_NE(dynamic_cast<XYZPointHandler*>(cell->handler), nullptr);
    // A later Initialize empties the ring; "min" takes nothing remotely.
    stream.Initialize(Cell, "min");
    EXPECT_EQ(stream.Ring()->Size(), 0);
    // The next point lies far from everything gridded so far, so gridding it would have to add
    // nodes; an equal count proves that it was not gridded.
    const size_t nodes = XYZStream::SharedTree()->NodeCount();
    const float far[1][3] = {{-9000, 9000, 1}};
    stream.SendPoints(far, 1);
    EXPECT_EQ(XYZStream::SharedTree()->NodeCount(), nodes);
    // The ring takes the point even though the handler does not grid it.
    EXPECT_EQ(stream.Ring()->Size(), 1);
}

// The stream that is initialised first sets both the tree and the handler for the whole class;
// later ones draw into that tree with that handler, whatever they ask for. Sending through the
// second stream shows it.
TEST_F(SoundingObjects, SwathStreamsShareFirstTreeAndHandler)
{
    SwathStream first;
    first.Initialize(Cell, "sa");
    SwathStream second;
    second.Initialize(Cell * 2, "s");
    EXPECT_TRUE(first.IsFirst());
    EXPECT_FALSE(second.IsFirst());
    EXPECT_EQ(SwathStream::SharedHandlerName(), "sa");
    EXPECT_DOUBLE_EQ(SwathStream::SharedTree()->CellSize(), Cell);

    const float fan[3][3] = {{10, 10, -5}, {12, 10, -6}, {14, 10, -7}};
    // count 0 moves the vessel and adds an empty record.
    ASSERT_TRUE(second.SendSwath(fan, 3, 0, 100, 200, 1, 2, 45, -1));
    const float* p = second.GetPosableState()->GetPosition(PoseCurrentPosition);
    EXPECT_FLOAT_EQ(p[0], 100);
    // The heave becomes the height of the vessel.
    EXPECT_FLOAT_EQ(p[1], 200);
    EXPECT_FLOAT_EQ(p[2], -1);
    EXPECT_FLOAT_EQ(second.Heading(), 45);
    EXPECT_EQ(second.Buffer()->Slot(1).count, 0);
    // A count smaller than the soundings sent uses only the first ones.
    ASSERT_TRUE(second.SendSwath(fan, 3, 2, 101, 200, 0, 0, 0, 0));
    EXPECT_EQ(second.Count(), 2);
    EXPECT_EQ(second.Buffer()->Slot(2).count, 2);
    QuadNode* cell = SwathStream::SharedTree()->FindBaseCell(10, 10);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->store, QuadNode::MeanStore);  // the first stream's handler, kept in the cell
    // Only the third sounding of the fan lies here, and the count of 2 left it out.
    EXPECT_EQ(SwathStream::SharedTree()->FindBaseCell(14, 10), nullptr);
    // A count beyond the soundings sent: what came stays, nothing else happens.
    testing::internal::CaptureStderr();
    // The swath claims 5 soundings where 3 were sent. The ones that came are taken before the
    // failure is noticed, so part of the call remains in effect although it returns false.
    EXPECT_FALSE(second.SendSwath(fan, 3, 5, 999, 999, 0, 0, 0, 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Uncaught CORBA exception in SwathStream::SendSwath\n"),
              std::string::npos);
    // 2 from the swath before and the 3 that came with this one.
    EXPECT_EQ(second.Count(), 5);
    EXPECT_EQ(second.SwathCount(), 2);
    // The vessel is moved only after all the soundings are in, so it stays where the last good
    // swath put it.
    EXPECT_FLOAT_EQ(second.GetPosableState()->GetPosition(PoseCurrentPosition)[0], 101);
    const std::string info = Explained(second);
    EXPECT_EQ(info.rfind("Sounding count: 5\nSwath count: 2\n--- Generic Info:---\n", 0), 0u) << info;
}

// Remote input that cannot be gridded is named on the error stream and does
// no harm: a cell size that is not positive, a weighted radius far wider
// than the cells, a swath announcing a negative count.
TEST_F(SoundingObjects, BadRemoteInputIsReportedAndRefused)
{
    // NaN fails every ordered comparison, so a check written only as a test for "too small" would
    // let it through; infinity is above zero and needs a test of its own.
    for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SoundingGridder::CheckResolution("XYZStream", bad)) << bad;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("XYZStream: resolution"), std::string::npos);
    }
    EXPECT_TRUE(SoundingGridder::CheckResolution("XYZStream", 0.5));
    ZEB_QuadTree unit(1.0);
    // The limit is inclusive: with a cell size of 1 a radius of 128 still fits and 129 does not.
    EXPECT_TRUE(SoundingGridder::RadiusFits(unit, 128));
    for (double bad : {0.0, -2.0, 129.0, double(NAN)}) EXPECT_FALSE(SoundingGridder::RadiusFits(unit, bad)) << bad;

    XYZStream wide;
    // Before Initialize the radius is only stored; whether it fits depends on the cell size of the
    // tree, so the message comes from Initialize.
    wide.InitializeWA(1e6);
    testing::internal::CaptureStderr();
    // 1e6 over a cell size of 2 is 500000 cells, far beyond the limit of 128 for a cell size of 1
    // tested above.
    wide.Initialize(Cell, "swa");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("XYZStream: the weighted-average radius 1e+06"),
              std::string::npos);
    const size_t nodes = XYZStream::SharedTree()->NodeCount();
    const float one[1][3] = {{70000, 70000, -3}};
    wide.SendPoints(one, 1);  // returns at once, no cells
    EXPECT_EQ(XYZStream::SharedTree()->NodeCount(), nodes);
    // A point that is not gridded is still counted.
    EXPECT_EQ(wide.Count(), 1);
    testing::internal::CaptureStderr();
    wide.InitializeWA(-3);  // after Initialize: checked there and then
    EXPECT_NE(testing::internal::GetCapturedStderr().find("radius -3 must be above 0"), std::string::npos);

    SwathStream ship;
    testing::internal::CaptureStderr();
    ship.Initialize(Cell, "s");
    testing::internal::GetCapturedStderr();
    const float fan[1][3] = {{1, 1, -1}};
    testing::internal::CaptureStderr();
    // One sounding is really sent, so the refusal rests on the announced count of -4 alone.
    EXPECT_FALSE(ship.SendSwath(fan, 1, -4, 50, 60, 0, 0, 0, 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a swath of -4 soundings is refused"), std::string::npos);
    EXPECT_EQ(ship.SwathCount(), 0);
    EXPECT_TRUE(ship.Buffer()->Empty());
    // A refusal happens before anything is changed: no swath is counted, the ring stays empty and
    // the vessel keeps its starting position.
    EXPECT_FLOAT_EQ(ship.GetPosableState()->GetPosition(PoseCurrentPosition)[0], 0);

    // A position or attitude that is not a finite number would move the
    // vessel, and the view that follows it, to no place: the swath is refused
    // whole, its soundings ungridded.
    struct {
        const char* what;
        // Each case spoils exactly one of these six values and keeps the others finite, so every
        // value needs its own check to pass them all; what names the one at fault if a case fails.
        float easting, northing, roll, pitch, heading, heave;
    } const notFinite[] = {
        {"heave", 50, 60, 0, 0, 0, -INFINITY},  {"roll", 50, 60, NAN, 0, 0, 0},
        {"pitch", 50, 60, 0, INFINITY, 0, 0},   {"heading", 50, 60, 0, 0, -NAN, 0},
        {"easting", INFINITY, 60, 0, 0, 0, 0}, {"northing", 50, NAN, 0, 0, 0, 0},
    };
    for (const auto& c : notFinite) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ship.SendSwath(fan, 1, 1, c.easting, c.northing, c.roll, c.pitch, c.heading, c.heave)) << c.what;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(
                      "SwathStream::SendSwath: a swath whose position or attitude is not a finite number is refused"),
                  std::string::npos)
            << c.what;
    }
    EXPECT_EQ(ship.SwathCount(), 0);
    // The sounding sent with each swath was good, so a count of 0 shows that the check comes
    // before any gridding.
    EXPECT_EQ(ship.Count(), 0);
    EXPECT_TRUE(ship.Buffer()->Empty());
    // The heave case would have left minus infinity here.
    EXPECT_FLOAT_EQ(ship.GetPosableState()->GetPosition(PoseCurrentPosition)[2], 0);
}

// Sends one swath more than the ring holds and checks which ones remain, while the count of the
// stream goes on past the size of the ring.
TEST_F(SoundingObjects, SwathRingKeepsLast100)
{
    SwathStream stream;
    stream.Initialize(Cell, "s");
    const float fan[2][3] = {{0, 0, -1}, {1, 1, -2}};
    // The easting equals the number of the swath, which makes each slot identifiable.
    for (int i = 1; i <= 101; ++i) ASSERT_TRUE(stream.SendSwath(fan, 2, 2, static_cast<float>(i), 0, 0, 0, 0, 0));
    const SwathBuffer* buffer = stream.Buffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->Full());
    EXPECT_EQ(buffer->Head(), 1);
    EXPECT_FLOAT_EQ(buffer->Slot(1).easting, 101);  // the first swath was overwritten
    std::vector<float> eastings;
    for (int i = 0; i < 100; ++i) eastings.push_back(buffer->Slot(i).easting);
    // The slots are not in order of age once the ring has wrapped round: slot 0 holds swath 100
    // and slot 1 swath 101. Sorting gives the oldest and the newest one kept.
    std::sort(eastings.begin(), eastings.end());
    EXPECT_FLOAT_EQ(eastings.front(), 2);
    EXPECT_FLOAT_EQ(eastings.back(), 101);
    EXPECT_EQ(stream.SwathCount(), 101);
}

// A swath file gives one block per Update. Read looks at the first position for the GeoRef but
// does not use up the block, which the first Update still delivers.
TEST_F(SoundingObjects, SwathFileOneSwathPerFrame)
{
    // Two blocks, the second without soundings, which must count as a swath and not as the end of
    // the file.
    const std::string swaths = Write("ship.txt",
                                     "Pos: (easting northing) 400010 5000020\n"
                                     "Attitude: (roll pitch heading heave) 1 -1 90 0.25\n"
                                     "Soundings: 2\n400000 5000000 -40\n400004 5000000 -41\n"
                                     "Pos: (easting northing) 400012 5000021\n"
                                     "Attitude: (roll pitch heading heave) 0 0 91 0\n"
                                     "Soundings: 0\n");
    const std::string desc = Write("ship.sws", "BEGIN SWATH_STREAM\nFNAME " + swaths +
                                                   "\nFTYPE ascii\nRESOLUTION 2\nHANDLER s\nDEVICE em3000\n");
    SwathStream stream;
    stream.SetFilePath(desc.c_str());
    ASSERT_EQ(stream.Read(), 0);
    double g[3];
    stream.GetGeoRef(g);
    EXPECT_DOUBLE_EQ(g[0], 400010);
    EXPECT_DOUBLE_EQ(g[1], 5000020);
    EXPECT_TRUE(stream.FeedOpen());
    stream.Update();
    EXPECT_EQ(stream.Count(), 2);
    EXPECT_EQ(stream.SwathCount(), 1);
    EXPECT_FLOAT_EQ(stream.Heading(), 90);
    stream.Update();  // a block without soundings still moves the vessel
    EXPECT_EQ(stream.SwathCount(), 2);
    // The vessel position is kept in the full coordinates of the file, not relative to the GeoRef.
    EXPECT_FLOAT_EQ(stream.GetPosableState()->GetPosition(PoseCurrentPosition)[0], 400012);
    // The end of the file shows only when a third block is asked for, so the feed closes one frame
    // after the last swath.
    stream.Update();
    EXPECT_FALSE(stream.FeedOpen());
    EXPECT_EQ(stream.SwathCount(), 2);
    EXPECT_EQ(stream.Buffer()->Head(), 0);  // the file feed does not fill the ring
}

// Read finds the origin, and each Update grids the soundings up to the next line that is not one.
// The cell at (3, 0) belongs to the second block alone, so it tells the two frames apart.
TEST_F(SoundingObjects, ResonTakesOneBlockPerFrame)
{
    // The first two soundings lie 0.2 and 0.1 apart and share the cell at the origin; the third
    // lies 3 units away.
    const std::string path = Write("export.pts", "Reson export\nSOL E: 500000 N: 4100000\n"
                                                 "500000 4100000 -20 1\n500000.2 4100000.1 -22 2\n"
                                                 "end of ping\n500003 4100000 -30 3\n");
    Reson reson;
    reson.SetFilePath(path.c_str());
    ASSERT_EQ(reson.Read(), 0);
    double g[3];
    reson.GetGeoRef(g);
    EXPECT_DOUBLE_EQ(g[0], 500000);
    EXPECT_DOUBLE_EQ(g[1], 4100000);
    EXPECT_FALSE(reson.Done());
    reson.Update();
    QuadNode* origin = reson.Tree().FindBaseCell(0, 0);
    ASSERT_NE(origin, nullptr);
    auto* points = dynamic_cast<XYZPointHandler*>(origin->handler);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->Count(), 2);  // each line once
    // Points are stored relative to the origin of the file: 500000 - 500000 = 0.
    EXPECT_FLOAT_EQ(points->Points().at(0).x, 0.0f);
    EXPECT_EQ(reson.Tree().FindBaseCell(3, 0), nullptr);
    reson.Update();
    EXPECT_NE(reson.Tree().FindBaseCell(3, 0), nullptr);
    EXPECT_TRUE(reson.Done());
    // The second block went to another cell and the first block was not read again.
    EXPECT_EQ(points->Count(), 2);

    Reson missing;
    missing.SetFilePath((dir + "absent.pts").c_str());
    testing::internal::CaptureStdout();
    // Read returns 1 on failure. The message goes to standard output and names the file without
    // its directory.
    EXPECT_EQ(missing.Read(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nCannot open absent.pts\n");
}

// Checks the scaling of the positions and the passes of 1000 lines that ReadPoints makes, each
// returning how many lines it took.
TEST_F(SoundingObjects, LatLongReadsThousandLinesPerPass)
{
    std::string text = "10.0 60.0 -5\n";
    // The other 2499 lines share one position slightly off the first, so that the cell at the
    // origin shows whether the first line was gridded.
    for (int i = 1; i < 2500; ++i) text += "10.0001 60.0002 -" + std::to_string(i % 7) + "\n";
    const std::string path = Write("track.asc", text);
    xyz_LatLong object;
    object.SetFilePath(path.c_str());
    ASSERT_EQ(object.Read(), 0);
    double g[3];
    object.GetGeoRef(g);
    // The expected values are the degrees times 100000: 10.0 gives 1000000 and 60.0 gives 6000000.
    EXPECT_NEAR(g[0], 1000000.0, 0.1);
    EXPECT_NEAR(g[1], 6000000.0, 1.0);
    ZEB_QuadTree* tree = xyz_LatLong::SharedTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_DOUBLE_EQ(tree->CellSize(), 7.5);
    EXPECT_EQ(object.ReadPoints(), 1000);
    EXPECT_EQ(object.ReadPoints(), 1000);
    // 2500 lines less the first and two passes of 1000 leave 499.
    EXPECT_EQ(object.ReadPoints(), 499);
    EXPECT_TRUE(object.Done());
    EXPECT_EQ(object.ReadPoints(), 0);
    // The first line gives the GeoRef and is not a sounding.
    EXPECT_EQ(tree->FindBaseCell(0, 0), nullptr);
    // At 100000 units per degree the other lines lie at about (10, 20), more than one cell of 7.5
    // from the origin. So the tree has content while its cell at (0, 0) is missing.
    ASSERT_NE(tree->Root(), nullptr);
}

}  // namespace

TEST_F(SoundingObjects, DescriptionsThatCouldFeedNothingAreRefused)
{
    // Each of these would load a stream whose soundings never reach the
    // tree: it is refused, with a message, and keeps no feed.
    Write("data.xyz", "1 2 3\n");
    // Opening a directory for reading can succeed on Linux, so a check that relies on fopen alone
    // would not catch this case.
    mkdir((dir + "adir").c_str(), 0700);
    // Each description has a single defect, and the message must name that defect, so a refusal
    // for another reason fails the test.
    struct Case {
        const char* description;
        const char* message;
    } cases[] = {
        {"BEGIN SOUNDING_STREAM\nFNAME nothing.xyz\nFTYPE utmxyz\nHANDLER sa\n", "cannot open the data file"},
        {"BEGIN SOUNDING_STREAM\nFTYPE utmxyz\nHANDLER s\n", "names no data file (FNAME)"},
        {"BEGIN SOUNDING_STREAM\nFNAME adir\nFTYPE utmxyz\nHANDLER s\n", "is a directory"},
        {"BEGIN SOUNDING_STREAM\nFNAME data.xyz\nFTYPE mb58\nHANDLER s\n", "FTYPE that is not read: mb58"},
        {"BEGIN SOUNDING_STREAM\nFNAME data.xyz\nFTYPE utmxyz\n", "HANDLER that grids nothing: (none)"},
        {"BEGIN SOUNDING_STREAM\nFNAME data.xyz\nFTYPE utmxyz\nHANDLER mode\n", "HANDLER that grids nothing: mode"},
        {"FNAME data.xyz\nFTYPE utmxyz\nHANDLER s\n", "has no BEGIN line"},
    };
    for (const Case& c : cases) {
        // The same file is written anew for each case, and each case gets a new stream, so nothing
        // carries over.
        const std::string path = Write("refused.sss", c.description);
        XYZStream stream;
        stream.SetFilePath(path.c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(stream.Read(), 1) << c.description;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << c.description << " said: " << err;
        EXPECT_FALSE(stream.FeedOpen());
        // A refused stream does not keep the handler either, not even a valid one such as the sa
        // of the first case.
        EXPECT_EQ(stream.HandlerName(), "");
    }
    // Removes by hand the directory that the test itself made inside the scratch directory.
    rmdir((dir + "adir").c_str());
    // A swath description is checked the same way.
    const std::string swath = Write("refused.sws", "BEGIN SWATH_STREAM\nFNAME data.xyz\nFTYPE mb58\nHANDLER s\n");
    SwathStream ship;
    ship.SetFilePath(swath.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(ship.Read(), 1);
    // The message carries the name of the class, which tells the user which kind of stream was
    // refused.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("SwathStream"), std::string::npos);
}

TEST_F(SoundingObjects, RelativeDataFilesLieBesideTheDescription)
{
    // Both kinds of stream find a relative FNAME beside their description,
    // wherever the program runs.
    Write("beside.xyz", "400000 5000000 -40\n");
    Write("beside.txt", "Pos: (easting northing) 400010 5000020\n"
                        "Attitude: (roll pitch heading heave) 0 0 0 0\nSoundings: 0\n");
    const std::string sss = Write("beside.sss", "BEGIN SOUNDING_STREAM\nFNAME beside.xyz\nFTYPE utmxyz\nHANDLER s\n");
    const std::string sws = Write("beside.sws", "BEGIN SWATH_STREAM\nFNAME beside.txt\nFTYPE ascii\nHANDLER s\n");
    XYZStream stream;
    // The path of the description is the only hint to the directory: its FNAME is a bare name, and
    // Read succeeds only if it is looked up there.
    stream.SetFilePath(sss.c_str());
    ASSERT_EQ(stream.Read(), 0);
    EXPECT_TRUE(stream.FeedOpen());
    SwathStream ship;
    ship.SetFilePath(sws.c_str());
    // No soundings are needed for this: the position in the first block is enough for Read to
    // accept the file.
    ASSERT_EQ(ship.Read(), 0);
    EXPECT_TRUE(ship.FeedOpen());
    double g[3];
    ship.GetGeoRef(g);
    EXPECT_DOUBLE_EQ(g[0], 400010);
    // An absolute name is returned unchanged and the directory is ignored.
    EXPECT_EQ(StreamFeed::Resolve("/abs/name", dir.c_str()), "/abs/name");
    // The directory is passed with its slash at the end, and the result has exactly one slash
    // before the name.
    EXPECT_EQ(StreamFeed::Resolve("beside.xyz", dir.c_str()), dir + "beside.xyz");
}

TEST_F(SoundingObjects, WeightedDefaultRadiusAndNonFiniteSwathOrigin)
{
    // "swa" without RADIUS grids over the resolution.
    Write("wa.xyz", "0 0 0\n");
    const std::string wa =
        Write("wa.sss", "BEGIN SOUNDING_STREAM\nFNAME wa.xyz\nFTYPE utmxyz\nHANDLER swa\nRESOLUTION 2\n");
    XYZStream weighted;
    weighted.SetFilePath(wa.c_str());
    ASSERT_EQ(weighted.Read(), 0);
    // The description leaves the radius at its default of 0, which would reach no cells, so the
    // resolution of 2 takes its place.
    EXPECT_DOUBLE_EQ(weighted.Radius(), 2.0);
    // A first position that is not finite would move every later object.
    for (const char* position : {"nan 5000020", "400010 inf"}) {
        // The file is rewritten in each round with one number spoiled, first the easting and then
        // the northing, so both have to be checked.
        Write("wild.txt", std::string("Pos: (easting northing) ") + position +
                              "\nAttitude: (roll pitch heading heave) 0 0 0 0\nSoundings: 0\n");
        const std::string sws = Write("wild.sws", "BEGIN SWATH_STREAM\nFNAME wild.txt\nFTYPE ascii\nHANDLER s\n");
        SwathStream ship;
        ship.SetFilePath(sws.c_str());
        testing::internal::CaptureStderr();
        // The GeoRef comes from this first position, so the refusal must happen in Read, before
        // any frame is drawn from the file.
        EXPECT_EQ(ship.Read(), 1) << position;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("not finite"), std::string::npos);
        EXPECT_FALSE(ship.FeedOpen());
    }
}
