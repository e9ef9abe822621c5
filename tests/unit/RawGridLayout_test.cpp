// A grid whose samples lie raw in its GeoTIFF is read by the viewer itself
// from the layout the decoder describes: the same floats, bit for bit, as
// the decoder's own read into shared memory and as GDAL's own decode
// (gdal_translate to ENVI), whatever the sample type, byte order, strips
// or tiles; a compressed file keeps the shared memory; a layout that lies
// (past the file's end, blocks missing, twice or overlapping, a file
// changed since, counts beyond bounds) is refused in words.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "textures/DecoderClient.h"
#include "textures/RasterFiles.h"
#include "textures/RawGridLayout.h"

namespace {

const int Width = 37, Height = 23;

struct DecoderInUse {
    DecoderInUse(const std::string& path = KV_DECODE) { DecoderClient::Instance().Use(path, HelperLimits()); }
    ~DecoderInUse() { DecoderClient::Instance().Stop(); }
};

// A grid of doubles of the test's own making, as ENVI raw with a header,
// placed in UTM: negative and fractional values, some beyond a float's
// range each way, and a NaN.
std::string MakeSource(const ScratchDir& dir) {
    std::vector<double> values(size_t(Width) * Height);
    for (size_t i = 0; i < values.size(); ++i) values[i] = (double(i % 97) - 48.0) * 37.25 + double(i) * 0.001;
    values[5] = 1e300;
    values[6] = -1e300;
    values[7] = std::numeric_limits<double>::quiet_NaN();
    values[8] = -9999;
    values[9] = 3.40282356e38;  // less than half a step past a float's largest: still an infinity
    values[10] = -3.4028234663852886e38;  // the largest float
    const std::string raw = dir.PathOf("source.raw");
    WriteFile(raw, std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double)));
    WriteFile(dir.PathOf("source.hdr"), "ENVI\nsamples = " + std::to_string(Width) + "\nlines = " +
                                            std::to_string(Height) +
                                            "\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\n"
                                            "data type = 5\ninterleave = bsq\nbyte order = 0\n");
    return raw;
}

// gdal_translate's GeoTIFF of the source with the options given.
std::string Translate(const ScratchDir& dir, const std::string& source, const std::string& name,
                      const std::string& options) {
    const std::string out = dir.PathOf(name + ".tif");
    const std::string command = "gdal_translate -q -a_srs EPSG:32633 -a_ullr 500000 6000230 500370 6000000 " +
                                options + " " + source + " " + out;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return out;
}

// GDAL's own decode of the file's band as floats (to ENVI, this machine's
// byte order).
std::vector<float> GdalDecode(const ScratchDir& dir, const std::string& file) {
    const std::string out = dir.PathOf("decoded.raw");
    const std::string command = "gdal_translate -q -of ENVI -ot Float32 " + file + " " + out;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string bytes = ReadFile(out);
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

std::vector<float> Floats(const float* data, size_t count) { return std::vector<float>(data, data + count); }

// Whether two runs of floats are the same bits.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

DecodeRequest GridRequest(const std::string& path, bool layout) {
    DecodeRequest request;
    request.op = DecodeRequest::Op::Grid;
    request.path = path;
    request.maxCells = 1 << 20;
    request.acceptLayout = layout;
    return request;
}

// The decoder's honest layout of a file.
DecodeReply LayoutOf(const std::string& path) {
    DecodeReply reply;
    OwnedBytes none;
    std::string words;
    EXPECT_TRUE(DecoderClient::Instance().Run(GridRequest(path, true), reply, none, words)) << words;
    EXPECT_EQ(int(reply.payload), int(DecodeReply::Payload::Layout)) << path;
    return reply;
}

}  // namespace

