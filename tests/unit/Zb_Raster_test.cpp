// The raster reader on files that independent Debian writers make at test
// time (ImageMagick, netpbm, libtiff's tools, libjpeg's cjpeg), compared
// byte for byte with what the picture must decode to; and on hostile files
// that must be refused with a message, never end or crash the program.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "textures/Zb_Raster.h"
#include "textures/PictureLibraries.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// A picture as RGBA bytes, rows bottom first, as the reader gives it.
struct Picture {
    // Width and height stay 0 until a decode succeeds, and WriterTable takes a width of 0 as the
    // sign that the reference decode failed.
    int width = 0;
    int height = 0;
    // Holds width x height x 4 bytes. The bottom-first order means that the top-left pixel of a 5
    // x 3 picture starts at byte 2 x 5 x 4 = 40, not at 0.
    Bytes rgba;
};

// The test pictures, 5 x 3 pixels, top row first as an image file holds
// them.  The top-left pixel is red.
const int W = 5, H = 3;
// Indexed top row first as y * W + x, so entry 5 is the first pixel of the second row. The same
// index i runs through GreyLevel and BitIsBlack.
const uint8_t ColourPixels[W * H][3] = {
    {255, 0, 0},    {0, 255, 0},  {0, 0, 255},    {10, 20, 30},  {200, 100, 50},
    {1, 2, 3},      {255, 255, 255}, {0, 0, 0},   {128, 64, 32}, {99, 88, 77},
    {5, 250, 5},    {60, 60, 200}, {17, 34, 51},  {240, 15, 120}, {33, 66, 99}};
// Grey levels that are multiples of 17, so that a 4-bit copy holds exactly
// level / 17.
uint8_t GreyLevel(int i) { return static_cast<uint8_t>(17 * i); }
// In rows of 5 the black pixels fall at 0 and 3, then 6 and 9, then 12. The three rows therefore
// differ, and a decode with its rows upside down does not match.
bool BitIsBlack(int i) { return i % 3 == 0; }

// A path that cannot be opened gives an empty vector rather than an error, so callers notice a
// missing file by its size or by a comparison that fails.
Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening the stream truncates what was there, which lets a test read a file, patch a byte and
// write it back under the same name. The stream closes on return, so a command started afterwards
// sees the whole file.
void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the characters without a terminating zero, so pixel bytes can be joined straight after a
// text header.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Takes the first part by value and grows that copy, so calls can be nested to build header, table
// and row without changing the caller's vectors.
Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds a bottom-first picture from a top-first pixel function.
template <typename PixelOf>
Picture FromTopRows(int width, int height, PixelOf pixelOf) {
    // The cast makes the whole product size_t arithmetic, so it is not computed in int.
    Picture p{width, height, Bytes(static_cast<size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Turns the row over: in a 5 x 3 picture, pixel 0 at the top left goes to row 2, which
            // is byte (2 * 5 + 0) * 4 = 40.
            uint8_t* out = &p.rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
            // The callback gets the top-first index, the order in which the tables and image files
            // hold their pixels, together with the already flipped output position.
            pixelOf(y * width + x, out);
            // Alpha is set after the callback, so an alpha value written by the callback would be
            // lost. ConvertDecode fills in real alpha in a pass of its own for this reason.
            out[3] = 255;
        }
    return p;
}

Picture ColourPicture() {
    return FromTopRows(W, H, [](int i, uint8_t* o) {
        o[0] = ColourPixels[i][0], o[1] = ColourPixels[i][1], o[2] = ColourPixels[i][2];
    });
}
// The level is divided in whole numbers and copied to all three colour channels. A divisor of 1
// gives the levels of grey.pgm unchanged.
Picture GreyPicture(int divisor) {
    return FromTopRows(W, H, [divisor](int i, uint8_t* o) { o[0] = o[1] = o[2] = GreyLevel(i) / divisor; });
}
// Uses the same 0 and 255 that SetUp writes to bits.pgm, so a PBM made from that file must come
// back as pure black and white.
Picture BitsPicture() {
    return FromTopRows(W, H, [](int i, uint8_t* o) { o[0] = o[1] = o[2] = BitIsBlack(i) ? 0 : 255; });
}

// A binary netpbm picture (P5 or P6, as djpeg writes them) decoded here,
// independently of the reader under test.
Picture ParseNetpbm(const Bytes& file) {
    Picture p;
    int maxval = 0, offset = 0;
    char magic[3] = {0, 0, 0};
    // The first 64 bytes are enough for the short headers these tools write. The string copy also
    // gives sscanf the terminating zero that the raw file bytes lack.
    std::string head(file.begin(), file.begin() + std::min<size_t>(file.size(), 64));
    // %n stores the number of characters read and does not count as a conversion, so 4 means a
    // complete header. On empty or foreign input the picture goes back without pixels.
    if (std::sscanf(head.c_str(), "%2s %d %d %d%n", magic, &p.width, &p.height, &maxval, &offset) != 4) return p;
    // P6 holds three samples a pixel. The other form is taken as grey, with its one sample
    // repeated for red, green and blue below.
    const int channels = magic[1] == '6' ? 3 : 1;
    // One whitespace byte separates the maximum from the pixels. For "P6\n5 3\n255\n" the offset
    // is 10, so the pixels start at byte 11. Samples are read as single bytes, which fits the
    // maximum of 255 in the references made here.
    const uint8_t* pixels = file.data() + offset + 1;
    return FromTopRows(p.width, p.height, [&](int i, uint8_t* o) {
        for (int c = 0; c < 3; ++c) o[c] = pixels[i * channels + (channels == 3 ? c : 0)];
    });
}

// ImageMagick's own decode of a file, 8 bits a sample, as a bottom-first
// picture; empty when convert fails.
Picture ConvertDecode(const std::string& dir, const std::string& file) {
    Picture p;
    const std::string size = dir + "/ref.size", rgba = dir + "/ref.rgba";
    // Two runs of convert: the first writes the width and height as text, the second the raw
    // samples, which carry no size of their own. The && lets a failure of either one return the
    // empty picture.
    if (std::system(("convert '" + dir + "/" + file + "' -format '%w %h' info: > '" + size + "' && convert '" + dir +
                     "/" + file + "' -depth 8 rgba:'" + rgba + "'")
                        .c_str()) != 0)
        return p;
    std::ifstream(size) >> p.width >> p.height;
    const Bytes pixels = ReadAll(rgba);
    // The sample count must agree with the reported size, 60 bytes for 5 x 3, before the loops
    // below index into it. A mismatch gives an empty picture, which the caller's width check
    // reports.
    if (p.width < 1 || p.height < 1 || pixels.size() != static_cast<size_t>(p.width) * p.height * 4) return Picture();
    Picture out = FromTopRows(p.width, p.height, [&](int i, uint8_t* o) {
        for (int c = 0; c < 3; ++c) o[c] = pixels[static_cast<size_t>(i) * 4 + c];
    });
    // A second pass copies the alpha that FromTopRows has set to 255. Source pixel 0 of a 5 x 3
    // file has its alpha at byte 3, and it goes to byte (2 * 5 + 0) * 4 + 3 = 43.
    for (size_t i = 0; i < static_cast<size_t>(p.width) * p.height; ++i) {
        const size_t row = i / p.width, col = i % p.width;
        out.rgba[((p.height - 1 - row) * p.width + col) * 4 + 3] = pixels[i * 4 + 3];
    }
    return out;
}

// The shell's own command -v looks the name up in PATH without running the tool. Tests use the
// answer to skip instead of failing on a machine that lacks it.
bool HaveTool(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// A fresh directory holding the three source pictures as netpbm files.
class RasterFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // bits copies grey while grey holds nothing but its header, so both files start with the
        // same P5 lines. The copy has to be made before the loop adds pixels.
        Bytes colour = Text("P6\n5 3\n255\n"), grey = Text("P5\n5 3\n255\n"), bits = grey;
        for (int i = 0; i < W * H; ++i) {
            colour.insert(colour.end(), ColourPixels[i], ColourPixels[i] + 3);
            grey.push_back(GreyLevel(i));
            bits.push_back(BitIsBlack(i) ? 0 : 255);
        }
        WriteAll(Path("colour.ppm"), colour);
        WriteAll(Path("grey.pgm"), grey);
        WriteAll(Path("bits.pgm"), bits);
    }
    std::string Path(const std::string& name) const { return scratch.PathOf(name); }

    // Runs a writer's command in the directory; false when it failed.
    bool Make(const std::string& command) const {
        // The parentheses put the whole chain of commands under one redirection, so none of them
        // prints into the test log. The cd takes effect in the child shell alone and leaves the
        // test's own working directory as it was.
        return std::system(("cd '" + dir + "' && (" + command + ") >/dev/null 2>&1").c_str()) == 0;
    }

    // Must be declared before dir: members are initialised in order of declaration, and dir takes
    // its value from scratch.Path().
    ScratchDir scratch;
    const std::string dir = scratch.Path();
};

