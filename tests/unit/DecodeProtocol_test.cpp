// The decoder's request and reply: what is encoded parses back the same, and
// a reply that a subverted decoder could send (cut, doubled, unknown, out of
// range, a payload that disagrees with its sides) is refused with a reason.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>

#include "helpers/DecodeProtocol.h"

namespace {

// The value's byte count stands before it, so a value may itself hold newlines or NULs:
// Field("width", "30") gives "width 2\n30\n". The malformed cases match this text byte for byte
// against an encoded reply.
std::string Field(const std::string& name, const std::string& value) {
    return name + " " + std::to_string(value.size()) + "\n" + value + "\n";
}

// A complete reply that parses as it stands, the base the refusal cases alter one field at a time.
// Those cases search for its exact values (width 30, survey.zone 33, gt1 10, bytes 2400), so a
// value changed here must be changed there too.
DecodeReply CellsReply() {
    DecodeReply reply;
    reply.ok = true;
    reply.hasSurvey = true;
    reply.survey.opened = true;
    RasterSurvey& f = reply.survey.survey;
    f.width = 30;
    f.height = 20;
    f.bands = 1;
    f.driver = "GTiff";
    f.referenceName = "WGS 84 / UTM zone 33S";
    f.heightUnit = "US survey foot";
    f.lonLatAxes = true;
    f.hasGeoTransform = true;
    // The fractions .5 and .25 are exact in binary, and the later comparison is exact as well. The
    // same six numbers go into the survey and the reply, so the encoded text holds both a
    // survey.gt1 and a gt1 field with the value 10.
    const double gt[6] = {500000.5, 10, 0, 6000000.25, 0, -10};
    for (int i = 0; i < 6; ++i) f.gt[i] = reply.gt[i] = gt[i];
    f.reference = RasterReference::Utm;
    f.utmZone = 33;
    f.utmSouth = true;
    reply.hasPlace = true;
    reply.hasNoData = true;
    // NaN is unequal to itself, so the parsed value has to be checked with std::isnan instead of
    // EXPECT_EQ.
    reply.noData = std::nan("");
    reply.payload = DecodeReply::Payload::Cells;
    reply.width = 30;
    reply.height = 20;
    // Four bytes for each of the 600 cells, 2400 in all. Parse compares this with width and
    // height, which is why 2404 is refused later.
    reply.bytes = 30 * 20 * 4;
    return reply;
}

}  // namespace

