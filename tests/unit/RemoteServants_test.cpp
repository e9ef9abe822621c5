// The TERN_LAB servants: remote creation in the scene, pose operations, the
// terrain fill, and what a client sees once the object behind a reference
// has been deleted.  The test thread stands in for the Tk thread; client
// calls come from worker threads through the ORB.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "geodata/Gutm.h"
#include "remote/CorbaLink.h"
#include "remote/PosableStateServant.h"
#include "remote/RandomIdPoa.h"
#include "remote/RemoteServant.h"
#include "remote/Scene3DServant.h"
#include "remote/TkThreadQueue.h"
#include "scene/Object.h"
#include "pose/PosableStateBase.h"
#include "scene/Scene3D.h"
#include "soundings/SwathStream.h"
#include "soundings/XYZStream.h"
#include "TestInterp.h"

namespace {

class RemoteServantsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.reset(new TestInterp(true));
        interp = *host;
        CorbaLink::Settings settings;
        settings.evaluate = [](const std::string&, std::string*) { return 0; };
        int argc = 0;
        link.reset(new CorbaLink(argc, nullptr, settings, TkThreadQueue::Shared()));
        ASSERT_TRUE(link->Started());
        scene.reset(new Scene3D);
        sceneRef = Scene3DServant::ReferenceOf(scene.get());
        ASSERT_FALSE(CORBA::is_nil(sceneRef));
    }
    void TearDown() override {
        sceneRef = TERN_LAB::Scene3DBase::_nil();
        for (Scene3D::Node* n = scene->Head(); n; n = n->next) n->object->MarkForDeletion();
        scene->PurgeMarked(false);
        link->Shutdown();
        link.reset();
        scene.reset();
        host.reset();
    }
    // Runs call on a client thread while this thread services the queue.
    void Remote(const std::function<void()>& call) {
        std::atomic<bool> done{false};
        std::exception_ptr error;
        std::thread client([&] {
            try {
                call();
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        });
        while (!done) {
            link->ExecutePending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        client.join();
        // What the call queued without waiting (stream batches) runs too.
        link->ExecutePending();
        if (error) std::rethrow_exception(error);
    }

    int StreamBatches();

    std::unique_ptr<TestInterp> host;
    Tcl_Interp* interp = nullptr;
    std::unique_ptr<CorbaLink> link;
    std::unique_ptr<Scene3D> scene;
    TERN_LAB::Scene3DBase_var sceneRef;
    int argc0 = 0;
};

TERN_LAB::PoseInfo Pose(float x, float y, float z) {
    TERN_LAB::PoseInfo p;
    p.position[0] = x;
    p.position[1] = y;
    p.position[2] = z;
    p.orientation.kind = 2;
    p.orientation.scalar = 0;
    for (int i = 0; i < 3; ++i) p.orientation.vector[i] = 0;
    p.scale = 1;
    return p;
}

}  // namespace

TEST_F(RemoteServantsTest, CreatePosableAddsObjectAndServesItsPose) {
    TERN_LAB::Vec3d geo = {500000.0, 4000000.0, -20.0};
    TERN_LAB::PosableState_var pose;
    Remote([&] { pose = sceneRef->CreatePosable("SampleObject", geo); });
    ASSERT_FALSE(CORBA::is_nil(pose));
    EXPECT_EQ(scene->ObjectCount(), 1);
    TERN_LAB::Vec3d_var origin;
    Remote([&] { origin = sceneRef->GetOrigin(); });
    EXPECT_DOUBLE_EQ(origin[0], 500000.0);
    EXPECT_DOUBLE_EQ(origin[1], 4000000.0);
    EXPECT_DOUBLE_EQ(origin[2], -20.0);

    TERN_LAB::PoseInfo got;
    Remote([&] {
        pose->setPoseInfo(Pose(5, 6, 7), PoseCurrentPosition);
        got = pose->getPoseInfo(PoseCurrentPosition);
    });
    EXPECT_FLOAT_EQ(got.position[0], 5);
    EXPECT_FLOAT_EQ(got.position[1], 6);
    EXPECT_FLOAT_EQ(got.position[2], 7);
    Object* object = scene->Head()->object;
    const float* local = object->GetPosableState()->GetPosition(PoseCurrentPosition);
    ASSERT_NE(local, nullptr);
    EXPECT_FLOAT_EQ(local[0], 5);

    Remote([&] { pose->offsetPoseInfoBy(Pose(1, 1, 1), PoseCurrentPosition); });
    EXPECT_FLOAT_EQ(local[2], 8);
    bool inChange = false;
    Remote([&] {
        pose->setContinuousChange(true);
        inChange = pose->isInContinuousChange();
        pose->setContinuousChange(false);
    });
    EXPECT_TRUE(inChange);
    EXPECT_FALSE(object->GetPosableState()->isInContinuousChange());
}

