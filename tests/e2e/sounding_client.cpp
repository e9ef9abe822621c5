// sounding_client: a remote client of the viewer's sounding interfaces, for
// the program tests.  It reads the scene's reference, creates a sounding
// stream or a swath stream at a GeoRef and sends it soundings.
//
//   sounding_client SCENE_IOR_FILE points N    one batch of N soundings on a
//                                               2 m grid (handler "sa")
//   sounding_client SCENE_IOR_FILE swaths N    N swaths of 11 soundings
//                                               (handler "s")
//
// Exit status: 0 sent, 1 a CORBA failure, 64 usage.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "TERN_LAB.hh"

namespace {

std::string ReadReference(const char* path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[2], "points") && std::strcmp(argv[2], "swaths"))) {
        std::fprintf(stderr, "usage: sounding_client SCENE_IOR_FILE points|swaths N\n");
        return 64;
    }
    const int n = std::atoi(argv[3]);
    int orbArgc = 1;
    char* orbArgv[] = {argv[0], nullptr};
    try {
        CORBA::ORB_var orb = CORBA::ORB_init(orbArgc, orbArgv);
        CORBA::Object_var object = orb->string_to_object(ReadReference(argv[1]).c_str());
        TERN_LAB::Scene3DBase_var scene = TERN_LAB::Scene3DBase::_narrow(object);
        if (CORBA::is_nil(scene)) {
            std::fprintf(stderr, "sounding_client: %s holds no scene reference\n", argv[1]);
            return 1;
        }
        if (!std::strcmp(argv[2], "points")) SendPoints(scene, n);
        else SendSwaths(scene, n);
        orb->destroy();
    } catch (const CORBA::Exception& e) {
        std::fprintf(stderr, "sounding_client: CORBA %s\n", e._name());
        return 1;
    }
    std::printf("sent %d %s\n", n, argv[2]);
    return 0;
}