TEST(DecodeProtocol, RequestsAndRepliesParseBackAsTheyWere) {
    DecodeRequest request;
    request.op = DecodeRequest::Op::Grid;
    request.path = "/data/a b\nc.tif";  // any byte but NUL may be in a path
    request.frame.target = "+proj=utm +zone=33 +datum=WGS84";
    request.hasPlacement = true;
    request.placement[3] = 4500000.5;
    request.placementReference = "EPSG:32633";
    request.maxCells = 123456789;
    DecodeRequest back;
    std::string reason;
    ASSERT_TRUE(DecodeRequest::Parse(request.Encode(), back, &reason)) << reason;
    EXPECT_EQ(int(back.op), int(DecodeRequest::Op::Grid));
    EXPECT_EQ(back.path, request.path);
    EXPECT_EQ(back.frame.target, request.frame.target);
    EXPECT_TRUE(back.hasPlacement);
    EXPECT_EQ(back.placement[3], 4500000.5);
    EXPECT_EQ(back.placementReference, "EPSG:32633");
    EXPECT_EQ(back.maxCells, 123456789);
    EXPECT_FALSE(back.frame.hasCut);
    // A cut goes across with every digit.
    request.frame.hasCut = true;
    // The first value needs ten significant digits; six decimals, as std::to_string writes, would
    // turn it into -6. The first and third numbers bound one axis, the second and fourth the
    // other, lower bound first.
    const double cut[4] = {-6.000000001, -80, 12.25, 84};
    std::copy(cut, cut + 4, request.frame.cut);
    ASSERT_TRUE(DecodeRequest::Parse(request.Encode(), back, &reason)) << reason;
    EXPECT_TRUE(back.frame.hasCut);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back.frame.cut[i], cut[i]) << i;

    DecodeReply reply = CellsReply();
    // The leading flag is the report's warning mark: false for the error, true for the note that
    // follows. Both are read back in the order they were pushed.
    reply.reports.push_back({false, "/data/a.tif", "Zb_Raster - Error: /data/a.tif asks for too much"});
    reply.reports.push_back({true, "/data/a.tif", "reprojected"});
    DecodeReply parsed;
    // The second argument is the most cells the caller will take; this reply's 600 stay under
    // 1000.
    ASSERT_TRUE(DecodeReply::Parse(reply.Encode(), 1000, parsed, &reason)) << reason;
    EXPECT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.survey.survey.driver, "GTiff");
    EXPECT_EQ(parsed.survey.survey.referenceName, "WGS 84 / UTM zone 33S");
    EXPECT_EQ(parsed.survey.survey.heightUnit, "US survey foot");
    EXPECT_TRUE(parsed.survey.survey.lonLatAxes);
    EXPECT_EQ(parsed.survey.survey.utmZone, 33);
    EXPECT_TRUE(parsed.survey.survey.utmSouth);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(parsed.gt[i], reply.gt[i]);
    EXPECT_TRUE(std::isnan(parsed.noData));
    EXPECT_EQ(parsed.bytes, 2400u);
    EXPECT_FALSE(parsed.hasTests);
    ASSERT_EQ(parsed.reports.size(), 2u);
    EXPECT_FALSE(parsed.reports[0].warning);
    EXPECT_EQ(parsed.reports[0].text, "Zb_Raster - Error: /data/a.tif asks for too much");
    EXPECT_TRUE(parsed.reports[1].warning);

    // A description: the file tests and the driver that claims the file.
    DecodeReply described;
    // This reply carries no samples, so it parses even with a limit of 0 cells. It is read into
    // the same object as the reply before it.
    described.ok = true;
    described.hasTests = described.hasSurvey = true;
    described.holdsTerrain = true;
    described.claimedBy = "Network Common Data Format";
    described.survey.reason = "not recognized as a supported file format";
    ASSERT_TRUE(DecodeReply::Parse(described.Encode(), 0, parsed, &reason)) << reason;
    EXPECT_TRUE(parsed.hasTests);
    EXPECT_TRUE(parsed.holdsTerrain);
    EXPECT_FALSE(parsed.holdsGrid);
    EXPECT_EQ(parsed.claimedBy, "Network Common Data Format");
    EXPECT_EQ(parsed.survey.reason, described.survey.reason);
}

