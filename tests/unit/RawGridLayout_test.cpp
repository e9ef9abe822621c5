// A grid whose samples lie raw in its GeoTIFF, or in the data file of an
// ESRI .hdr labelled or ENVI grid, is read by the viewer itself from the
// layout the decoder describes: the same floats, bit for bit, as the
// decoder's own read into shared memory and as GDAL's own decode
// (gdal_translate to ENVI), whatever the sample type, byte order, strips,
// tiles or rows; a compressed or otherwise odd file keeps the shared
// memory; a layout that lies (past the file's end, blocks missing, twice
// or overlapping, a file changed since, counts beyond bounds, a data file
// outside the grid's folder) is refused in words.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "helpers/DecoderClient.h"
#include "textures/RasterFiles.h"
#include "textures/gdal/GdalRaster.h"
#include "textures/gdal/GdalReads.h"
#include "helpers/RawGridLayout.h"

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

namespace {

// A raw-binary grid of the source written by gdal_translate in format
// (EHdr or ENVI) to name; the path of its data file.
std::string TranslateRaw(const ScratchDir& dir, const std::string& source, const std::string& name,
                         const std::string& options) {
    const std::string out = dir.PathOf(name);
    const std::string command = "gdal_translate -q -a_srs EPSG:32633 -a_ullr 500000 6000230 500370 6000000 " +
                                options + " " + source + " " + out;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return out;
}

// The header beside a data file: ENVI's and ESRI's alike replace the
// extension with .hdr.
std::string HeaderOf(const std::string& data) { return data.substr(0, data.rfind('.')) + ".hdr"; }

// Replaces text in a header; the test fails when it is not there.
void EditHeader(const std::string& data, const std::string& from, const std::string& to) {
    std::string header = ReadFile(HeaderOf(data));
    const size_t at = header.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << header;
    WriteFile(HeaderOf(data), header.replace(at, from.size(), to));
}

// The data file's samples of sampleBytes each turned to the other byte
// order, and its header saying so (from the little-endian words given).
void MakeBigEndian(const std::string& data, int sampleBytes, const std::string& little, const std::string& big) {
    std::string bytes = ReadFile(data);
    for (size_t i = 0; i + size_t(sampleBytes) <= bytes.size(); i += size_t(sampleBytes))
        std::reverse(bytes.begin() + long(i), bytes.begin() + long(i) + sampleBytes);
    WriteFile(data, bytes);
    EditHeader(data, little, big);
}

// The data file with skip bytes of something else before its samples.
void PutBytesBefore(const std::string& data, size_t skip) { WriteFile(data, std::string(skip, '\x5a') + ReadFile(data)); }

// The grid read in this process by GDAL itself, as the viewer reads it
// without a decoder.
GridCells InProcess(const std::string& file) {
    GridCells cells;
    std::string reason;
    EXPECT_TRUE(ReadGridInFrame({file, {}, false}, RasterFrame(), 1, 1 << 20, cells, &reason)) << file << ": " << reason;
    return cells;
}

}  // namespace