TEST_F(RemoteServantsTest, WrongOrUnknownClassGivesNilAndCreatesNothing) {
    TERN_LAB::Vec3d geo = {0, 0, 0};
    TERN_LAB::PosableState_var none;
    TERN_LAB::GutmExtern_var notGutm;
    TERN_LAB::XYZStreamBase_var notStream;
    Remote([&] {
        none = sceneRef->CreatePosable("NoSuchClass", geo);
        notGutm = sceneRef->CreateGutm("SampleObject", geo);
        notStream = sceneRef->CreateXYZStream("Gutm", geo);
    });
    EXPECT_TRUE(CORBA::is_nil(none));
    EXPECT_TRUE(CORBA::is_nil(notGutm));
    EXPECT_TRUE(CORBA::is_nil(notStream));
    // A GeoRef that is not finite would become the scene origin.
    TERN_LAB::Vec3d nowhere = {std::nan(""), 0, HUGE_VAL};
    Remote([&] { none = sceneRef->CreatePosable("SampleObject", nowhere); });
    EXPECT_TRUE(CORBA::is_nil(none));
    EXPECT_EQ(scene->ObjectCount(), 0);
}

TEST_F(RemoteServantsTest, SameStateAnswersSameReference) {
    TERN_LAB::Vec3d geo = {0, 0, 0};
    TERN_LAB::PosableState_var pose;
    Remote([&] { pose = sceneRef->CreatePosable("SampleObject", geo); });
    ASSERT_FALSE(CORBA::is_nil(pose));
    int before = RemoteServants::Instance().Count();
    TERN_LAB::PosableState_var again = PosableStateServant::ReferenceOf(scene->Head()->object->GetPosableState());
    EXPECT_TRUE(pose->_is_equivalent(again));
    EXPECT_EQ(RemoteServants::Instance().Count(), before);
}

// A client holds only what the references carry: the object ids in their
// keys must be fresh in every byte, for the scene and each object made for
// a client, or a byte left constant is one less to guess.
TEST_F(RemoteServantsTest, ObjectIdsDifferInEveryByte) {
    CORBA::ORB_var orb = CORBA::ORB_init(argc0, nullptr);
    CORBA::Object_var rootObject = orb->resolve_initial_references("RootPOA");
    PortableServer::POA_var root = PortableServer::POA::_narrow(rootObject);
    PortableServer::POA_var poa = RandomIdPoa::Of(root);
    std::vector<std::vector<unsigned char>> ids;
    auto take = [&](CORBA::Object_ptr reference) {
        PortableServer::ObjectId_var id = poa->reference_to_id(reference);
        ids.emplace_back(id->get_buffer(), id->get_buffer() + id->length());
    };
    take(sceneRef);
    std::vector<TERN_LAB::PosableState_var> poses(64);
    Remote([&] {
        TERN_LAB::Vec3d geo = {0, 0, 0};
        for (TERN_LAB::PosableState_var& pose : poses) pose = sceneRef->CreatePosable("SampleObject", geo);
    });
    for (TERN_LAB::PosableState_var& pose : poses) {
        ASSERT_FALSE(CORBA::is_nil(pose));
        take(pose);
    }
    ASSERT_EQ(ids.size(), 65u);
    for (const auto& id : ids) ASSERT_EQ(id.size(), RandomIdPoa::IdBytes);
    EXPECT_EQ(std::set<std::vector<unsigned char>>(ids.begin(), ids.end()).size(), ids.size());
    // 65 draws of a random byte all alike: about one chance in 10^156.
    for (unsigned b = 0; b < RandomIdPoa::IdBytes; ++b) {
        std::set<unsigned char> values;
        for (const auto& id : ids) values.insert(id[b]);
        EXPECT_GT(values.size(), 1u) << "byte " << b << " is always " << int(*values.begin());
    }
}

// Deleting the object ends its servant: the client's next call fails with
// the standard exception instead of reaching the freed state.
TEST_F(RemoteServantsTest, DeletedObjectAnswersObjectNotExist) {
    TERN_LAB::Vec3d geo = {0, 0, 0};
    TERN_LAB::PosableState_var pose;
    Remote([&] { pose = sceneRef->CreatePosable("SampleObject", geo); });
    ASSERT_FALSE(CORBA::is_nil(pose));
    scene->Head()->object->MarkForDeletion();
    scene->PurgeMarked(false);
    ASSERT_EQ(scene->ObjectCount(), 0);
    EXPECT_THROW(Remote([&] { pose->getPoseInfo(PoseCurrentPosition); }), CORBA::OBJECT_NOT_EXIST);
}