TEST(RawGridLayout, RawGridsReadHereAreTheDecodersAndGdalsOwnValuesBitForBit) {
    ScratchDir dir;
    const std::string source = MakeSource(dir);
    struct Case {
        std::string name, options, sample;
        bool bigEndian;
    } cases[] = {
        {"f32strips", "-ot Float32 -co BLOCKYSIZE=5", "float32", false},
        {"f32onestrip", "-ot Float32 -co BLOCKYSIZE=23", "float32", false},
        {"f32tiled", "-ot Float32 -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16", "float32", false},
        {"f32big", "-ot Float32 -co ENDIANNESS=BIG", "float32", true},
        {"f32bigtiff", "-ot Float32 -co BIGTIFF=YES -co BLOCKYSIZE=4", "float32", false},
        {"f64", "-ot Float64", "float64", false},
        {"f64bigtiled", "-ot Float64 -co ENDIANNESS=BIG -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=32",
         "float64", true},
        {"i16nodata", "-ot Int16 -a_nodata -9999", "int16", false},
        {"i16big", "-ot Int16 -co ENDIANNESS=BIG -co BLOCKYSIZE=3", "int16", true},
        {"u16big", "-ot UInt16 -co ENDIANNESS=BIG", "uint16", true},
        {"i32", "-ot Int32 -co BLOCKYSIZE=7", "int32", false},
        {"u32big", "-ot UInt32 -co ENDIANNESS=BIG -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16", "uint32", true},
        {"byte", "-ot Byte", "byte", false},
    };
    DecoderInUse decoder;
    for (const Case& c : cases) {
        const std::string file = Translate(dir, source, c.name, c.options);
        const std::vector<float> gdal = GdalDecode(dir, file);
        ASSERT_EQ(gdal.size(), size_t(Width) * Height) << c.name;
        // The decoder's description, and the cells read here from it.
        const DecodeReply layout = LayoutOf(file);
        EXPECT_EQ(RawGridLayout::SampleName(layout.layout.sample), c.sample) << c.name;
        EXPECT_EQ(layout.layout.bigEndian, c.bigEndian) << c.name;
        // The file's description holds the same layout.
        DecodeReply described;
        std::string reason;
        ASSERT_TRUE(DecoderClient::Instance().Describe(file, described, reason)) << reason;
        ASSERT_EQ(int(described.payload), int(DecodeReply::Payload::Layout)) << c.name;
        EXPECT_EQ(described.layout.blocks.size(), layout.layout.blocks.size()) << c.name;
        EXPECT_EQ(described.layout.blocks.back().offset, layout.layout.blocks.back().offset) << c.name;
        AdoptableArray<float> raw;
        ASSERT_TRUE(layout.layout.Read(file, raw, &reason)) << c.name << ": " << reason;
        // The decoder's own read into shared memory.
        DecodeReply shared;
        OwnedBytes samples;
        std::string words;
        ASSERT_TRUE(DecoderClient::Instance().Run(GridRequest(file, false), shared, samples, words)) << words;
        ASSERT_EQ(int(shared.payload), int(DecodeReply::Payload::Cells)) << c.name;
        const std::vector<float> memfd = Floats(reinterpret_cast<const float*>(samples.get()), samples.Size() / 4);
        EXPECT_TRUE(SameBits(Floats(raw.data(), raw.size()), memfd)) << c.name;
        EXPECT_TRUE(SameBits(memfd, gdal)) << c.name;
        EXPECT_EQ(layout.hasNoData, shared.hasNoData) << c.name;
        if (shared.hasNoData) {
            EXPECT_EQ(layout.noData, shared.noData) << c.name;
        }
        for (int i = 0; i < 6; ++i) EXPECT_EQ(layout.gt[i], shared.gt[i]) << c.name;
        // And the grid reader's read, which takes the layout.
        GridCells cells;
        ASSERT_TRUE(RasterFiles::ReadGrid({file, {}, false}, RasterFrame(), 1, 1 << 20, cells, &reason)) << reason;
        EXPECT_EQ(cells.width, Width);
        EXPECT_EQ(cells.height, Height);
        EXPECT_TRUE(SameBits(Floats(cells.values.data(), cells.values.size()), gdal)) << c.name;
        EXPECT_EQ(cells.hasNoData, c.name == "i16nodata") << c.name;
    }
}