// Loads a file and answers the picture, with the reader's messages in err.
int Load(Zb_Raster& raster, const std::string& path, std::string& err, int requiredType = 0) {
    // Each capture must be closed by GetCapturedStderr before another begins, because googletest
    // allows one stderr capture at a time. err is replaced, not appended to, so it holds the
    // messages of the latest load.
    testing::internal::CaptureStderr();
    const int result = raster.LoadFromFile(path.c_str(), requiredType);
    err = testing::internal::GetCapturedStderr();
    return result;
}

// Sends bytes through the reader without a file on disk. The name given here turns up in the
// reader's messages, and several hostile cases look for "hostile.file". The final 0 asks for no
// particular type, like the default in Load.
int LoadBytes(Zb_Raster& raster, const Bytes& bytes, std::string& err) {
    testing::internal::CaptureStderr();
    const int result = raster.LoadFromBuffer(bytes.data(), bytes.size(), "hostile.file", 0);
    err = testing::internal::GetCapturedStderr();
    return result;
}

Bytes PictureOf(const Zb_Raster& r) {
    // A raster without pixels compares as an empty vector, so a failed load shows up as a mismatch
    // instead of a read through a null pointer.
    if (!r.GetData()) return Bytes();
    return Bytes(r.GetData(), r.GetData() + static_cast<size_t>(r.GetWidth()) * r.GetHeight() * 4);
}

// ---- files made by independent writers -------------------------------------

// What the reader must give: the source picture (colour, grey, bits), the
// decode of djpeg, netpbm's decode to 8 bits (pamdepth 255, which rounds
// sample x 255 / maximum), the decode of ImageMagick of the file written
// (AS_CONVERT) or of stored.tif, the file it was made from (AS_STORED: the
// same stored samples under another alpha tag).  ImageMagick is not the
// reference for maximum values: it truncates where netpbm rounds, and leaves
// a maximum that is not 2^n - 1 (100, 200) unscaled.
enum Expect { SAME_COLOUR, SAME_GREY, SAME_BITS, AS_DJPEG, AS_NETPBM, AS_CONVERT, AS_STORED };

struct WriterCase {
    // Becomes the test's name once everything but letters and digits is dropped, so labels must
    // still differ after that.
    const char* label;
    // The tool whose absence skips the case. If another program used in the command is missing,
    // the case fails at Make instead.
    const char* tool;
    const char* command;  // writes out.img in the directory
    // What Sniff must answer from the bytes of out.img, checked apart from the decoding.
    RasterType type;
    Expect expect;
};

