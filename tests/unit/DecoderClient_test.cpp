// The viewer's side of the decoder process: pictures come back as the reader
// in this process gives them, in the decoder's shared memory; a decoder that
// crashes, lies about its payload or answers nonsense is refused with words,
// and a file that stopped it is not tried again until it changes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "core/Messages.h"
#include "helpers/DecoderClient.h"
#include "textures/RasterFiles.h"
#include "textures/gdal/GdalDrivers.h"
#include "textures/gdal/GdalRaster.h"
#include "textures/gdal/GdalReads.h"
#include "textures/Zb_Raster.h"

namespace {

struct Picture {
    int status = -1;
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    bool mapped = false;
    std::string err;
};

Picture Read(const std::string& path) {
    Zb_Raster raster;
    Picture p;
    testing::internal::CaptureStderr();
    p.status = raster.LoadFromFile(path.c_str(), 0);
    p.err = testing::internal::GetCapturedStderr();
    p.width = raster.GetWidth();
    p.height = raster.GetHeight();
    if (raster.GetData()) p.bytes.assign(raster.GetData(), raster.GetData() + size_t(p.width) * p.height * 4);
    p.mapped = raster.TakeData().IsMapping();
    return p;
}

// A decoder of the test's making: a shell script that reads its request and
// then runs body (with $COUNT a file it may count its runs in).
std::string FakeDecoder(const ScratchDir& dir, const std::string& name, const std::string& body) {
    const std::string path = dir.PathOf(name);
    WriteFile(path, "#!/bin/sh\ncat >/dev/null\nCOUNT=" + dir.PathOf(name + ".runs") + "\necho run >>$COUNT\n" + body +
                        "\n");
    chmod(path.c_str(), 0755);
    return path;
}

int Runs(const ScratchDir& dir, const std::string& name) {
    const std::string text = ReadFile(dir.PathOf(name + ".runs"));
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

std::string Field(const std::string& name, const std::string& value) {
    return name + " " + std::to_string(value.size()) + "\n" + value + "\n";
}

struct DecoderInUse {
    explicit DecoderInUse(const std::string& path, HelperLimits limits = HelperLimits()) {
        DecoderClient::Instance().Use(path, limits);
    }
    ~DecoderInUse() { DecoderClient::Instance().Stop(); }
};

}  // namespace

TEST(DecoderClient, PicturesComeBackAsTheReaderHereGivesThemInSharedMemory) {
    ScratchDir dir;
    const std::string jpeg = dir.PathOf("rose.jpg"), tiff = dir.PathOf("rose.tif"), pgm = dir.PathOf("rose.pgm");
    const std::string make = "convert rose: -resize 301x173! " + jpeg + " && convert rose: " + tiff +
                             " && convert rose: -colorspace gray " + pgm;
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    for (const std::string& file : {jpeg, tiff, pgm, DataFile("gdal/chart_utm.tif")}) {
        const Picture here = Read(file);
        Picture there;
        {
            DecoderInUse decoder(KV_DECODE);
            there = Read(file);
        }
        ASSERT_EQ(here.status, 0) << file << here.err;
        EXPECT_EQ(there.status, 0) << file << there.err;
        EXPECT_EQ(there.width, here.width) << file;
        EXPECT_EQ(there.height, here.height) << file;
        EXPECT_TRUE(there.bytes == here.bytes) << file;
        // The reader's own formats stay in this process.
        EXPECT_EQ(there.mapped, file != pgm) << file;
        EXPECT_FALSE(here.mapped);
    }
    // A refusal by the reader keeps its own words.
    const std::string cut = WriteFile(dir.PathOf("cut.jpg"), std::string("\xFF\xD8\xFF\xE0", 4) + std::string(300, 'x'));
    DecoderInUse decoder(KV_DECODE);
    const Picture refused = Read(cut);
    EXPECT_EQ(refused.status, -1);
    EXPECT_NE(refused.err.find("Zb_Raster"), std::string::npos) << refused.err;
}

// What a reader reports to the message log inside the decoder reaches the
// viewer's log as it would have from a reader here: the same refusals and
// warnings, of the same files, in the same words (the window shows these,
// not the decoder's error stream).
TEST(DecoderClient, TheReadersReportsReachTheLogAsTheyWouldHere) {
    ScratchDir dir;
    const std::string cut = WriteFile(dir.PathOf("cut.jpg"), std::string("\xFF\xD8\xFF\xE0", 4) + std::string(300, 'x'));
    auto reported = [&](bool throughDecoder) {
        std::unique_ptr<DecoderInUse> decoder(throughDecoder ? new DecoderInUse(KV_DECODE) : nullptr);
        Messages::Scope scope(cut);
        EXPECT_EQ(Read(cut).status, -1) << throughDecoder;
        std::vector<std::string> lines;
        for (const Messages::Message& m : scope.Take())
            lines.push_back(std::string(m.kind == Messages::Kind::Warning ? "warning " : "refusal ") + Messages::Line(m));
        return lines;
    };
    const std::vector<std::string> here = reported(false);
    ASSERT_FALSE(here.empty());
    EXPECT_NE(here.front().find("Zb_Raster"), std::string::npos) << here.front();
    EXPECT_EQ(reported(true), here);
}

TEST(DecoderClient, ADecoderThatCrashesLiesOrBabblesIsRefusedInWords) {
    ScratchDir dir;
    const std::string picture = dir.PathOf("p.jpg");
    ASSERT_EQ(std::system(("convert rose: " + picture).c_str()), 0);
    const std::string header = "kv-decode 1\n";
    const std::string honest = header + Field("ok", "1") + Field("payload", "picture") + Field("width", "2") +
                               Field("height", "2") + Field("bytes", "16");
    WriteFile(dir.PathOf("honest.reply"), honest);
    WriteFile(dir.PathOf("babble.reply"), header + Field("ok", "1") + Field("payload", "picture") + Field("width", "2"));
    struct Case {
        std::string name, body, words;
    } cases[] = {
        {"crash", "kill -SEGV $$", "the decoder stopped on this file (SIGSEGV)"},
        {"memory", "exit 70", "needed more than 2 GB"},
        {"babble", "cat " + dir.PathOf("babble.reply"),
         "the decoder's reply is malformed (field height is missing)"},
        {"short", "truncate -s 8 /proc/self/fd/3; cat " + dir.PathOf("honest.reply"),
         "the decoder's shared memory does not hold what its reply says"},
        {"long", "truncate -s 4096 /proc/self/fd/3; cat " + dir.PathOf("honest.reply"),
         "the decoder's shared memory does not hold what its reply says"},
        {"wrongcode", "truncate -s 16 /proc/self/fd/3; cat " + dir.PathOf("honest.reply") + "; exit 1",
         "the decoder's reply does not answer its request"},
        {"honest", "printf 'abcdefghijklmnop' > /proc/self/fd/3; cat " + dir.PathOf("honest.reply"), ""},
    };
    for (const Case& c : cases) {
        DecoderInUse decoder(FakeDecoder(dir, c.name, c.body));
        const Picture p = Read(picture);
        if (c.words.empty()) {
            EXPECT_EQ(p.status, 0) << c.name << p.err;
            EXPECT_EQ(std::string(p.bytes.begin(), p.bytes.end()), "abcdefghijklmnop");
            EXPECT_TRUE(p.mapped);
            continue;
        }
        EXPECT_EQ(p.status, -1) << c.name;
        EXPECT_EQ(p.err, picture + ": " + c.words + "\n") << c.name;
    }
}

TEST(DecoderClient, AFileThatStoppedTheDecoderIsNotTriedAgainUntilItChanges) {
    ScratchDir dir;
    const std::string grid = WriteFile(dir.PathOf("g.nc"), "not really a grid");
    DecoderInUse decoder(FakeDecoder(dir, "crash", "kill -SEGV $$"));
    RasterSource source;
    source.path = grid;
    RasterSurvey survey;
    std::string failure;
    EXPECT_FALSE(RasterFiles::Survey(source, survey, &failure));
    EXPECT_EQ(failure, "the decoder stopped on this file (SIGSEGV)");
    // It stays the grid reader's to refuse, with the decoder's words; no
    // other reader takes it for terrain or a picture of wide samples.
    EXPECT_TRUE(RasterFiles::HoldsGrid(grid));
    EXPECT_FALSE(RasterFiles::HoldsTerrain(grid));
    EXPECT_FALSE(RasterFiles::HoldsWideSamples(grid));
    std::string reason;
    GridCells cells;
    EXPECT_FALSE(RasterFiles::ReadGrid(source, RasterFrame(), 1, 1000, cells, &reason));
    EXPECT_EQ(reason, "the decoder stopped on this file (SIGSEGV)");
    EXPECT_EQ(Runs(dir, "crash"), 1) << "one decoder for the file tests, the survey and the read";
    WriteFile(grid, "changed, and longer than before");
    EXPECT_FALSE(RasterFiles::Survey(source, survey, &failure));
    EXPECT_EQ(Runs(dir, "crash"), 2);
}

TEST(DecoderClient, WhichDriverClaimsAFileIsTheDecodersAnswer) {
    ScratchDir dir;
    const std::string file = WriteFile(dir.PathOf("cut.nc"), std::string("CDF\x01", 4));
    const std::string header = "kv-decode 1\n";
    WriteFile(dir.PathOf("describe.reply"),
              header + Field("ok", "1") + Field("holdsgrid", "0") + Field("holdswide", "0") +
                  Field("holdsterrain", "0") + Field("claimedby", "Format Of The Fake") +
                  Field("survey.opened", "0") + Field("survey.reason", "not recognized as a supported file format") +
                  Field("payload", "none"));
    {
        DecoderInUse decoder(FakeDecoder(dir, "fake", "cat " + dir.PathOf("describe.reply")));
        EXPECT_EQ(RasterFiles::DriverClaiming(file), "Format Of The Fake");
        EXPECT_EQ(Runs(dir, "fake"), 1);
    }
    // The real decoder's answer is GDAL's.
    DecoderInUse decoder(KV_DECODE);
    EXPECT_EQ(RasterFiles::DriverClaiming(file), GdalDrivers::DriverClaiming(file));
    EXPECT_EQ(RasterFiles::DriverClaiming(file), "Network Common Data Format");
}

TEST(DecoderClient, APictureSurveyIsAskedOnceOfTheFileAsItIs) {
    ScratchDir dir;
    const std::string file = WriteFile(dir.PathOf("p.tif"), "II*");
    WriteFile(dir.PathOf("survey.reply"), "kv-decode 1\n" + Field("ok", "1") + Field("survey.opened", "0") +
                                              Field("survey.reason", "no georeference") + Field("payload", "none"));
    DecoderInUse decoder(FakeDecoder(dir, "surveyor", "cat " + dir.PathOf("survey.reply")));
    RasterSource source;
    source.path = file;
    source.internalGeoreference = true;
    const double placement[6] = {500000, 10, 0, 6000000, 0, -10};
    struct Ask {
        const double* placement;
        const char* reference;
        int runs;  // decoders run so far
    } asks[] = {
        {nullptr, "", 1}, {nullptr, "", 1},                 // the same question, answered from memory
        {placement, "EPSG:32633", 2}, {placement, "EPSG:32633", 2},  // another placement is another question
        {nullptr, "", 2},
    };
    for (const Ask& a : asks) {
        RasterSurvey survey;
        std::string reason;
        EXPECT_FALSE(RasterFiles::SurveyPicture(source, a.placement, a.reference, survey, &reason));
        EXPECT_EQ(reason, "no georeference");
        EXPECT_EQ(Runs(dir, "surveyor"), a.runs);
    }
    // A file that changed is asked again.
    WriteFile(file, "II* and more");
    RasterSurvey survey;
    EXPECT_FALSE(RasterFiles::SurveyPicture(source, nullptr, "", survey));
    EXPECT_EQ(Runs(dir, "surveyor"), 3);
}

// Whether the process whose pid the file holds still runs (or is a zombie
// nobody reaped).
bool Alive(const std::string& pidFile) {
    const int pid = std::atoi(ReadFile(pidFile).c_str());
    return pid > 0 && kill(pid, 0) == 0;
}

// An answer without samples is whole once the decoder has closed its output,
// and is taken then, without waiting for the process to end (which takes
// milliseconds of the system's clean-up); the process is still ended and
// reaped.  One cut short is not: the decoder's end says what happened.
TEST(DecoderClient, AnAnswerWithoutSamplesIsTakenWhenTheDecoderHasSaidAll) {
    ScratchDir dir;
    const std::string grid = dir.PathOf("g.tif");
    ASSERT_EQ(std::system(("gdal_create -q -of GTiff -outsize 4 3 -ot Float32 -burn 5 -a_srs EPSG:32633 "
                           "-a_ullr 400000 4600000 400040 4599970 " + grid).c_str()),
              0);
    // The real decoder's reply, said, and then the output closed while the
    // process lingers (or, cut short, dies).  Each decoder started ahead
    // keeps its reply apart, and only the one asked notes its process: the
    // others may start, or end, while it works.
    const std::string reply = dir.PathOf("reply.$$"), pid = dir.PathOf("pid");
    auto lingering = [&](const std::string& name, const std::string& say, const std::string& then) {
        const std::string path = dir.PathOf(name);
        WriteFile(path, "#!/bin/sh\n" + std::string(KV_DECODE) + " >" + reply + "\n[ -s " + reply +
                            " ] || exit 0\necho $$ >" + pid + "\n" + say + " " + reply + "\nexec >&- 2>&-\n" + then +
                            "\n");
        chmod(path.c_str(), 0755);
        return path;
    };
    {
        DecoderInUse decoder(lingering("lingers", "cat", "exec sleep 20"));
        DecodeReply answer;
        std::string words;
        ASSERT_TRUE(DecoderClient::Instance().Describe(grid, answer, words)) << words;
        EXPECT_TRUE(answer.holdsGrid);
        EXPECT_TRUE(answer.holdsTerrain);
        ASSERT_TRUE(answer.survey.opened);
        EXPECT_EQ(answer.survey.survey.width, 4);
        EXPECT_EQ(answer.survey.survey.height, 3);
        EXPECT_TRUE(Alive(pid));
    }
    EXPECT_FALSE(Alive(pid));
    DecoderInUse decoder(lingering("cut", "head -c 40", "kill -SEGV $$"));
    DecodeReply answer;
    std::string words;
    EXPECT_FALSE(DecoderClient::Instance().Describe(grid, answer, words));
    EXPECT_EQ(words, "the decoder stopped on this file (SIGSEGV)");
}

// Samples are mapped only once the decoder has ended: what it writes into
// its shared memory after its reply, its output closed, is what the viewer
// gets, and nothing changes it under the viewer's mapping.
TEST(DecoderClient, SamplesAreTakenOnlyFromADecoderThatEnded) {
    ScratchDir dir;
    const std::string picture = dir.PathOf("p.jpg");
    ASSERT_EQ(std::system(("convert rose: " + picture).c_str()), 0);
    WriteFile(dir.PathOf("honest.reply"), "kv-decode 1\n" + Field("ok", "1") + Field("payload", "picture") +
                                              Field("width", "2") + Field("height", "2") + Field("bytes", "16"));
    DecoderInUse decoder(FakeDecoder(dir, "late", "printf 'abcdefghijklmnop' > /proc/self/fd/3; cat " +
                                                      dir.PathOf("honest.reply") +
                                                      "; exec >&- 2>&-; sleep 0.3; printf 'ABCDEFGHIJKLMNOP' > "
                                                      "/proc/self/fd/3"));
    const Picture p = Read(picture);
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(std::string(p.bytes.begin(), p.bytes.end()), "ABCDEFGHIJKLMNOP");
}

TEST(DecoderClient, TheLimitsChosenAreTheDecodersAndItsWordsSayThem) {
    ScratchDir dir;
    HelperLimits limits;
    limits.memoryBytes = uint64_t(256) << 20;
    limits.wallSeconds = 1.0;
    const std::string file = WriteFile(dir.PathOf("a.tif"), "II*");
    {
        DecoderInUse decoder(FakeDecoder(dir, "sleeper", "sleep 20"), limits);
        RasterSource source;
        source.path = file;
        RasterSurvey survey;
        std::string failure;
        EXPECT_FALSE(RasterFiles::Survey(source, survey, &failure));
        EXPECT_EQ(failure, "took longer than 1 s");
    }
    // The real decoder, in 256 MB, on a grid whose cells need more.  The
    // time allowed is not what this case tests: a loaded machine, or the
    // sanitizer's report of the refused allocation, takes more than 1 s.
    limits.wallSeconds = 60.0;
    const std::string big = dir.PathOf("big.tif");
    ASSERT_EQ(std::system(("gdal_create -q -of GTiff -outsize 9000 9000 -ot Float32 -burn 5 -a_srs EPSG:32633 "
                           "-co COMPRESS=DEFLATE -a_ullr 400000 4600000 490000 4510000 " + big).c_str()),
              0);
    DecoderInUse decoder(KV_DECODE, limits);
    RasterSource source;
    source.path = big;
    GridCells cells;
    std::string reason;
    EXPECT_FALSE(RasterFiles::ReadGrid(source, RasterFrame(), 1, int64_t(1) << 30, cells, &reason));
    EXPECT_EQ(reason, "needed more than 256 MB");
}

// The raster image reader holds a picture's file whole beside its pixels:
// a large RGBA TIFF (file and pixels alike 144 MiB) is read through a
// decoder whose memory limit holds its pixels but not both, and a limit
// too small for either says what the decoder was allowed, the file's size
// included.  Not in the sanitizer build, which bounds a decoder's resident
// memory instead (a skipped test there counts as a fault).
#if !defined(__SANITIZE_ADDRESS__)
TEST(DecoderClient, APicturesFileIsAllowedBesideTheMemoryLimit) {
    ScratchDir dir;
    const std::string big = dir.PathOf("rgba.tif");
    ASSERT_EQ(std::system(("gdal_create -q -of GTiff -outsize 6144 6144 -bands 4 -ot Byte -burn 220 -burn 160 "
                           "-burn 90 -burn 255 -co ALPHA=YES " + big).c_str()),
              0);
    HelperLimits limits;
    limits.memoryBytes = uint64_t(400) << 20;
    {
        DecoderInUse decoder(KV_DECODE, limits);
        const Picture p = Read(big);
        ASSERT_EQ(p.status, 0) << p.err;
        ASSERT_EQ(p.width, 6144);
        ASSERT_EQ(p.height, 6144);
        EXPECT_EQ(std::vector<uint8_t>(p.bytes.begin(), p.bytes.begin() + 4), (std::vector<uint8_t>{220, 160, 90, 255}));
        EXPECT_EQ(std::vector<uint8_t>(p.bytes.end() - 4, p.bytes.end()), (std::vector<uint8_t>{220, 160, 90, 255}));
    }
    limits.memoryBytes = uint64_t(256) << 20;
    DecoderInUse decoder(KV_DECODE, limits);
    const Picture p = Read(big);
    EXPECT_NE(p.status, 0);
    EXPECT_NE(p.err.find("needed more than 400 MB"), std::string::npos) << p.err;
}
#endif

// Decoders wait ready in the working folder of their start; a relative name
// given after the viewer's folder changed (a script's "cd") still finds the
// file the viewer means.
TEST(DecoderClient, ARelativeNameIsTheViewersAfterItsFolderChanged) {
    ScratchDir dir;
    const std::string tiff = dir.PathOf("rose.tif");
    const std::string make = "convert rose: " + tiff;
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const Picture here = Read(tiff);
    ASSERT_EQ(here.status, 0) << here.err;
    char* before = getcwd(nullptr, 0);
    ASSERT_NE(before, nullptr);
    Picture there;
    {
        DecoderInUse decoder(KV_DECODE);
        ASSERT_EQ(chdir(dir.PathOf("").c_str()), 0);
        there = Read("rose.tif");
        EXPECT_EQ(chdir(before), 0);
    }
    std::free(before);
    EXPECT_EQ(there.status, 0) << there.err;
    EXPECT_TRUE(there.mapped);
    EXPECT_TRUE(there.bytes == here.bytes);
}

// So does a relative name inside a GDAL subdataset name, the file quoted or
// between colons.
TEST(DecoderClient, ARelativeFileInsideASubdatasetNameIsTheViewersToo) {
    ScratchDir dir;
    const std::string make = "cd " + dir.PathOf("") +
                             " && gdal_create -q -of GTiff -outsize 5 4 -ot Float32 -burn 7 -a_srs EPSG:32633 "
                             "-a_ullr 400000 4600000 400050 4599960 g.tif && gdal_translate -q -of netCDF g.tif g.nc"
                             " && convert rose: rose: -resize 30x20! pages.tif && mkdir sub && cp g.nc sub/";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    char* before = getcwd(nullptr, 0);
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(chdir(dir.PathOf("").c_str()), 0);
    struct Case {
        const char* name;
        int width, height;
    } cases[] = {
        {"NETCDF:\"g.nc\":Band1", 5, 4},
        {"NETCDF:\"sub/g.nc\":Band1", 5, 4},
        {"NETCDF:sub/g.nc:Band1", 5, 4},
        {"GTIFF_DIR:2:pages.tif", 30, 20},
    };
    for (const Case& c : cases) {
        RasterSource source;
        source.path = c.name;
        RasterSurvey here;
        std::string reason;
        ASSERT_TRUE(RasterFiles::Survey(source, here, &reason)) << c.name << ": " << reason;
        ASSERT_EQ(chdir(before), 0);
        RasterSurvey there;
        {
            DecoderInUse decoder(KV_DECODE);
            ASSERT_EQ(chdir(dir.PathOf("").c_str()), 0);
            EXPECT_TRUE(RasterFiles::Survey(source, there, &reason)) << c.name << ": " << reason;
        }
        EXPECT_EQ(there.width, c.width) << c.name;
        EXPECT_EQ(there.height, c.height) << c.name;
        EXPECT_EQ(there.width, here.width) << c.name;
    }
    EXPECT_EQ(chdir(before), 0);
    std::free(before);
}

// Using a decoder starts none: the decoders that wait ahead of requests
// start when the shell says the window is up (or a request comes), two of
// them.
TEST(DecoderClient, DecodersWaitAheadOnlyOnceAskedFor) {
    DecoderInUse decoder(KV_DECODE);
    EXPECT_EQ(DecoderClient::Instance().WaitingAhead(), 0u);
    DecoderClient::Instance().StartAhead();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (DecoderClient::Instance().WaitingAhead() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(DecoderClient::Instance().WaitingAhead(), 2u);
}