// ESRI's .hdr labelled grids (.flt, .bil) and ENVI's are described by the
// decoder as rows in their data file and read here: the same floats, bit
// for bit, as GDAL's own decode, whatever the sample type, byte order,
// interleaving word or bytes before the samples, with GDAL's place and
// no-data value.
TEST(RawGridLayout, EsriAndEnviGridsReadHereAreGdalsOwnValuesBitForBit) {
    ScratchDir dir;
    const std::string source = MakeSource(dir);
    struct Case {
        std::string name, options, sample;
        bool bigEndian;
        void (*edit)(const std::string& data);
    } cases[] = {
        {"ehdrf32.flt", "-of EHdr -ot Float32", "float32", false, nullptr},
        {"ehdri16.bil", "-of EHdr -ot Int16 -a_nodata -9999", "int16", false, nullptr},
        {"ehdri16big.bil", "-of EHdr -ot Int16", "int16", true,
         [](const std::string& d) { MakeBigEndian(d, 2, "BYTEORDER      I", "BYTEORDER      M"); }},
        {"ehdrf32big.flt", "-of EHdr -ot Float32 -a_nodata -9999", "float32", true,
         [](const std::string& d) { MakeBigEndian(d, 4, "BYTEORDER      I", "BYTEORDER      M"); }},
        {"ehdru16skip.bil", "-of EHdr -ot UInt16", "uint16", false,
         [](const std::string& d) {
             PutBytesBefore(d, 37);
             EditHeader(d, "LAYOUT", "SKIPBYTES 37\nLAYOUT");
         }},
        {"envif32.raw", "-of ENVI -ot Float32", "float32", false, nullptr},
        {"envii16.dat", "-of ENVI -ot Int16 -a_nodata -9999", "int16", false, nullptr},
        {"envif64big.img", "-of ENVI -ot Float64", "float64", true,
         [](const std::string& d) { MakeBigEndian(d, 8, "byte order = 0", "byte order = 1"); }},
        {"envii16big.raw", "-of ENVI -ot Int16", "int16", true,
         [](const std::string& d) { MakeBigEndian(d, 2, "byte order = 0", "byte order = 1"); }},
        {"envif32offset.raw", "-of ENVI -ot Float32", "float32", false,
         [](const std::string& d) {
             PutBytesBefore(d, 1001);
             EditHeader(d, "header offset = 0", "header offset = 1001");
         }},
        {"enviu32bil.bin", "-of ENVI -ot UInt32 -co INTERLEAVE=BIL", "uint32", false, nullptr},
        {"envii32bip.bin", "-of ENVI -ot Int32 -co INTERLEAVE=BIP", "int32", false, nullptr},
        {"envibyte.raw", "-of ENVI -ot Byte", "byte", false, nullptr},
    };
    DecoderInUse decoder;
    for (const Case& c : cases) {
        const std::string file = TranslateRaw(dir, source, c.name, c.options);
        if (c.edit) c.edit(file);
        const std::vector<float> gdal = GdalDecode(dir, file);
        ASSERT_EQ(gdal.size(), size_t(Width) * Height) << c.name;
        const GridCells here = InProcess(file);
        ASSERT_TRUE(SameBits(Floats(here.values.data(), here.values.size()), gdal)) << c.name;
        // The decoder's answers to a grid's read and to the file's tests
        // say where the samples lie, not the samples.
        const DecodeReply layout = LayoutOf(file);
        EXPECT_EQ(RawGridLayout::SampleName(layout.layout.sample), c.sample) << c.name;
        EXPECT_EQ(layout.layout.bigEndian, c.bigEndian) << c.name;
        EXPECT_EQ(layout.layout.dataFile, c.name);
        DecodeReply described;
        std::string reason;
        ASSERT_TRUE(DecoderClient::Instance().Describe(file, described, reason)) << reason;
        ASSERT_EQ(int(described.payload), int(DecodeReply::Payload::Layout)) << c.name;
        EXPECT_TRUE(described.holdsGrid) << c.name;
        // The grid reader's read, which takes the description's layout.
        GridCells cells;
        ASSERT_TRUE(RasterFiles::ReadGrid({file, {}, false}, RasterFrame(), 1, 1 << 20, cells, &reason))
            << c.name << ": " << reason;
        EXPECT_EQ(cells.width, Width) << c.name;
        EXPECT_EQ(cells.height, Height) << c.name;
        EXPECT_TRUE(SameBits(Floats(cells.values.data(), cells.values.size()), gdal)) << c.name;
        EXPECT_EQ(cells.hasNoData, here.hasNoData) << c.name;
        EXPECT_EQ(cells.hasNoData, c.options.find("-a_nodata") != std::string::npos) << c.name;
        if (here.hasNoData) {
            EXPECT_EQ(cells.noData, here.noData) << c.name;
        }
        for (int i = 0; i < 6; ++i) EXPECT_EQ(cells.gt[i], here.gt[i]) << c.name;
        EXPECT_FALSE(cells.warped) << c.name;
    }
}