TEST(RawGridLayout, ACompressedWarpedOrFinelyCutGridComesInSharedMemory) {
    ScratchDir dir;
    const std::string source = MakeSource(dir);
    const std::string deflated = Translate(dir, source, "deflate", "-ot Float32 -co COMPRESS=DEFLATE");
    const std::string plain = Translate(dir, source, "plain", "-ot Float32");
    DecoderInUse decoder;
    DecodeReply reply;
    OwnedBytes samples;
    std::string words;
    ASSERT_TRUE(DecoderClient::Instance().Run(GridRequest(deflated, true), reply, samples, words)) << words;
    EXPECT_EQ(int(reply.payload), int(DecodeReply::Payload::Cells));
    EXPECT_TRUE(samples.IsMapping());
    EXPECT_TRUE(SameBits(Floats(reinterpret_cast<const float*>(samples.get()), samples.Size() / 4),
                         GdalDecode(dir, deflated)));
    // More blocks than a layout may have.
    const std::string many = dir.PathOf("many.tif");
    const std::string create = "gdal_create -q -of GTiff -outsize 4 70000 -bands 1 -ot Float32 -burn 5 -co BLOCKYSIZE=1 "
                               "-a_srs EPSG:32633 -a_ullr 500000 6090000 500040 5300000 " + many;
    ASSERT_EQ(std::system(create.c_str()), 0) << create;
    ASSERT_TRUE(DecoderClient::Instance().Run(GridRequest(many, true), reply, samples, words)) << words;
    EXPECT_EQ(int(reply.payload), int(DecodeReply::Payload::Cells));
    EXPECT_TRUE(SameBits(Floats(reinterpret_cast<const float*>(samples.get()), samples.Size() / 4),
                         std::vector<float>(4 * 70000, 5.0f)));
    // Samples that do not compress: zlib stores them, and the blocks are
    // no shorter than raw ones would be.
    std::mt19937 noise(7);
    std::string bytes(size_t(Width) * Height * 2, '\0');
    for (char& b : bytes) b = char(noise() & 0xFF);
    const std::string random = dir.Write("random.raw", bytes);
    dir.Write("random.hdr", "ENVI\nsamples = " + std::to_string(Width) + "\nlines = " + std::to_string(Height) +
                                "\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 2\n"
                                "interleave = bsq\nbyte order = 0\n");
    const std::string stored = Translate(dir, random, "stored", "-co COMPRESS=DEFLATE -co ZLEVEL=1 -co BLOCKYSIZE=23");
    DecodeReply described;
    ASSERT_TRUE(DecoderClient::Instance().Describe(stored, described, words)) << words;
    EXPECT_EQ(int(described.payload), int(DecodeReply::Payload::None));
    ASSERT_TRUE(DecoderClient::Instance().Run(GridRequest(stored, true), reply, samples, words)) << words;
    EXPECT_EQ(int(reply.payload), int(DecodeReply::Payload::Cells));
    EXPECT_TRUE(SameBits(Floats(reinterpret_cast<const float*>(samples.get()), samples.Size() / 4),
                         GdalDecode(dir, stored)));
    DecodeRequest warped = GridRequest(plain, true);
    warped.frame.target = "+proj=utm +zone=34 +datum=WGS84 +units=m +no_defs";
    ASSERT_TRUE(DecoderClient::Instance().Run(warped, reply, samples, words)) << words;
    EXPECT_EQ(int(reply.payload), int(DecodeReply::Payload::Cells));
    EXPECT_TRUE(reply.warped);
}