// The choice of expectation follows from what the command keeps. A maximum of 15 stores level 17 *
// i as i, and 65535 stores a sample v as 257 * v, so pamdepth rows with these maxima can demand
// the source picture exactly. Rows with a maximum of 1, 3, 7, 100, 200 or 1000 are compared with
// netpbm's own rescaling. A new row must leave its result in out.img.
const WriterCase WriterCases[] = {
    {"plain PBM", "convert", "convert bits.pgm -compress none pbm:out.img", RASTER_PBM_PLAIN, SAME_BITS},
    {"plain PGM", "pnmtoplainpnm", "pnmtoplainpnm grey.pgm > out.img", RASTER_PGM_PLAIN, SAME_GREY},
    {"plain PBM by netpbm", "pnmtoplainpnm", "convert bits.pgm pbm:b.pbm && pnmtoplainpnm b.pbm > out.img",
     RASTER_PBM_PLAIN, SAME_BITS},
    {"plain PBM by netpbm, wrapped rows", "pnmtoplainpnm",
     "convert -size 75x6 pattern:gray50 pbm:b.pbm && pnmtoplainpnm b.pbm > out.img", RASTER_PBM_PLAIN, AS_CONVERT},
    {"plain PGM, maximum 15", "pamdepth", "pamdepth 15 grey.pgm | pnmtoplainpnm > out.img", RASTER_PGM_PLAIN,
     SAME_GREY},
    {"plain PGM, maximum 15, by ImageMagick", "convert", "convert grey.pgm -depth 4 -compress none pgm:out.img",
     RASTER_PGM_PLAIN, AS_CONVERT},
    {"plain PPM, maximum 100", "pamdepth", "pamdepth 100 colour.ppm | pnmtoplainpnm > out.img", RASTER_PPM_PLAIN,
     AS_NETPBM},
    {"plain PPM, maximum 1", "pamdepth", "pamdepth 1 colour.ppm | pnmtoplainpnm > out.img", RASTER_PPM_PLAIN,
     AS_NETPBM},
    {"plain PPM", "convert", "convert colour.ppm -compress none ppm:out.img", RASTER_PPM_PLAIN, SAME_COLOUR},
    {"raw PGM", "convert", "convert grey.pgm pgm:out.img", RASTER_PGM_RAW, SAME_GREY},
    {"raw PGM, maximum 15", "pamdepth", "pamdepth 15 grey.pgm > out.img", RASTER_PGM_RAW, SAME_GREY},
    {"raw PGM, maximum 3", "pamdepth", "pamdepth 3 grey.pgm > out.img", RASTER_PGM_RAW, AS_NETPBM},
    {"raw PPM, maximum 7, by ImageMagick", "convert", "convert colour.ppm -depth 3 ppm:out.img", RASTER_PPM_RAW,
     AS_NETPBM},
    {"raw PPM, maximum 200", "pamdepth", "pamdepth 200 colour.ppm > out.img", RASTER_PPM_RAW, AS_NETPBM},
    {"raw PGM, maximum 1000", "pamdepth", "pamdepth 1000 grey.pgm > out.img", RASTER_PGM_RAW, AS_NETPBM},
    {"raw PPM", "convert", "convert colour.ppm ppm:out.img", RASTER_PPM_RAW, SAME_COLOUR},
    {"raw PPM, two-byte samples", "pamdepth", "pamdepth 65535 colour.ppm > out.img", RASTER_PPM_RAW, SAME_COLOUR},
    {"plain PGM, two-byte samples", "pamdepth", "pamdepth 65535 grey.pgm | pnmtoplainpnm > out.img",
     RASTER_PGM_PLAIN, SAME_GREY},
    {"TIFF little-endian", "convert", "convert colour.ppm tiff:out.img", RASTER_TIFF_LITTLE, SAME_COLOUR},
    {"TIFF big-endian LZW", "tiffcp", "convert colour.ppm tiff:t.tif && tiffcp -B -c lzw t.tif out.img",
     RASTER_TIFF_BIG, SAME_COLOUR},
    {"TIFF little-endian deflate, separate planes", "tiffcp",
     "convert colour.ppm tiff:t.tif && tiffcp -L -c zip -p separate t.tif out.img", RASTER_TIFF_LITTLE,
     SAME_COLOUR},
    {"TIFF big-endian tiled", "tiffcp", "convert colour.ppm tiff:t.tif && tiffcp -B -t -w 16 -l 16 t.tif out.img",
     RASTER_TIFF_BIG, SAME_COLOUR},
    {"TIFF cropped by tiffcrop", "tiffcrop",
     "convert colour.ppm tiff:t.tif && tiffcrop -U px -m 0,0,0,0 t.tif out.img", RASTER_TIFF_LITTLE, SAME_COLOUR},
    {"TIFF grey", "convert", "convert grey.pgm tiff:out.img", RASTER_TIFF_LITTLE, SAME_GREY},
    {"Iris RGB plain", "convert", "convert colour.ppm -compress none sgi:out.img", RASTER_IRIS, SAME_COLOUR},
    {"Iris RGB run-length", "convert", "convert colour.ppm -compress RLE sgi:out.img", RASTER_IRIS, SAME_COLOUR},
    {"Iris grey plain", "convert", "convert grey.pgm -compress none sgi:out.img", RASTER_IRIS, SAME_GREY},
    {"Iris grey run-length", "convert", "convert grey.pgm -compress RLE sgi:out.img", RASTER_IRIS, SAME_GREY},
    {"Iris grey plain by netpbm", "pnmtosgi", "pnmtosgi -verbatim grey.pgm > out.img", RASTER_IRIS, SAME_GREY},
    {"Iris grey run-length by netpbm", "pnmtosgi", "pnmtosgi -rle grey.pgm > out.img", RASTER_IRIS, SAME_GREY},
    {"Iris colour run-length by netpbm", "pnmtosgi", "pnmtosgi -rle colour.ppm > out.img", RASTER_IRIS,
     SAME_COLOUR},
    {"TIFF RGBA, unassociated alpha", "convert",
     "convert colour.ppm grey.pgm -alpha off -compose CopyOpacity -composite tiff:out.img", RASTER_TIFF_LITTLE,
     AS_CONVERT},
    {"TIFF RGBA, unassociated alpha at half", "convert",
     "convert colour.ppm -alpha set -channel A -evaluate set 50% +channel tiff:out.img", RASTER_TIFF_LITTLE,
     AS_CONVERT},
    {"TIFF RGBA, unassociated alpha, big-endian LZW tiles", "tiffcp",
     "convert colour.ppm grey.pgm -alpha off -compose CopyOpacity -composite tiff:t.tif && "
     "tiffcp -B -c lzw -t -w 16 -l 16 t.tif out.img", RASTER_TIFF_BIG, AS_CONVERT},
    {"TIFF RGBA, unassociated alpha, separate planes", "tiffcp",
     "convert colour.ppm grey.pgm -alpha off -compose CopyOpacity -composite tiff:t.tif && "
     "tiffcp -p separate t.tif out.img", RASTER_TIFF_LITTLE, AS_CONVERT},
    {"TIFF RGBA, unassociated alpha, 16 bits", "convert",
     "convert colour.ppm grey.pgm -alpha off -compose CopyOpacity -composite -depth 16 tiff:out.img",
     RASTER_TIFF_LITTLE, AS_CONVERT},
    {"TIFF RGBA by GDAL, unassociated alpha", "gdal_translate",
     "convert colour.ppm grey.pgm -alpha off -compose CopyOpacity -composite png:t.png && "
     "gdal_translate -q -of GTiff -co PROFILE=BASELINE -co ALPHA=UNASSOCIATED t.png out.img", RASTER_TIFF_LITTLE, AS_CONVERT},
    // The same stored samples tagged as associated alpha are already
    // premultiplied: they come out as stored.
    {"TIFF RGBA, associated alpha", "tiffset",
     "convert colour.ppm grey.pgm -alpha off -compose CopyOpacity -composite tiff:stored.tif && "
     "cp stored.tif out.img && tiffset -s 338 1 1 out.img", RASTER_TIFF_LITTLE, AS_STORED},
    {"JPEG by cjpeg", "cjpeg", "cjpeg colour.ppm > out.img", RASTER_JPEG, AS_DJPEG},
    {"JPEG grey by cjpeg", "cjpeg", "cjpeg -grayscale colour.ppm > out.img", RASTER_JPEG, AS_DJPEG},
    {"JPEG progressive", "cjpeg", "cjpeg -progressive -quality 95 colour.ppm > out.img", RASTER_JPEG, AS_DJPEG},
    {"JPEG by ImageMagick", "convert", "convert colour.ppm jpg:out.img", RASTER_JPEG, AS_DJPEG},
};