// A raw-binary grid the rows of one band do not describe whole (bands
// interleaved, complex samples, a compressed or cut data file) or that is
// warped is read by GDAL in the decoder, as before: never a layout, and
// the cells GDAL gives in this process.
TEST(RawGridLayout, OddRawBinaryGridsAreReadByGdalInTheDecoder) {
    ScratchDir dir;
    const std::string source = MakeSource(dir);
    struct Case {
        std::string name, options;
        void (*edit)(const std::string& data);
        std::string target;
    } cases[] = {
        {"twobip.raw", "-of ENVI -ot Float32 -b 1 -b 1 -co INTERLEAVE=BIP", nullptr, ""},
        {"twobil.raw", "-of ENVI -ot Int16 -b 1 -b 1 -co INTERLEAVE=BIL", nullptr, ""},
        {"twobsq.bil", "-of EHdr -ot Int16 -b 1 -b 1", nullptr, ""},
        {"complex.raw", "-of ENVI -ot CFloat32", nullptr, ""},
        {"gzipped.raw", "-of ENVI -ot Float32",
         [](const std::string& d) {
             ASSERT_EQ(std::system(("gzip -c " + d + " > " + d + ".gz && mv " + d + ".gz " + d).c_str()), 0);
             EditHeader(d, "byte order = 0", "byte order = 0\nfile compression = 1");
         },
         ""},
        {"cut.flt", "-of EHdr -ot Float32",
         [](const std::string& d) { ASSERT_EQ(truncate(d.c_str(), off_t(Width) * 4 * (Height - 2)), 0); }, ""},
        {"warped.flt", "-of EHdr -ot Float32", nullptr, "+proj=utm +zone=34 +datum=WGS84 +units=m +no_defs"},
    };
    DecoderInUse decoder;
    for (const Case& c : cases) {
        const std::string file = TranslateRaw(dir, source, c.name, c.options);
        if (c.edit) c.edit(file);
        DecodeRequest request = GridRequest(file, true);
        request.frame.target = c.target;
        DecodeReply reply;
        OwnedBytes samples;
        std::string words;
        ASSERT_TRUE(DecoderClient::Instance().Run(request, reply, samples, words)) << c.name << ": " << words;
        ASSERT_TRUE(reply.ok) << c.name << ": " << reply.reason;
        EXPECT_EQ(int(reply.payload), int(DecodeReply::Payload::Cells)) << c.name;
        DecodeReply described;
        ASSERT_TRUE(DecoderClient::Instance().Describe(file, described, words)) << words;
        // (The warped grid as it stands is a plain one.)
        const DecodeReply::Payload standing = c.target.empty() ? DecodeReply::Payload::None : DecodeReply::Payload::Layout;
        EXPECT_EQ(int(described.payload), int(standing)) << c.name;
        // GDAL in this process refuses a file cut short, which the
        // decoder's GDAL, reading past its cache, fills.
        GridCells here;
        std::string reason;
        if (c.name == "cut.flt") continue;
        ASSERT_TRUE(ReadGridInFrame({file, {}, false}, request.frame, 1, 1 << 20, here, &reason)) << reason;
        EXPECT_TRUE(SameBits(Floats(reinterpret_cast<const float*>(samples.get()), samples.Size() / 4),
                             Floats(here.values.data(), here.values.size())))
            << c.name;
        EXPECT_EQ(reply.warped, !c.target.empty()) << c.name;
    }
}

// The data file a layout names is read from the folder of the file the
// user named, and only while it is the file described: one changed since
// is refused as a GeoTIFF is.
TEST(RawGridLayout, ARawBinaryDataFileIsReadBesideTheNamedFileWhileUnchanged) {
    ScratchDir dir;
    const std::string source = MakeSource(dir);
    const std::string file = TranslateRaw(dir, source, "grid.flt", "-of EHdr -ot Float32");
    const std::vector<float> gdal = GdalDecode(dir, file);
    DecodeReply honest;
    {
        DecoderInUse decoder;
        std::string words;
        ASSERT_TRUE(DecoderClient::Instance().Describe(file, honest, words)) << words;
    }
    ASSERT_EQ(int(honest.payload), int(DecodeReply::Payload::Layout));
    ASSERT_EQ(honest.layout.dataFile, "grid.flt");
    // A decoder that answers as given, whatever it is asked.
    auto answering = [&dir](const std::string& name, const DecodeReply& reply) {
        const std::string text = dir.Write(name + ".reply", reply.Encode());
        const std::string fake = dir.Write(name + ".sh", "#!/bin/sh\ncat >/dev/null\ncat " + text + "\n");
        chmod(fake.c_str(), 0755);
        return fake;
    };
    GridCells cells;
    std::string reason;
    {
        // Named as another file in the same folder: the layout's data file
        // is read, not the file named.
        DecoderInUse decoder(answering("beside", honest));
        const std::string named = dir.Write("named.flt", "not the samples");
        ASSERT_TRUE(RasterFiles::ReadGrid({named, {}, false}, RasterFrame(), 1, 1 << 20, cells, &reason)) << reason;
        EXPECT_TRUE(SameBits(Floats(cells.values.data(), cells.values.size()), gdal));
    }
    {
        // A name the parser would refuse never reaches the file system.
        DecodeReply away = honest;
        away.layout.dataFile = "../grid.flt";
        DecoderInUse decoder(answering("away", away));
        EXPECT_FALSE(RasterFiles::ReadGrid({file, {}, false}, RasterFrame(), 1, 1 << 20, cells, &reason));
        EXPECT_EQ(reason, "the decoder's reply is malformed (field datafile is not the name of a file in the grid's folder)");
    }
    // The data file rewritten between the decoder's look and the read here.
    DecoderInUse decoder(answering("honest", honest));
    ASSERT_TRUE(RasterFiles::ReadGrid({file, {}, false}, RasterFrame(), 1, 1 << 20, cells, &reason)) << reason;
    const std::string bytes = ReadFile(file);
    usleep(20000);
    WriteFile(file, bytes);
    EXPECT_FALSE(RasterFiles::ReadGrid({file, {}, false}, RasterFrame(), 1, 1 << 20, cells, &reason));
    EXPECT_EQ(reason, "it changed after the decoder read it; open it again");
    EXPECT_EQ(cells.values.size(), 0u);
}