TEST(RawGridLayout, ALayoutThatLiesIsRefusedInWords) {
    ScratchDir dir;
    const std::string source = MakeSource(dir);
    const std::string file = Translate(dir, source, "grid", "-ot Float32 -co BLOCKYSIZE=5");
    // The decoder's description of the file, which holds the layout the
    // grid's read takes.
    DecodeReply honest;
    {
        DecoderInUse decoder;
        std::string words;
        ASSERT_TRUE(DecoderClient::Instance().Describe(file, honest, words)) << words;
    }
    ASSERT_EQ(int(honest.payload), int(DecodeReply::Payload::Layout));
    ASSERT_EQ(honest.layout.blocks.size(), 5u);
    const uint64_t size = honest.layout.file.size;
    struct Case {
        std::string name;
        void (*change)(DecodeReply&, uint64_t size);
        std::string words;
    } cases[] = {
        {"pastend", [](DecodeReply& r, uint64_t size) { r.layout.blocks[4].offset = size - 8; },
         "the decoder's reply is malformed (a block of the layout lies past the end of the file)"},
        {"overlap", [](DecodeReply& r, uint64_t) { r.layout.blocks[1].offset = r.layout.blocks[0].offset + 4; },
         "the decoder's reply is malformed (two blocks of the layout overlap in the file)"},
        {"missing", [](DecodeReply& r, uint64_t) { r.layout.blocks.pop_back(); },
         "the decoder's reply is malformed (the layout has 4 blocks where the grid has 5)"},
        {"twice", [](DecodeReply& r, uint64_t) { r.layout.blocks[2].row = 1; },
         "the decoder's reply is malformed (two blocks of the layout cover the same cells)"},
        {"short", [](DecodeReply& r, uint64_t) { r.layout.blocks[0].bytes = 16; },
         "the decoder's reply is malformed (a block of the layout is shorter than its cells)"},
        {"bigger", [](DecodeReply& r, uint64_t) { r.layout.file.size += 4096; },
         "it changed after the decoder read it; open it again"},
        {"otherfile", [](DecodeReply& r, uint64_t) { r.layout.file.inode += 1; },
         "it changed after the decoder read it; open it again"},
    };
    for (const Case& c : cases) {
        DecodeReply lie = honest;
        c.change(lie, size);
        const std::string reply = dir.Write(c.name + ".reply", lie.Encode());
        const std::string fake = dir.Write(c.name + ".sh", "#!/bin/sh\ncat >/dev/null\ncat " + reply + "\n");
        chmod(fake.c_str(), 0755);
        DecoderInUse decoder(fake);
        GridCells cells;
        std::string reason;
        EXPECT_FALSE(RasterFiles::ReadGrid({file, {}, false}, RasterFrame(), 1, 1 << 20, cells, &reason)) << c.name;
        EXPECT_EQ(reason, c.words) << c.name;
        EXPECT_EQ(cells.values.size(), 0u) << c.name;
    }
    // A count beyond the bounds is refused before it sizes anything.
    std::string text = honest.Encode();
    const std::string count = "blocks 1\n5\n";
    const size_t at = text.find(count);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, count.size(), "blocks 9\n999999999\n");
    DecodeReply parsed;
    std::string why;
    EXPECT_FALSE(DecodeReply::Parse(text, 1 << 20, parsed, &why));
    EXPECT_EQ(why, "field blocks is not a whole number from 1 to 65536");
    // The file rewritten between the decoder's look and the read here.
    const std::string reply = dir.Write("honest.reply", honest.Encode());
    const std::string fake = dir.Write("honest.sh", "#!/bin/sh\ncat >/dev/null\ncat " + reply + "\n");
    chmod(fake.c_str(), 0755);
    DecoderInUse decoder(fake);
    GridCells cells;
    std::string reason;
    ASSERT_TRUE(RasterFiles::ReadGrid({file, {}, false}, RasterFrame(), 1, 1 << 20, cells, &reason)) << reason;
    const std::string bytes = ReadFile(file);
    usleep(20000);
    WriteFile(file, bytes);
    EXPECT_FALSE(RasterFiles::ReadGrid({file, {}, false}, RasterFrame(), 1, 1 << 20, cells, &reason));
    EXPECT_EQ(reason, "it changed after the decoder read it; open it again");
}