TEST_F(RemoteServantsTest, GutmFillReplacesGridAndRefusesShortOrBadData) {
    TERN_LAB::Vec3d geo = {1000, 2000, 0};
    TERN_LAB::GutmExtern_var terrain;
    Remote([&] { terrain = sceneRef->CreateGutm("Gutm", geo); });
    ASSERT_FALSE(CORBA::is_nil(terrain));
    TERN_LAB::GutmData data;
    data.maxx = 3;
    data.maxy = 2;
    data.cellsize = 10;
    data.origin[0] = 1000;
    data.origin[1] = 2000;
    data.origin[2] = -5;
    float h[6] = {1, 2, 3, 4, 5, 9};
    data.heights.length(6);
    for (CORBA::ULong i = 0; i < 6; ++i) data.heights[i] = h[i];
    data.rowFirst.length(2);
    data.rowEnd.length(2);
    for (CORBA::ULong r = 0; r < 2; ++r) {
        data.rowFirst[r] = 0;
        data.rowEnd[r] = 3;
    }
    Remote([&] { terrain->CreateGutm(data); });
    Gutm* gutm = dynamic_cast<Gutm*>(scene->Head()->object);
    ASSERT_NE(gutm, nullptr);
    EXPECT_EQ(gutm->Grid().cols, 3);
    EXPECT_EQ(gutm->Grid().rows, 2);
    EXPECT_FLOAT_EQ(gutm->Grid().Height(1, 2), 9);
    EXPECT_FLOAT_EQ(gutm->Grid().maxHeight, 9);
    EXPECT_EQ(gutm->Grid().heights.size(), 6u);

    TERN_LAB::GutmData shortData = data;
    shortData.heights.length(5);  // announces 3 x 2, sends 5
    EXPECT_THROW(Remote([&] { terrain->CreateGutm(shortData); }), CORBA::MARSHAL);
    TERN_LAB::GutmData badRows = data;
    badRows.rowEnd[1] = 4;  // beyond the 3 columns
    EXPECT_THROW(Remote([&] { terrain->CreateGutm(badRows); }), CORBA::BAD_PARAM);
    TERN_LAB::GutmData empty = data;
    empty.maxx = 0;  // nothing to draw: refused, not taken as success
    EXPECT_THROW(Remote([&] { terrain->CreateGutm(empty); }), CORBA::BAD_PARAM);
    TERN_LAB::GutmData flat = data;
    flat.cellsize = 0;  // a grid nothing can draw
    EXPECT_THROW(Remote([&] { terrain->CreateGutm(flat); }), CORBA::BAD_PARAM);
    TERN_LAB::GutmData lost = data;
    lost.origin[1] = std::nanf("");
    EXPECT_THROW(Remote([&] { terrain->CreateGutm(lost); }), CORBA::BAD_PARAM);
    EXPECT_FLOAT_EQ(gutm->Grid().Height(1, 2), 9);  // the good grid stays
}

// Creates a sounding and a swath stream remotely and feeds them; answers
// 0 when every step had the effect it should, else the failing step.
int RemoteServantsTest::StreamBatches() {
    TERN_LAB::Vec3d geo = {0, 0, 0};
    TERN_LAB::XYZStreamBase_var points;
    TERN_LAB::SwathStreamBase_var swaths;
    Remote([&] {
        points = sceneRef->CreateXYZStream("XYZStream", geo);
        swaths = sceneRef->CreateSwathStream("SwathStream", geo);
    });
    if (CORBA::is_nil(points) || CORBA::is_nil(swaths)) return 1;
    XYZStream* xyz = nullptr;
    SwathStream* sws = nullptr;
    for (Scene3D::Node* n = scene->Head(); n; n = n->next) {
        if (!xyz) xyz = dynamic_cast<XYZStream*>(n->object);
        if (!sws) sws = dynamic_cast<SwathStream*>(n->object);
    }
    if (!xyz || !sws) return 2;

    TERN_LAB::Vec3fSeq batch;
    batch.length(3);
    for (CORBA::ULong i = 0; i < 3; ++i) {
        batch[i][0] = float(i);
        batch[i][1] = float(2 * i);
        batch[i][2] = -10.0f;
    }
    Remote([&] {
        points->Initialize(1.0f, "s");
        points->SendPoints(batch);
    });
    if (xyz->Count() != 3) return 3;

    TERN_LAB::SwathData swath;
    swath.soundings = batch;
    swath.count = 3;
    swath.easting = 10;
    swath.northing = 20;
    swath.roll = swath.pitch = swath.heading = swath.heave = 0;
    Remote([&] {
        swaths->Initialize(1.0f, "s");
        swaths->SendSwath(swath);
    });
    if (sws->SwathCount() != 1) return 4;
    swath.count = 5;  // more than were sent: reported, not buffered
    Remote([&] { swaths->SendSwath(swath); });
    if (sws->SwathCount() != 1) return 5;
    return 0;
}

// The streams share process-wide state (their quadtrees, the first swath
// stream), so this runs in a process of its own and leaves the other tests'
// streams untouched.
TEST_F(RemoteServantsTest, StreamsTakeRemoteBatches) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(StreamBatches()), ::testing::ExitedWithCode(0), "");
}