// Rows set as blocks: whole rows that follow one another travel as one or
// two runs however many there are, rows with gaps between them are read
// row by row past the gaps, and rows that would overlap, need too many
// blocks or lie past 2^64 are refused.
TEST(RawGridLayout, RowsSetAsBlocksReadPastGapsAndTravelAsRuns) {
    ScratchDir dir;
    const int w = 5, h = 4;
    const uint64_t offset = 11, line = uint64_t(w) * 2 + 3;
    // Big-endian int16 rows, each followed by three bytes of something else.
    std::string bytes(size_t(offset), '\x7f');
    std::vector<float> expected;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const int16_t v = int16_t(r * 1000 - c * 333 - 1500);
            bytes += char(uint16_t(v) >> 8);
            bytes += char(uint16_t(v) & 0xFF);
            expected.push_back(float(v));
        }
        bytes += "\x01\x02\x03";
    }
    const std::string file = dir.Write("rows.bin", bytes);
    RawGridLayout layout;
    layout.sample = RawGridLayout::Sample::Int16;
    layout.bigEndian = true;
    layout.width = w;
    layout.height = h;
    ASSERT_TRUE(layout.SetRows(offset, line));
    EXPECT_EQ(layout.blockHeight, 1);
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const bool identified = RawGridLayout::IdentityOf(fd, layout.file);
    close(fd);
    ASSERT_TRUE(identified);
    std::string reason;
    ASSERT_TRUE(layout.Check(0, &reason)) << reason;
    AdoptableArray<float> cells;
    ASSERT_TRUE(layout.Read(file, cells, &reason)) << reason;
    EXPECT_TRUE(SameBits(Floats(cells.data(), cells.size()), expected));

    // 4096 rows of 4096 floats, following one another or with gaps: a
    // reply of a few hundred bytes.
    for (const uint64_t gap : {uint64_t(0), uint64_t(8)}) {
        DecodeReply reply;
        reply.ok = true;
        reply.hasPlace = true;
        reply.payload = DecodeReply::Payload::Layout;
        reply.width = reply.height = 4096;
        RawGridLayout& big = reply.layout;
        big.width = big.height = 4096;
        ASSERT_TRUE(big.SetRows(512, 4096 * 4 + gap));
        big.file.size = 512 + 4096 * (4096 * 4 + gap);
        ASSERT_TRUE(big.Check(0, &reason)) << reason;
        EXPECT_LT(reply.Encode().size(), 600u) << gap;
        DecodeReply back;
        ASSERT_TRUE(DecodeReply::Parse(reply.Encode(), 0, back, &reason)) << reason;
        EXPECT_EQ(back.layout.blocks.size(), big.blocks.size());
    }

    // Rows following one another in a grid taller than a layout has
    // blocks share blocks.
    RawGridLayout tall;
    tall.width = 4;
    tall.height = int(RawGridLayout::MaxBlocks) * 3 + 1;
    ASSERT_TRUE(tall.SetRows(0, 16));
    tall.file.size = uint64_t(tall.height) * 16;
    EXPECT_TRUE(tall.Check(0, &reason)) << reason;

    struct Refused {
        const char* name;
        int width, height;
        uint64_t offset, line;
    } refused[] = {
        {"overlapping", 5, 4, 0, 9},
        {"too many blocks", 5, int(RawGridLayout::MaxBlocks) + 1, 0, 11},
        {"past 2^64", 5, 4, UINT64_MAX - 20, 10},
        {"rows past 2^64", 5, 5, 0, uint64_t(1) << 62},
    };
    for (const Refused& r : refused) {
        RawGridLayout l;
        l.sample = RawGridLayout::Sample::Int16;
        l.width = r.width;
        l.height = r.height;
        EXPECT_FALSE(l.SetRows(r.offset, r.line)) << r.name;
        EXPECT_TRUE(l.blocks.empty()) << r.name;
    }
}