// googletest builds a new fixture object for each row, so each case has its own scratch directory
// and cannot pick up an out.img or ref.pnm left by another.
class WriterTable : public RasterFiles, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(WriterTable, DecodesTheWritersPicture) {
    const WriterCase& c = GetParam();
    if (!HaveTool(c.tool)) GTEST_SKIP() << c.tool << " is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(Make(c.command)) << c.command;
    const Bytes file = ReadAll(Path("out.img"));
    // An EXPECT rather than an ASSERT, so a wrong type is reported and the decode is still
    // compared.
    EXPECT_EQ(Zb_Raster::Sniff(file.data(), file.size()), c.type);
    Picture want;
    // The reference comes from the source pixels or from another program's decode, not from the
    // reader under test. An ASSERT inside a case leaves the whole test, so no half-made reference
    // reaches the comparison.
    switch (c.expect) {
    case SAME_COLOUR: want = ColourPicture(); break;
    case SAME_GREY: want = GreyPicture(1); break;
    case SAME_BITS: want = BitsPicture(); break;
    case AS_DJPEG:
        ASSERT_TRUE(Make("djpeg out.img > ref.pnm"));
        want = ParseNetpbm(ReadAll(Path("ref.pnm")));
        break;
    case AS_NETPBM:
        ASSERT_TRUE(Make("pamdepth 255 out.img > ref.pnm"));
        want = ParseNetpbm(ReadAll(Path("ref.pnm")));
        break;
    case AS_CONVERT: want = ConvertDecode(dir, "out.img"); break;
    case AS_STORED: want = ConvertDecode(dir, "stored.tif"); break;
    }
    // Tells a failed reference decode apart from a fault in the reader: without it, an empty
    // reference would appear as a wrong size and wrong pixels.
    ASSERT_GT(want.width, 0) << "the writer's own decode failed";
    Zb_Raster raster;
    std::string err;
    ASSERT_EQ(Load(raster, Path("out.img"), err), 0) << err;
    // A well-formed file must load in silence, so even a warning on a picture that decodes
    // correctly fails the case.
    EXPECT_EQ(err, "");
    EXPECT_EQ(raster.GetWidth(), want.width);
    EXPECT_EQ(raster.GetHeight(), want.height);
    EXPECT_EQ(PictureOf(raster), want.rgba);
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterTable, ::testing::ValuesIn(WriterCases),
                         [](const ::testing::TestParamInfo<WriterCase>& info) {
                             // googletest needs parameter names made of letters, digits or
                             // underscores, and each one different. "raw PGM, maximum 15" becomes
                             // "rawPGMmaximum15".
                             std::string name;
                             // The cast to unsigned char matters because isalnum is undefined for
                             // negative values, which a plain char can hold.
                             for (const char* p = info.param.label; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

TEST_F(RasterFiles, TiffWithARedFirstPixelGivesRedBytesInEitherByteOrder) {
    if (!HaveTool("tiffcp")) GTEST_SKIP() << "tiffcp is not installed";
    // Both files are rewritten from the same t.tif, -B with big-endian and -L with little-endian
    // fields, so the same picture is expected from each.
    ASSERT_TRUE(Make("convert colour.ppm tiff:t.tif && tiffcp -B t.tif mm.tif && tiffcp -L t.tif ii.tif"));
    for (const char* name : {"mm.tif", "ii.tif"}) {
        Zb_Raster raster;
        std::string err;
        ASSERT_EQ(Load(raster, Path(name), err), 0) << name;
        // The first pixel of the file is the top-left one: the last row's first.
        const uint8_t* topLeft = raster.GetData() + static_cast<size_t>(H - 1) * W * 4;
        EXPECT_EQ(Bytes(topLeft, topLeft + 4), (Bytes{255, 0, 0, 255})) << name;
    }
}

TEST_F(RasterFiles, ExifJpegWithoutJfifSegmentIsRead) {
    if (!HaveTool("cjpeg")) GTEST_SKIP() << "cjpeg is not installed";
    ASSERT_TRUE(Make("cjpeg colour.ppm > jfif.jpg && djpeg jfif.jpg > ref.pnm"));
    const Bytes jfif = ReadAll(Path("jfif.jpg"));
    // Bytes 0 and 1 are the start-of-image marker, so the first segment's marker type is at 3.
    // 0xE0 confirms the JFIF segment that the next step cuts out by its length.
    ASSERT_EQ(jfif[3], 0xE0);
    // The camera's form: start of image, an Exif APP1 segment, the rest.
    const size_t app0End = 4 + (jfif[4] << 8 | jfif[5]);
    // The segment length of 8 counts its own two bytes and the six of "Exif" with two zeros.
    // Another payload needs another length, or the reader would look for the next marker in the
    // wrong place.
    Bytes exif = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x08, 'E', 'x', 'i', 'f', 0, 0};
    // The length at bytes 4 and 5 counts itself, so 4 + length is the first byte after the
    // segment. With the usual length of 16 the copy starts at byte 20, and the rest of the JPEG is
    // unchanged.
    exif.insert(exif.end(), jfif.begin() + static_cast<long>(app0End), jfif.end());
    WriteAll(Path("exif.jpg"), exif);
    Zb_Raster raster;
    std::string err;
    ASSERT_EQ(Load(raster, Path("exif.jpg"), err), 0) << err;
    // Exchanging the leading segment leaves tables and scan data as they were, so djpeg's decode
    // of the JFIF file serves as the reference.
    EXPECT_EQ(PictureOf(raster), ParseNetpbm(ReadAll(Path("ref.pnm"))).rgba);
}

// A process without the picture libraries (the viewer) refuses a JPEG or a
// TIFF read in it, naming the file and the reader it lacks, and still reads
// the formats it decodes itself.
TEST_F(RasterFiles, WithoutThePictureLibrariesJpegAndTiffAreRefusedInWords) {
    if (!HaveTool("cjpeg") || !HaveTool("convert")) GTEST_SKIP() << "cjpeg or convert is not installed";
    ASSERT_TRUE(Make("cjpeg colour.ppm > c.jpg && convert colour.ppm tiff:c.tif"));
    // Install returns the set that was in place, and it must be kept: the setting outlives this
    // test, and later JPEG and TIFF tests in the process need it back.
    const PictureLibraries* installed = PictureLibraries::Install(nullptr);
    ASSERT_NE(installed, nullptr);
    const struct {
        const char* name;
        const char* kind;
    } cases[] = {{"c.jpg", "JPEG"}, {"c.tif", "TIFF"}};
    // The loop uses EXPECT and not ASSERT on purpose: a failed ASSERT would leave the test before
    // the libraries are put back.
    for (const auto& c : cases) {
        Zb_Raster raster;
        std::string err;
        EXPECT_EQ(Load(raster, Path(c.name), err), -1) << c.name;
        EXPECT_EQ(err, "Zb_Raster::LoadFromFile() - " + Path(c.name) + " is a " + c.kind +
                           " picture, which only the decoder kv-decode reads.\n");
        EXPECT_EQ(raster.GetData(), nullptr);
    }
    Zb_Raster bitmap;
    std::string err;
    EXPECT_EQ(Load(bitmap, Path("colour.ppm"), err), 0) << err;
    // Restores the saved set, and the JPEG load below shows that the same file which was refused
    // before is readable again.
    PictureLibraries::Install(installed);
    Zb_Raster again;
    EXPECT_EQ(Load(again, Path("c.jpg"), err), 0) << err;
}

// ---- the reader's own edge cases -------------------------------------------

TEST(Zb_Raster, PlainBitmapOneIsBlackAndZeroWhite) {
    const Bytes file = Text("P1\n2 1\n1 0\n");
    Zb_Raster raster;
    std::string err;
    ASSERT_EQ(LoadBytes(raster, file, err), 0) << err;
    EXPECT_EQ(PictureOf(raster), (Bytes{0, 0, 0, 255, 255, 255, 255, 255}));
}

TEST(Zb_Raster, RawPixelMapStoresItsTopRowLast) {
    // The values 1 to 12 are all different, so the result checks row, pixel and channel order
    // together: the file's second row, 7 to 12, comes first, and within a row nothing moves.
    const Bytes file = Join(Text("P6\n2 2\n255\n"), Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    Zb_Raster raster;
    std::string err;
    ASSERT_EQ(LoadBytes(raster, file, err), 0) << err;
    EXPECT_EQ(PictureOf(raster), (Bytes{7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(Zb_Raster, CommentLinesBeforeTheSizeAreSkipped) {
    // Two comment lines in succession check that skipping repeats. 300 is 256 + 44, which is where
    // the expected 44 comes from.
    const Bytes file = Text("P2\n# made by hand\n# twice\n2 1\n255\n7 300\n");
    Zb_Raster raster;
    std::string err;
    ASSERT_EQ(LoadBytes(raster, file, err), 0) << err;
    // A sample above 255 keeps its low byte.
    EXPECT_EQ(PictureOf(raster), (Bytes{7, 7, 7, 255, 44, 44, 44, 255}));
}

TEST(Zb_Raster, RgbhciRowsKeepTheirFileOrder) {
    // Five bytes for 3 x 2 = 6 pixels. The first row of the file is also the first row in memory,
    // unlike the netpbm formats, whose rows are turned over.
    const Bytes file = Join(Text("RGBHCI grey\n3 2\n"), Bytes{1, 2, 3, 4, 5});
    Zb_Raster raster;
    std::string err;
    ASSERT_EQ(LoadBytes(raster, file, err), 0) << err;
    // The pixel the short file leaves out is black.
    EXPECT_EQ(PictureOf(raster), (Bytes{1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255, 5, 5, 5, 255,
                                        0, 0, 0, 255}));
}

struct LayoutCase {
    int layout;
    Bytes input;  // two pixels
    Bytes want;
};

TEST(Zb_Raster, LoadFromMemoryConvertsEachLayout) {
    // The three-byte layouts gain an alpha of 255, while the four-byte ones keep their own. An
    // ABGR pixel 10, 20, 30, 40 has its alpha first and comes out as 40, 30, 20, 10.
    const LayoutCase cases[] = {
        {RASTER_LAYOUT_RGB, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {RASTER_LAYOUT_RGBA, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {RASTER_LAYOUT_BGR, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 255, 6, 5, 4, 255}},
        {RASTER_LAYOUT_ABGR, {10, 20, 30, 40, 1, 2, 3, 4}, {40, 30, 20, 10, 4, 3, 2, 1}},
    };
    for (const LayoutCase& c : cases) {
        Zb_Raster raster;
        ASSERT_EQ(raster.LoadFromMemory(c.input.data(), 2, 1, c.layout), 0);
        EXPECT_EQ(PictureOf(raster), c.want) << "layout " << c.layout;
    }
}

TEST(Zb_Raster, LoadFromMemoryRefusesBadArguments) {
    const uint8_t pixels[4] = {0, 0, 0, 0};
    // The array holds a single four-byte pixel, so 65536 x 65536 has to be refused before pixels
    // are read. That product is 2^32, which would wrap to 0 in 32 bits. The last row has a good
    // pointer and size, so it gets as far as the layout check.
    const struct {
        const uint8_t* pixels;
        int width, height, layout;
        const char* message;
    } cases[] = {
        {nullptr, 1, 1, 0, "Zb_Raster::LoadFromMemory() - Illegal function parameter values.\n"},
        {pixels, 0, 1, 0, "Zb_Raster::LoadFromMemory() - Illegal function parameter values.\n"},
        {pixels, 1, -1, 0, "Zb_Raster::LoadFromMemory() - Illegal function parameter values.\n"},
        {pixels, 65536, 65536, 0, "Zb_Raster::LoadFromMemory() - Illegal function parameter values.\n"},
        {pixels, 1, 1, 4, "Zb_Raster::LoadFromMemory() - Unknown data format.\n"},
    };
    for (const auto& c : cases) {
        Zb_Raster raster;
        // Captured by hand because LoadFromMemory takes pixels directly and does not go through
        // the Load helpers.
        testing::internal::CaptureStderr();
        EXPECT_EQ(raster.LoadFromMemory(c.pixels, c.width, c.height, c.layout), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
}

TEST_F(RasterFiles, RefusedTypesSayWhy) {
    if (!HaveTool("convert")) GTEST_SKIP() << "convert is not installed";
    ASSERT_TRUE(Make("convert colour.ppm gif:x.gif && convert bits.pgm pbm:x.pbm && convert colour.ppm sgi:x.sgi"));
    Bytes fourDimensions = ReadAll(Path("x.sgi"));
    // Byte 5 is the low byte of the big-endian dimension count, which is 3 for a colour file.
    // Changing it to 4 leaves a file still recognised as Iris but refused by its header check.
    fourDimensions[5] = 4;
    WriteAll(Path("x.sgi"), fourDimensions);
    WriteAll(Path("x.tdr"), Text("%% TDR scalar\n"));
    WriteAll(Path("x.txt"), Text("hello"));
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"x.gif", "Zb_Raster::LoadFromFile() - GIF support compiled out.\n"},
        {"x.tdr", "Zb_Raster::LoadFromFile() - TDR Scalar support compiled out.\n"},
        {"x.pbm", "Zb_Raster::_ReadPPM4() - Reading PPM4 files is currently unimplemented.\n"},
        {"x.sgi", "Zb_Raster::_ReadIrisRGB() - This doesn't appear to be a straight RGB/RGBA Image file.\n"},
    };
    for (const auto& c : cases) {
        Zb_Raster raster;
        std::string err;
        EXPECT_EQ(Load(raster, Path(c.name), err), -1);
        EXPECT_EQ(err, c.message) << c.name;
    }
    Zb_Raster raster;
    std::string err;
    EXPECT_EQ(Load(raster, Path("x.txt"), err), -1);
    EXPECT_EQ(err, "Zb_Raster::LoadFromFile() - Unknown file type for " + Path("x.txt") + "\n");
    // The file itself is readable; it is refused because the caller asked for a JPEG. The check on
    // the requested type has a message of its own, apart from that for an unknown type.
    EXPECT_EQ(Load(raster, Path("colour.ppm"), err, RASTER_JPEG), -1);
    EXPECT_EQ(err, "Zb_Raster::LoadFromFile() - Error file " + Path("colour.ppm") + " is not of the requested type.\n");
    // A file that does not exist gives -1 with no message from the reader, unlike the directory
    // below, which is named in one.
    EXPECT_EQ(Load(raster, Path("missing.ppm"), err), -1);
    EXPECT_EQ(err, "");
    EXPECT_EQ(Load(raster, dir, err), -1);  // a directory opens but cannot be read
    EXPECT_EQ(err, "Failed opening file: " + dir + "\n");
}

TEST_F(RasterFiles, IrisStorageTwoAndTwoByteChannelsAreRefused) {
    if (!HaveTool("convert")) GTEST_SKIP() << "convert is not installed";
    ASSERT_TRUE(Make("convert colour.ppm -compress none sgi:plain.sgi && convert colour.ppm -depth 16 sgi:deep.sgi"));
    Bytes storage2 = ReadAll(Path("plain.sgi"));
    // Byte 2 is the storage kind, 0 for plain and 1 for run-length rows as the Iris helper writes
    // it, so 2 is neither.
    storage2[2] = 2;
    WriteAll(Path("storage2.sgi"), storage2);
    Zb_Raster raster;
    std::string err;
    EXPECT_EQ(Load(raster, Path("storage2.sgi"), err), -1);
    // The message prints the storage value as a character, so the expected text holds the byte 2
    // itself and not the digit.
    EXPECT_EQ(err, "Zb_Raster::_ReadIrisRGB() - Error parsing header: Unknown file compression type: \x02\n");
    EXPECT_EQ(Load(raster, Path("deep.sgi"), err), -1);
    EXPECT_EQ(err,
              "Zb_Raster::_ReadIrisRGB() - Error parsing header: Illegal number of bytes/colour: 2\n"
              "Only values of 1 and 2 are legal.  This class does not (currently) support\n"
              "2 Bytes/colour.\n");
}

// ---- hostile files ---------------------------------------------------------

// An Iris file: header fields as given, then the payload at offset 512.
Bytes Iris(int storage, int width, int height, int channels, const Bytes& payload) {
    // The header is 512 bytes, zero where no field is set. Its two-byte fields are big-endian, so
    // a width of 65535 is written as 0xFF 0xFF. The casts keep the low bits, which limits width,
    // height and channels to 65535.
    Bytes file(512, 0);
    file[0] = 0x01, file[1] = 0xDA, file[2] = static_cast<uint8_t>(storage), file[3] = 1;
    file[5] = 3;
    file[6] = static_cast<uint8_t>(width >> 8), file[7] = static_cast<uint8_t>(width);
    file[8] = static_cast<uint8_t>(height >> 8), file[9] = static_cast<uint8_t>(height);
    file[10] = static_cast<uint8_t>(channels >> 8), file[11] = static_cast<uint8_t>(channels);
    return Join(file, payload);
}

// Most significant byte first, as the Iris row tables need: 520 becomes 0, 0, 2, 8.
Bytes Big32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

// A one-channel run-length Iris file of one row: its table entry, then the row.
Bytes IrisRle(int width, uint32_t start, uint32_t length, const Bytes& row) {
    // With one row and one channel the table is a single start and a single length, 8 bytes in
    // all. The row therefore begins at 512 + 8 = 520, the start that well-formed cases pass; other
    // starts point outside the file.
    return Iris(1, width, 1, 1, Join(Join(Big32(start), Big32(length)), row));
}

// A little-endian TIFF header and one directory of 8-bit RGB, one strip.
Bytes TinyTiff(uint32_t width, uint32_t length) {
    // The byte order mark, the number 42 and then the offset of the directory, 8, which is
    // directly after this header.
    Bytes f = {'I', 'I', 42, 0, 8, 0, 0, 0};
    // Pairs of tag number and field type, where 3 is a two-byte and 4 a four-byte number. They
    // match values by position and stay in ascending tag order, as TIFF requires.
    const uint16_t tags[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3},
                                {273, 4}, {277, 3}, {278, 4}, {279, 4}};
    // The strip starts at offset 200 and is 3 bytes long whatever size is claimed, so a huge
    // picture can be announced by a file of 203 bytes.
    const uint32_t values[] = {width, length, 8, 1, 2, 200, 3, length, 3};
    f.push_back(9), f.push_back(0);
    for (int i = 0; i < 9; ++i) {
        f.push_back(static_cast<uint8_t>(tags[i][0])), f.push_back(static_cast<uint8_t>(tags[i][0] >> 8));
        f.push_back(static_cast<uint8_t>(tags[i][1])), f.push_back(0);
        // The count of one value in this entry. The value then fits in the entry's last four
        // bytes, and in little-endian order a two-byte number is right there too, since its low
        // bytes come first.
        f.insert(f.end(), {1, 0, 0, 0});
        const uint32_t v = values[i];
        f.insert(f.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                           static_cast<uint8_t>(v >> 24)});
    }
    // An offset of 0 for the next directory marks this one as the last.
    f.insert(f.end(), {0, 0, 0, 0});
    // The directory ends at 8 + 2 + 9 * 12 + 4 = 122, and the padding brings the pixel to offset
    // 200, the strip offset given in values. The two numbers must change together.
    f.resize(200, 0);
    f.insert(f.end(), {255, 0, 0});
    return f;
}

struct HostileCase {
    const char* label;
    Bytes file;
    // A substring is enough, so a case can name the telling part of a message and leave out
    // wording that comes from a library.
    const char* message;  // part of what the error stream must hold
};

// The size cases sit around the limit of 268435456 pixels, which is 16384 x 16384: one more column
// is already refused. 65536 x 65536 would come to 0 in 32-bit arithmetic, so it shows that the
// product is taken in a wider type or checked before.
std::vector<HostileCase> HostileCases() {
    // Short Iris files miss by a known amount: 4 x 4 x 3 needs 48 bytes and gets 47, and a table
    // for 12 rows needs 96 and gets 40. In the run cases 0x05 repeats five pixels into a row of
    // four, and 0x84 copies four bytes where two are left. A length of 0xFFFFFFF0 added to 520
    // wraps to 504 in 32 bits, so a plain sum would seem to fit.
    return {
        {"zero width", Text("P6\n0 5\n255\n"), "hostile.file gives the image size 0 x 5"},
        {"negative height", Text("P5\n4 -3\n255\nabcd"), "hostile.file gives the image size 4 x -3"},
        {"huge PPM", Text("P6\n100000 100000\n255\nxyz"), "asks for an image of 100000 x 100000 pixels"},
        {"overflowing PPM", Text("P3\n2147483647 2147483647\n255\n1 2 3"), "2147483647 x 2147483647"},
        {"just above the limit", Text("P2\n16385 16384\n255\n"), "16385 x 16384 pixels, more than 268435456"},
        {"raw PPM that is short", Text("P6\n100 100\n255\nabc"), "_ReadPPM6() - ERROR: File seems too short!"},
        {"plain PGM that is short", Text("P2\n3 3\n255\n1 2 3 4"), "_ReadPPM2() - Unexpected end of file."},
        {"plain PPM with a negative sample", Text("P3\n1 1\n255\n1 -2 3"), "_ReadPPM3() - Unexpected end of file."},
        {"PPM without a size", Text("P6\n# only comments\n"), "has no image size"},
        {"RGBHCI without a size", Text("RGBHCI\n"), "has no image size"},
        {"huge RGBHCI", Text("RGBHCI\n65536 65536\n"), "more than 268435456"},
        {"huge Iris", Iris(0, 65535, 65535, 3, {}), "65535 x 65535 pixels"},
        {"Iris with no channels", Iris(0, 2, 2, 0, {}), "has 0 channels"},
        {"Iris with five channels", Iris(0, 2, 2, 5, Bytes(20, 1)), "has 5 channels"},
        {"Iris with a zero width", Iris(0, 0, 2, 3, {}), "gives the image size 0 x 2"},
        {"plain Iris that is short", Iris(0, 4, 4, 3, Bytes(47, 0)), "_ReadIrisRGB() - Unexpected EOF."},
        {"Iris header cut short", Bytes{0x01, 0xDA, 0, 1, 0, 3}, "Error reading header: Unexpected EOF."},
        {"Iris with a colour map", [] { Bytes b = Iris(0, 1, 1, 3, Bytes(3, 0)); b[107] = 1; return b; }(),
         "unknown or obsolete Iris RGB file."},
        {"Iris run table cut short", Iris(1, 4, 4, 3, Bytes(40, 0)), "_ReadIrisRGB() - Unexpected EOF."},
        {"Iris run longer than the row", IrisRle(4, 520, 3, {0x05, 9, 0}), "passes the end of the row"},
        {"Iris copy run past the row's bytes", IrisRle(4, 520, 3, {0x84, 1, 2}), "passes the end of the row"},
        {"Iris repeat run without its byte", IrisRle(4, 520, 1, {0x04}), "passes the end of the row"},
        {"Iris row offset past the end", IrisRle(4, 100000, 2, {0x01, 0}), "_ReadIrisRGB() - Unexpected EOF."},
        {"Iris row length past the end", IrisRle(4, 520, 0xFFFFFFF0u, {0x01, 0}), "_ReadIrisRGB() - Unexpected EOF."},
        {"Iris row offset that wraps", IrisRle(4, 0xFFFFFFFFu, 2, {0x01, 0}), "_ReadIrisRGB() - Unexpected EOF."},
        {"huge TIFF", TinyTiff(100000, 100000), "asks for an image of 100000 x 100000 pixels"},
        {"TIFF with a zero width", TinyTiff(0, 1), "hostile.file"},
        {"TIFF header only", Bytes{'I', 'I', '*', 0}, "_ReadTIFF() - Error reading TIFF file."},
        {"JPEG start only", Bytes{0xFF, 0xD8, 0xFF}, "_ReadJPEG() - Error in hostile.file"},
    };
}

TEST(Zb_RasterHostile, RefusedWithAMessage) {
    for (const HostileCase& c : HostileCases()) {
        // A new raster for each case, so no state from an earlier refusal can affect the next one.
        Zb_Raster raster;
        std::string err;
        EXPECT_EQ(LoadBytes(raster, c.file, err), -1) << c.label;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.label << ": " << err;
    }
}

TEST(Zb_RasterHostile, RunLengthRowsWithinBoundsDecode) {
    // The same tables as the hostile ones, with runs that fit: 2 copied
    // bytes and 2 repeated, then the end of the row.
    Zb_Raster raster;
    std::string err;
    // The high bit of a run byte chooses copying and the low seven bits give the count: 0x82
    // copies 7 and 8, 0x02 repeats 9 twice, and 0 ends the row. That is six bytes of input, the
    // length in the table, for four pixels.
    ASSERT_EQ(LoadBytes(raster, IrisRle(4, 520, 6, {0x82, 7, 8, 0x02, 9, 0}), err), 0) << err;
    EXPECT_EQ(PictureOf(raster), (Bytes{7, 7, 7, 255, 8, 8, 8, 255, 9, 9, 9, 255, 9, 9, 9, 255}));
}

// Every prefix of every writer's file: each is read or refused, never a
// crash, and a picture that is read has a sane size.
TEST_F(RasterFiles, TruncatedFilesAreReadOrRefused) {
    if (!HaveTool("convert") || !HaveTool("cjpeg")) GTEST_SKIP() << "convert or cjpeg is not installed";
    // One file for each decoding path under test: plain PPM, two TIFFs, run-length and plain Iris,
    // baseline and progressive JPEG, and plain PBM.
    ASSERT_TRUE(Make("convert colour.ppm -compress none ppm:a && convert colour.ppm tiff:b && "
                     "convert colour.ppm -compress RLE sgi:c && convert colour.ppm -compress none sgi:d && "
                     "cjpeg colour.ppm > e && cjpeg -progressive colour.ppm > f && "
                     "convert colour.ppm -compress lzw tiff:g && convert bits.pgm -compress none pbm:h"));
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
        const Bytes whole = ReadAll(Path(name));
        // Guards against a writer that produced next to nothing, in which case the loop over the
        // cuts would pass without testing much.
        ASSERT_GT(whole.size(), 20u);
        // Starts with the empty buffer and stops one byte short of the whole file, so each buffer
        // lacks at least its last byte.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            const Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
            Zb_Raster raster;
            std::string err;
            // A cut file may still load, for instance when the missing byte is a final newline.
            // The pixels are not compared then, but the size must be that of the source picture.
            if (LoadBytes(raster, part, err) == 0) {
                EXPECT_EQ(raster.GetWidth(), W) << name << " cut at " << cut;
                EXPECT_EQ(raster.GetHeight(), H) << name << " cut at " << cut;
            } else {
                // A refusal without a message counts as a failure here.
                EXPECT_NE(err, "") << name << " cut at " << cut;
            }
        }
    }
}

// JPEG files with damaged segments: refused with libjpeg's message, or read
// with its warnings; never the library's own exit.
TEST_F(RasterFiles, CorruptJpegSegmentsAreRefusedOrRead) {
    if (!HaveTool("cjpeg")) GTEST_SKIP() << "cjpeg is not installed";
    ASSERT_TRUE(Make("cjpeg colour.ppm > c.jpg"));
    const Bytes good = ReadAll(Path("c.jpg"));
    // Finds the first 0xFF followed by the marker type, starting after the two bytes of start of
    // image. 0 can therefore stand for not found, and the ASSERT below relies on that.
    auto find = [&](uint8_t marker) {
        for (size_t i = 2; i + 1 < good.size(); ++i)
            if (good[i] == 0xFF && good[i + 1] == marker) return i;
        return size_t(0);
    };
    const size_t sof = find(0xC0), dqt = find(0xDB), dht = find(0xC4), sos = find(0xDA);
    ASSERT_TRUE(sof && dqt && dht && sos);
    struct Damage {
        const char* label;
        // Counted from the marker's 0xFF: two marker bytes and two length bytes come first, so a
        // segment's contents begin at +4. In the frame segment the height is at +5, the width at
        // +7 and the component count at +9.
        size_t at;
        // Written over the old bytes in place, so the file keeps its length and later segments
        // stay where they were. Four code counts of 0xFF, for example, claim 1020 codes where a
        // Huffman table may hold 256.
        Bytes bytes;
        // False for damage that libjpeg only warns about. With three components the scan header is
        // 14 bytes with its marker, so sos + 14 is the first scan byte, and an end-of-image marker
        // there leaves a picture without scan data.
        bool refused;
    } damages[] = {
        {"frame of height 0", sof + 5, {0, 0}, true},
        {"frame of width 0", sof + 7, {0, 0}, true},
        {"frame with 9 components", sof + 9, {9}, true},
        {"frame segment length too long", sof + 2, {0xFF, 0xFF}, true},
        {"quantisation table number 7", dqt + 4, {0x07}, true},
        {"Huffman table with too many codes", dht + 5, {0xFF, 0xFF, 0xFF, 0xFF}, true},
        {"scan of a component the frame lacks", sos + 5, {0x09}, true},
        {"scan data overwritten", sos + 14, {0xFF, 0xD9}, false},
    };
    for (const Damage& d : damages) {
        Bytes bad = good;
        // Checked before the copy, because a patch that reached past the end would write outside
        // the vector.
        ASSERT_LE(d.at + d.bytes.size(), bad.size()) << d.label;
        std::copy(d.bytes.begin(), d.bytes.end(), bad.begin() + static_cast<long>(d.at));
        Zb_Raster raster;
        std::string err;
        const int result = LoadBytes(raster, bad, err);
        EXPECT_EQ(result, d.refused ? -1 : 0) << d.label << ": " << err;
        // Both outcomes must leave a message from the JPEG reader: the error for a refused file,
        // the warning for one that is read despite its damage.
        EXPECT_NE(err.find("_ReadJPEG()"), std::string::npos) << d.label;
        if (result == 0) {
            EXPECT_EQ(raster.GetWidth(), W) << d.label;
        }
    }
}

}  // namespace