TEST(DecodeProtocol, RefusesEveryMalformedReplyWithAReason) {
    const std::string good = CellsReply().Encode();
    // Replaces the field from (a whole field, not the end of a longer name).
    auto replaced = [&good](const std::string& from, const std::string& to) {
        // Each call starts from a fresh copy of the good text, so one case's change does not leak
        // into the next.
        std::string text = good;
        // The newline in front is part of the search because "gt1 2\n10\n" is also the tail of the
        // survey.gt1 field. It belongs to the field before, so the replacement starts at at + 1
        // and leaves it in place.
        const size_t at = text.find("\n" + from);
        // A field that is not found marks the test as failed but does not stop it; the unchanged
        // text is then returned.
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at + 1, from.size(), to);
    };
    // The reason is a part of the expected words, and an empty one means the text must parse. The
    // header "kv-decode 1\n" is 12 bytes, so substr(12) keeps the fields and swaps only the
    // version. 99999999999 is too large for a 32-bit int, and 1e999 overflows a double to
    // infinity. The width 2147483647 leaves bytes at 2400, so its expected words need the cell
    // limit to be tested before the byte count.
    struct Case {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "it does not start with \"kv-decode 1\""},
        {"kv-decode 2\n" + good.substr(12), "it does not start with \"kv-decode 1\""},
        {good.substr(0, good.size() - 3), "is cut short"},
        {good + "x", "a field has no name and length"},
        {good + Field("ok", "1"), "field ok comes twice"},
        {good + Field("colour", "red"), "field colour is unknown"},
        {good + "name 99999999999999999999\n", "field name has a bad length"},
        {good + "name -1\n\n", "field name has a bad length"},
        {replaced(Field("width", "30"), Field("width", "-30")), "field width is not a whole number"},
        {replaced(Field("width", "30"), Field("width", "30x")), "field width is not a whole number"},
        {replaced(Field("width", "30"), Field("width", "99999999999")), "field width is not a whole number"},
        {replaced(Field("survey.zone", "33"), Field("survey.zone", "61")), "field survey.zone is not a whole number"},
        {replaced(Field("survey.gt1", "10"), Field("survey.gt1", "inf")), "field survey.gt1 is not a finite number"},
        {replaced(Field("gt1", "10"), Field("gt1", "1e999")), "field gt1 is not a finite number"},
        {replaced(Field("gt1", "10"), ""), "field gt1 is missing"},
        {replaced(Field("survey.picture", "0"), Field("survey.picture", "2")), "field survey.picture is not a whole number"},
        {replaced(Field("bytes", "2400"), Field("bytes", "2404")), "does not agree with its width and height"},
        {replaced(Field("width", "30"), Field("width", "2147483647")), "more cells than were asked for"},
        {replaced(Field("payload", "cells"), Field("payload", "movie")), "payload movie is unknown"},
        {good + Field("messages", "65"), "field messages is not a whole number from 0 to 64"},
        {good + Field("messages", "1") + Field("message0.warning", "0"), "field message0.file is missing"},
        {replaced(Field("payload", "cells"), Field("payload", "picture")) , ""},  // 30 x 20 pixels: well-formed
    };
    for (const Case& c : cases) {
        DecodeReply reply;
        std::string reason;
        const bool parsed = DecodeReply::Parse(c.text, 1000, reply, &reason);
        // The picture case lands here: a pixel also takes 4 bytes, so 30 x 20 still agrees with
        // 2400.
        if (c.reason.empty()) {
            EXPECT_TRUE(parsed) << reason;
            continue;
        }
        EXPECT_FALSE(parsed) << c.reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << "wanted: " << c.reason << "\ngot: " << reason;
    }
    // A picture the reader itself would refuse for its size.
    DecodeReply huge;
    huge.ok = true;
    huge.payload = DecodeReply::Payload::Picture;
    // Each side is 1048576, so there are 2^40 pixels. The byte count below agrees with them and
    // the limit of 2^50 cells is not reached, which leaves the reader's own size bounds as the
    // ground for refusal.
    huge.width = huge.height = 1 << 20;
    // Widened before multiplying, since 2^40 would overflow int.
    huge.bytes = uint64_t(huge.width) * uint64_t(huge.height) * 4;
    DecodeReply out;
    std::string reason;
    EXPECT_FALSE(DecodeReply::Parse(huge.Encode(), int64_t(1) << 50, out, &reason));
    EXPECT_NE(reason.find("beyond the reader's bounds"), std::string::npos) << reason;
}

