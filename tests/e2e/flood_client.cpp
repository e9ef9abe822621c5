// flood_client: a remote client that asks the viewer's scene for more than
// it should have, for the program tests of the remote bounds.
//
//   flood_client SCENE_IOR_FILE create OP CLASS N
//       N calls of the scene's Create operation OP (posable, gutm,
//       xyzstream or swathstream) for CLASS; prints how the calls were
//       answered, one line per kind of answer in the order first seen:
//       "reference K", "nil K" or the system exception's name and K
//   flood_client SCENE_IOR_FILE longname BYTES 0
//       a class name and a stream handler name of BYTES bytes each; one
//       line per answer
//   flood_client SCENE_IOR_FILE hammer THREADS STOP_FILE
//       THREADS threads, each on its own connection, call GetOrigin as fast
//       as they can until STOP_FILE exists; prints "calls N" and the
//       exceptions seen
//   flood_client SCENE_IOR_FILE swathflood SOUNDINGS STOP_FILE
//       swaths of SOUNDINGS soundings into one swath stream as fast as the
//       viewer takes them until STOP_FILE exists; prints "swaths N"
//
// Exit status: 0 ran, 1 a CORBA failure outside the calls counted, 64 usage.
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SceneClient.h"

namespace {

bool Exists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

// Answers counted by kind, in the order each kind was first seen.
class Tally {
public:
    void Add(const std::string& kind)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto& entry : entries)
            if (entry.first == kind) {
                ++entry.second;
                return;
            }
        entries.emplace_back(kind, 1);
    }
    void Print() const
    {
        for (const auto& entry : entries) std::printf("%s %ld\n", entry.first.c_str(), entry.second);
    }

private:
    std::mutex lock;
    std::vector<std::pair<std::string, long>> entries;
};

// Runs call; tallies "reference" or "nil" for the object it answered, or
// the system exception it raised.
template <class Call>
void Count(Tally& tally, Call call)
{
    try {
        tally.Add(CORBA::is_nil(call()) ? "nil" : "reference");
    } catch (const CORBA::SystemException& e) {
        tally.Add(e._name());
    }
}

int Create(TERN_LAB::Scene3DBase_ptr scene, const std::string& op, const char* className, int n)
{
    const TERN_LAB::Vec3d at = {600000.0, 4300000.0, 0.0};
    Tally tally;
    for (int i = 0; i < n; ++i) {
        if (op == "posable")
            Count(tally, [&] { return TERN_LAB::PosableState_var(scene->CreatePosable(className, at)); });
        else if (op == "gutm")
            Count(tally, [&] { return TERN_LAB::GutmExtern_var(scene->CreateGutm(className, at)); });
        else if (op == "xyzstream")
            Count(tally, [&] { return TERN_LAB::XYZStreamBase_var(scene->CreateXYZStream(className, at)); });
        else if (op == "swathstream")
            Count(tally, [&] { return TERN_LAB::SwathStreamBase_var(scene->CreateSwathStream(className, at)); });
        else
            return 64;
    }
    tally.Print();
    return 0;
}

void LongNames(TERN_LAB::Scene3DBase_ptr scene, int bytes)
{
    const TERN_LAB::Vec3d at = {600000.0, 4300000.0, 0.0};
    const std::string name(size_t(bytes > 0 ? bytes : 0), 'A');
    Expect("class name", [&] { TERN_LAB::PosableState_var p = scene->CreatePosable(name.c_str(), at); });
    TERN_LAB::XYZStreamBase_var stream = scene->CreateXYZStream("XYZStream", at);
    if (CORBA::is_nil(stream)) throw CORBA::OBJECT_NOT_EXIST();
    Expect("handler name", [&] { stream->Initialize(2.0f, name.c_str()); });
    Expect("short handler name", [&] { stream->Initialize(2.0f, "sa"); });
}

void Hammer(TERN_LAB::Scene3DBase_ptr scene, int threads, const char* stop)
{
    std::atomic<long> calls{0};
    Tally failures;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            while (!Exists(stop)) {
                for (int i = 0; i < 20; ++i) {
                    try {
                        TERN_LAB::Vec3d_var origin = scene->GetOrigin();
                        ++calls;
                    } catch (const CORBA::SystemException& e) {
                        failures.Add(e._name());
                    }
                }
            }
        });
    for (std::thread& w : workers) w.join();
    std::printf("calls %ld\n", calls.load());
    failures.Print();
}

void SwathFlood(TERN_LAB::Scene3DBase_ptr scene, int soundings, const char* stop)
{
    const TERN_LAB::Vec3d at = {600000.0, 4300000.0, 0.0};
    TERN_LAB::SwathStreamBase_var stream = scene->CreateSwathStream("SwathStream", at);
    if (CORBA::is_nil(stream)) throw CORBA::OBJECT_NOT_EXIST();
    stream->Initialize(2.0f, "s");
    TERN_LAB::SwathData swath;
    swath.soundings.length(CORBA::ULong(soundings));
    swath.count = CORBA::Short(soundings);
    swath.roll = swath.pitch = swath.heave = swath.northing = 0.0f;
    swath.heading = 90.0f;
    long sent = 0;
    while (!Exists(stop)) {
        for (CORBA::ULong b = 0; b < CORBA::ULong(soundings); ++b) {
            swath.soundings[b][0] = float(sent % 500);
            swath.soundings[b][1] = -0.5f * soundings + 0.5f * b;
            swath.soundings[b][2] = -30.0f;
        }
        swath.easting = float(sent % 500);
        stream->SendSwath(swath);
        ++sent;
    }
    std::printf("swaths %ld\n", sent);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 5 ? argv[2] : "";
    if (!(mode == "create" && argc == 6) && !((mode == "longname" || mode == "hammer" || mode == "swathflood") &&
                                                argc == 5)) {
        std::fprintf(stderr, "usage: flood_client SCENE_IOR_FILE create OP CLASS N | longname BYTES 0 | "
                             "hammer THREADS STOP_FILE | swathflood SOUNDINGS STOP_FILE\n");
        return 64;
    }
    int rc = 0;
    try {
        CORBA::ORB_var orb;
        TERN_LAB::Scene3DBase_var scene = ConnectToScene(argv[0], argv[1], orb);
        if (CORBA::is_nil(scene)) {
            std::fprintf(stderr, "flood_client: %s holds no scene reference\n", argv[1]);
            return 1;
        }
        if (mode == "create") rc = Create(scene, argv[3], argv[4], std::atoi(argv[5]));
        else if (mode == "longname") LongNames(scene, std::atoi(argv[3]));
        else if (mode == "hammer") Hammer(scene, std::atoi(argv[3]), argv[4]);
        else SwathFlood(scene, std::atoi(argv[3]), argv[4]);
        orb->destroy();
    } catch (const CORBA::SystemException& e) {
        const char* minor = e.NP_minorString();
        std::fprintf(stderr, "flood_client: CORBA %s %s\n", e._name(), minor ? minor : "");
        return 1;
    }
    return rc;
}