TEST(DecodeProtocol, RefusesRequestsItCannotServe) {
    // The extra fields are appended to a request that is otherwise complete. The NUL path is built
    // with its length, because a plain literal would end at "a". One placement or cut number calls
    // for the whole set, so placement0 alone is refused for lack of placement1. The cuts fail in
    // three ways: 18 to 0 runs backwards, 5 to 5 has no height, and 1e300 is finite and in order
    // but still refused.
    struct Case {
        std::string op, path, extra, reason;
    } cases[] = {
        {"grid", "", "", "the path is empty"},
        {"grid", std::string("a\0b", 3), "", "holds a NUL"},
        {"play", "a.tif", "", "operation play is unknown"},
        {"grid", "a.tif", Field("placement0", "1"), "field placement1 is missing"},
        {"grid", "a.tif", Field("colour", "red"), "field colour is unknown"},
        {"grid", "a.tif", Field("cut0", "0") + Field("cut1", "0") + Field("cut2", "18"), "field cut3 is missing"},
        {"grid", "a.tif", Field("cut0", "18") + Field("cut1", "0") + Field("cut2", "0") + Field("cut3", "10"),
         "the cut is no area"},
        {"grid", "a.tif", Field("cut0", "0") + Field("cut1", "5") + Field("cut2", "18") + Field("cut3", "5"),
         "the cut is no area"},
        {"grid", "a.tif", Field("cut0", "0") + Field("cut1", "0") + Field("cut2", "1e300") + Field("cut3", "5"),
         "the cut is no area"},
    };
    for (const Case& c : cases) {
        // Written by hand instead of through Encode, so that an unknown operation or a partial set
        // of numbers can be put in. The empty target and assumedsource are still present, each
        // with a length of 0.
        const std::string text = "kv-decode 1\n" + Field("op", c.op) + Field("path", c.path) + Field("internal", "0") +
                                 Field("target", "") + Field("assumedsource", "") + Field("band", "1") +
                                 Field("maxcells", "10") + c.extra;
        DecodeRequest request;
        std::string reason;
        EXPECT_FALSE(DecodeRequest::Parse(text, request, &reason)) << c.reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

// A grid's layout (where its samples lie in the file) parses back block for
// block, with the file's identity; the request that allows it is a grid's only.
TEST(DecodeProtocol, ALayoutParsesBackBlockForBlock) {
    DecodeReply reply = CellsReply();
    reply.payload = DecodeReply::Payload::Layout;
    // The samples stay in the grid's file, so a layout reply announces no bytes of its own.
    reply.bytes = 0;
    RawGridLayout& l = reply.layout;
    l.sample = RawGridLayout::Sample::UInt16;
    l.bigEndian = true;
    l.width = 30;
    l.height = 20;
    // Blocks of 16 x 16 over 30 x 20 cells need two columns and two rows, four blocks. Those at
    // the right and bottom edges reach past the grid and still count in full: 16 * 16 * 2 = 512
    // bytes.
    l.blockWidth = 16;
    l.blockHeight = 16;
    // One number is above 32 bits and one is negative, so a narrower or unsigned field would fail
    // the comparison of the whole identity below.
    l.file = {uint64_t(1) << 40, 77, 10000, -5, 999999999};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            l.blocks.push_back({column, row, uint64_t(8 + (row * 2 + column) * 512), 512});
    DecodeReply back;
    std::string reason;
    // The limit equals 30 * 20 exactly and is accepted, so it is inclusive; the same reply is
    // refused at 599.
    ASSERT_TRUE(DecodeReply::Parse(reply.Encode(), 600, back, &reason)) << reason;
    EXPECT_EQ(int(back.payload), int(DecodeReply::Payload::Layout));
    EXPECT_EQ(int(back.layout.sample), int(l.sample));
    EXPECT_TRUE(back.layout.bigEndian);
    EXPECT_EQ(back.layout.width, 30);
    EXPECT_TRUE(back.layout.file == l.file);
    ASSERT_EQ(back.layout.blocks.size(), 4u);
    // Blocks are stored row by row: the last is number 3, at 8 + 3 * 512 = 1544, and number 2
    // opens the second row.
    EXPECT_EQ(back.layout.blocks[3].offset, 8u + 3 * 512);
    EXPECT_EQ(back.layout.blocks[2].row, 1);
    // More cells than were asked for.
    EXPECT_FALSE(DecodeReply::Parse(reply.Encode(), 599, back, &reason));
    DecodeRequest request;
    request.op = DecodeRequest::Op::Grid;
    request.path = "/g.tif";
    request.acceptLayout = true;
    DecodeRequest asked;
    ASSERT_TRUE(DecodeRequest::Parse(request.Encode(), asked, &reason)) << reason;
    EXPECT_TRUE(asked.acceptLayout);
    // Encode writes the contradictory request without complaint; it is Parse that refuses it.
    request.op = DecodeRequest::Op::Picture;
    EXPECT_FALSE(DecodeRequest::Parse(request.Encode(), asked, &reason));
    EXPECT_EQ(reason, "only a grid is answered by its layout");
}

// A layout's data file is a name in the grid's folder, read back as sent;
// a name that would reach outside the folder (a '/', "." or ".."), an empty
// one, or one that a NUL would cut short is refused.
TEST(DecodeProtocol, ALayoutsDataFileIsAPlainNameOrRefused) {
    DecodeReply reply = CellsReply();
    reply.payload = DecodeReply::Payload::Layout;
    reply.bytes = 0;
    RawGridLayout& l = reply.layout;
    l.sample = RawGridLayout::Sample::Float32;
    l.width = 30;
    l.height = 20;
    l.file.size = 4096;
    // A row is 30 Float32 cells, 120 bytes; the 20 rows take 2400 bytes, inside the file size of
    // 4096 set above.
    ASSERT_TRUE(l.SetRows(0, 30 * 4));
    l.dataFile = "grid data.flt";
    DecodeReply back;
    std::string reason;
    ASSERT_TRUE(DecodeReply::Parse(reply.Encode(), 600, back, &reason)) << reason;
    EXPECT_EQ(back.layout.dataFile, "grid data.flt");
    // FileFor keeps the folder of the path it is given and swaps the last part for the data file's
    // name; a path without a folder yields the bare name.
    EXPECT_EQ(back.layout.FileFor("/data/grid.flt"), "/data/grid data.flt");
    EXPECT_EQ(back.layout.FileFor("grid.flt"), "grid data.flt");
    // Without one, the named file itself.
    l.dataFile.clear();
    // The object still held "grid data.flt" from the parse before, so this also shows that parsing
    // clears an older name.
    ASSERT_TRUE(DecodeReply::Parse(reply.Encode(), 600, back, &reason)) << reason;
    EXPECT_EQ(back.layout.FileFor("/data/grid.tif"), "/data/grid.tif");
    const std::string good = Field("datafile", "grid.flt");
    // Encoded while dataFile is empty, so the text has no datafile field, and the ones inserted
    // below are not refused as doubled.
    const std::string text = reply.Encode();
    // The leading newline finds the start of the sample field; inserting at at + 1 puts the new
    // field between two whole ones.
    const size_t at = text.find("\nsample ");
    ASSERT_NE(at, std::string::npos);
    // An empty name that is sent is refused, though leaving the field out is fine. The NUL case
    // gives its length of 9 so the part after the NUL is kept, and 256 characters is too long for
    // a name.
    for (const std::string& name : {std::string("../grid.flt"), std::string("/etc/passwd"), std::string("sub/grid.flt"),
                                    std::string("."), std::string(".."), std::string(""), std::string("grid\0.flt", 9),
                                    std::string(256, 'g')}) {
        std::string lie = text;
        lie.insert(at + 1, Field("datafile", name));
        EXPECT_FALSE(DecodeReply::Parse(lie, 600, back, &reason)) << name;
        EXPECT_EQ(reason, "field datafile is not the name of a file in the grid's folder") << name;
    }
    // A good name at the same spot parses, which shows that the refusals above come from the names
    // and not from where the field was inserted.
    std::string plain = text;
    plain.insert(at + 1, good);
    ASSERT_TRUE(DecodeReply::Parse(plain, 600, back, &reason)) << reason;
    EXPECT_EQ(back.layout.dataFile, "grid.flt");
    // Only a layout names one.
    EXPECT_FALSE(DecodeReply::Parse(CellsReply().Encode() + good, 1000, back, &reason));
    // The name is well formed here, so the refusal rests on the payload: in a reply of cells the
    // field is not recognized at all.
    EXPECT_EQ(reason, "field datafile is unknown");
}
