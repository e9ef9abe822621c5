// The decoder's request and reply and their checked parsers; see
// DecodeProtocol.h.
#include "helpers/DecodeProtocol.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "core/NumberReaders.h"

#include "helpers/PictureLimits.h"

namespace {

// Every message starts with these 12 bytes: FieldWriter puts them down when it is made, and
// FieldReader::Split refuses a text that begins otherwise. The array also holds a closing NUL,
// hence the "sizeof Header - 1" in the reader.
const char Header[] = "kv-decode 1\n";
// The longest field (a path, a reason, a frame's definition).
const size_t MaxFieldBytes = 64 * 1024;
// A layout's runs of blocks to a field: lines of five numbers of at most
// 20 digits.
const size_t BlocksPerField = 600;

// ---- writing ----

class FieldWriter {
public:
    FieldWriter() : text(Header) {}
    // Writes one field, for example "op 4" and then "grid" on the next line. The length counts the
    // value's bytes without the line feed after it, so a value may itself hold spaces and line
    // feeds. A name may not: Split ends it at the first space. Split also refuses a value above
    // MaxFieldBytes, so callers have to keep within that.
    void Text(const std::string& name, const std::string& value) {
        text += name + " " + std::to_string(value.size()) + "\n" + value + "\n";
    }
    void Number(const std::string& name, long long value) { Text(name, std::to_string(value)); }
    void Real(const std::string& name, double value) {
        char buffer[64];
        // Without a precision, std::to_chars gives the shortest text that reads back as the same
        // double, whatever the locale. It writes no closing NUL, so the string is cut at
        // result.ptr.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        Text(name, std::string(buffer, result.ptr));
    }
    void Doubles(const std::string& prefix, const double* values, int count) {
        for (int i = 0; i < count; ++i) Real(prefix + std::to_string(i), values[i]);
    }
    // FieldReader::Survey reads these fields back under the same prefix, so the two change
    // together. The placement and the centre have no flag of their own: the reader takes the
    // presence of "gt0" and of "lon" for it.
    void Survey(const std::string& prefix, const SurveyAnswer& answer) {
        const RasterSurvey& f = answer.survey;
        Number(prefix + "opened", answer.opened);
        // A file that did not open has nothing but its reason to tell, and the reader stops at the
        // same point. A survey field sent after all would stay unread there and be refused by
        // AllUsed.
        if (!answer.opened) {
            Text(prefix + "reason", answer.reason);
            return;
        }
        Number(prefix + "width", f.width);
        Number(prefix + "height", f.height);
        Number(prefix + "bands", f.bands);
        Number(prefix + "bytesamples", f.firstBandByte);
        Number(prefix + "picture", f.picture);
        Text(prefix + "driver", f.driver);
        Text(prefix + "subdataset", f.subdataset);
        Number(prefix + "reference", static_cast<int>(f.reference));
        Number(prefix + "zone", f.utmZone);
        Number(prefix + "south", f.utmSouth);
        Text(prefix + "referencename", f.referenceName);
        Text(prefix + "unit", f.heightUnit);
        Number(prefix + "lonlat", f.lonLatAxes);
        if (f.hasGeoTransform) Doubles(prefix + "gt", f.gt, 6);
        if (f.hasCentre) {
            Real(prefix + "lon", f.centreLon);
            Real(prefix + "lat", f.centreLat);
        }
    }
    // The layout but for the grid's size (the payload's width and height).
    // Its blocks go as runs, a chunk of lines "column row offset bytes
    // count" to a field: count blocks from the one at column and row on,
    // left to right and down, each of bytes bytes right after the one
    // before in the file (a GeoTIFF's strips make one or two runs).
    void Layout(const RawGridLayout& layout) {
        if (!layout.dataFile.empty()) Text("datafile", layout.dataFile);
        Text("sample", RawGridLayout::SampleName(layout.sample));
        Number("bigendian", layout.bigEndian);
        Number("blockwidth", layout.blockWidth);
        Number("blockheight", layout.blockHeight);
        // These three are unsigned 64-bit values, and one above LLONG_MAX would come out negative
        // through Number. They go as plain digits instead and are read back by Large.
        Text("file.device", std::to_string(layout.file.device));
        Text("file.inode", std::to_string(layout.file.inode));
        Text("file.size", std::to_string(layout.file.size));
        Number("file.mtime", layout.file.mtimeSeconds);
        Number("file.mtimens", layout.file.mtimeNanoseconds);
        const std::vector<RawGridLayout::Block>& blocks = layout.blocks;
        const size_t count = std::min(blocks.size(), RawGridLayout::MaxBlocks);
        const int64_t across = std::max<int64_t>(1, layout.BlocksAcross());
        Number("blocks", static_cast<long long>(count));
        std::string lines;
        size_t runs = 0, field = 0;
        // Each turn takes the longest run that starts at first. With one block across, strips of
        // 800 bytes at 100, 900 and 1700 and a last one of 300 bytes at 2500 give two lines: "0 0
        // 100 800 3" and "0 3 2500 300 1". The short strip starts a run of its own because a run
        // has one size for all its blocks.
        for (size_t first = 0; first < count;) {
            size_t last = first;
            const RawGridLayout::Block& b = blocks[first];
            auto index = [&](const RawGridLayout::Block& x) { return int64_t(x.row) * across + x.column; };
            // A block joins the run when it has the same size, is the next one in reading order
            // and starts where the one before ends. The comparison with UINT64_MAX comes before
            // the sum of offset and size, so that a sum that wrapped round cannot pass for the
            // next offset.
            while (last + 1 < count && blocks[last + 1].bytes == b.bytes &&
                   index(blocks[last + 1]) == index(blocks[last]) + 1 && blocks[last].offset <= UINT64_MAX - b.bytes &&
                   blocks[last + 1].offset == blocks[last].offset + b.bytes)
                ++last;
            lines += std::to_string(b.column) + " " + std::to_string(b.row) + " " + std::to_string(b.offset) + " " +
                     std::to_string(b.bytes) + " " + std::to_string(last - first + 1) + "\n";
            first = last + 1;
            // A field is closed after 600 runs or at the last block. A line is at most 5 times 20
            // digits and 5 separators, 105 bytes, so a full field has at most 63000 bytes and
            // stays below MaxFieldBytes. The fields are numbered from 0 without gaps, which is how
            // the reader looks for them.
            if (++runs == BlocksPerField || first >= count) {
                Text("blocklist" + std::to_string(field++), lines);
                lines.clear();
                runs = 0;
            }
        }
    }
    std::string text;
};

// ---- reading ----

class FieldReader {
public:
    // Splits text into fields; false with the reason when it is not made of
    // the header and well-formed fields.
    bool Split(const std::string& text, std::string* reason) {
        // The whole length is bounded before anything is copied out of the text. After that each
        // turn of the loop takes one field, and at stands at the start of the next one.
        if (text.size() > DecodeReply::MaxBytes) return Fail(reason, "it is longer than " + std::to_string(DecodeReply::MaxBytes) + " bytes");
        if (text.compare(0, sizeof Header - 1, Header) != 0) return Fail(reason, "it does not start with \"kv-decode 1\"");
        size_t at = sizeof Header - 1;
        while (at < text.size()) {
            // The name runs up to the first space and the length from there to the line feed. A
            // space found beyond the line feed belongs to a later line, so this line has none; a
            // space at the very start means an empty name.
            const size_t space = text.find(' ', at), line = text.find('\n', at);
            if (space == std::string::npos || line == std::string::npos || space > line || space == at)
                return Fail(reason, "a field has no name and length");
            const std::string name = text.substr(at, space - at);
            long long written = 0;
            const std::string digits = text.substr(space + 1, line - space - 1);
            // Digits alone are let through to ReadWholeNumber, so a sign or a blank in the length
            // is refused here. The upper bound keeps a single field to MaxFieldBytes.
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
                !ReadWholeNumber(digits.c_str(), 0LL, static_cast<long long>(MaxFieldBytes), written))
                return Fail(reason, "field " + name + " has a bad length");
            const size_t length = static_cast<size_t>(written);
            const size_t start = line + 1;
            // The order of the three tests matters, as the sizes are unsigned. The value must fit
            // in what is left before its length is subtracted, and a byte must remain after it
            // before that byte is looked at. With "grid" and its line feed left, 5 bytes, a length
            // of 4 passes and a length of 5 leaves no room for the line feed.
            if (length > text.size() - start || text.size() - start - length < 1 || text[start + length] != '\n')
                return Fail(reason, "field " + name + " is cut short");
            // emplace keeps the first value and reports the second, so a repeated name is an error
            // and neither value silently wins.
            if (!fields.emplace(name, text.substr(start, length)).second)
                return Fail(reason, "field " + name + " comes twice");
            at = start + length + 1;
        }
        return true;
    }

    bool Has(const std::string& name) const { return fields.count(name) != 0; }

    // The other readers of fields get their text through here, and this is where a name is marked
    // as used for AllUsed. Has does not mark it: a field that was only asked about still counts as
    // unknown at the end. A missing field that is not required answers true and leaves out as it
    // was.
    bool Text(const std::string& name, std::string& out, std::string* reason, bool required = true) {
        auto it = fields.find(name);
        if (it == fields.end()) return required ? Fail(reason, "field " + name + " is missing") : true;
        out = it->second;
        used.emplace(name, true);
        return true;
    }

    // Both bounds are included. out is set only when the value passes, so a caller's default
    // survives a failure.
    bool Number(const std::string& name, long long low, long long high, long long& out, std::string* reason) {
        std::string text;
        if (!Text(name, text, reason)) return false;
        long long value = 0;
        if (!Bare(text) || !ReadWholeNumber(text.c_str(), low, high, value))
            return Fail(reason, "field " + name + " is not a whole number from " + std::to_string(low) + " to " +
                                    std::to_string(high));
        out = value;
        return true;
    }

    // The cast to T is not checked here: low and high have to lie within what T can hold, as
    // INT_MAX does for an int.
    template <typename T>
    bool Whole(const std::string& name, long long low, long long high, T& out, std::string* reason) {
        long long value = 0;
        if (!Number(name, low, high, value, reason)) return false;
        out = static_cast<T>(value);
        return true;
    }

    bool Flag(const std::string& name, bool& out, std::string* reason) {
        long long value = 0;
        if (!Number(name, 0, 1, value, reason)) return false;
        out = value != 0;
        return true;
    }

    // anyValue: NaN and the infinities too (a no-data value may be NaN).
    bool Real(const std::string& name, double& out, std::string* reason, bool anyValue = false) {
        std::string text;
        if (!Text(name, text, reason)) return false;
        double value = 0.0;
        // The words for NaN and the infinities are tried first, because the reader below takes
        // finite numbers only. Without anyValue they fall through to it and are refused.
        if (anyValue && NotFinite(text, value)) {
            out = value;
            return true;
        }
        if (!Bare(text) || !ReadFiniteDecimal(text.c_str(), value))
            return Fail(reason, "field " + name + " is not a finite number");
        out = value;
        return true;
    }

    bool Doubles(const std::string& prefix, double* values, int count, std::string* reason) {
        for (int i = 0; i < count; ++i)
            if (!Real(prefix + std::to_string(i), values[i], reason)) return false;
        return true;
    }

    bool Survey(const std::string& prefix, SurveyAnswer& answer, std::string* reason) {
        // Starts from a fresh answer, so that nothing from an earlier use of the object remains
        // beside the fields read now.
        answer = SurveyAnswer();
        RasterSurvey& f = answer.survey;
        if (!Flag(prefix + "opened", answer.opened, reason)) return false;
        if (!answer.opened) return Text(prefix + "reason", answer.reason, reason);
        int reference = 0;
        if (!Whole(prefix + "width", 0, INT_MAX, f.width, reason) || !Whole(prefix + "height", 0, INT_MAX, f.height, reason) ||
            !Whole(prefix + "bands", 0, 1 << 20, f.bands, reason) || !Flag(prefix + "bytesamples", f.firstBandByte, reason) ||
            !Flag(prefix + "picture", f.picture, reason) || !Text(prefix + "driver", f.driver, reason) ||
            !Text(prefix + "subdataset", f.subdataset, reason) || !Whole(prefix + "reference", 0, 3, reference, reason) ||
            !Whole(prefix + "zone", 0, 60, f.utmZone, reason) || !Flag(prefix + "south", f.utmSouth, reason) ||
            !Text(prefix + "referencename", f.referenceName, reason) || !Text(prefix + "unit", f.heightUnit, reason) ||
            !Flag(prefix + "lonlat", f.lonLatAxes, reason))
            return false;
        // The range 0 to 3 was checked when the number was read, which is what allows the cast. A
        // new RasterReference value beyond 3 needs that bound raised as well.
        f.reference = static_cast<RasterReference>(reference);
        // "gt0" decides whether there is a placement, and then all six numbers are required. A
        // lone "gt3" without "gt0" is not read here and ends as an unknown field in AllUsed.
        f.hasGeoTransform = Has(prefix + "gt0");
        if (f.hasGeoTransform && !Doubles(prefix + "gt", f.gt, 6, reason)) return false;
        f.hasCentre = Has(prefix + "lon");
        return !f.hasCentre || (Real(prefix + "lon", f.centreLon, reason) && Real(prefix + "lat", f.centreLat, reason));
    }

    // A whole number of at most 20 digits without sign, as the writer
    // writes it; false otherwise.
    static bool Unsigned(const std::string& text, uint64_t high, uint64_t& out) {
        // Twenty digits are as many as the largest 64-bit value has, 18446744073709551615.
        if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
        uint64_t value = 0;
        for (char c : text) {
            const uint64_t digit = uint64_t(c - '0');
            if (value > (high - digit) / 10) return false;
            value = value * 10 + digit;
        }
        out = value;
        return true;
    }

    // For values that may need all 64 bits, which Number, working in long long, could not hold.
    bool Large(const std::string& name, uint64_t& out, std::string* reason) {
        std::string text;
        if (!Text(name, text, reason)) return false;
        if (!Unsigned(text, UINT64_MAX, out)) return Fail(reason, "field " + name + " is not a whole number");
        return true;
    }

    // A layout's fields but the grid's size; its Check is the caller's.
    bool Layout(RawGridLayout& layout, std::string* reason) {
        std::string sample;
        int count = 0;
        if (!Text("sample", sample, reason) || !Flag("bigendian", layout.bigEndian, reason) ||
            !Whole("blockwidth", 1, INT_MAX, layout.blockWidth, reason) ||
            !Whole("blockheight", 1, INT_MAX, layout.blockHeight, reason) ||
            !Large("file.device", layout.file.device, reason) || !Large("file.inode", layout.file.inode, reason) ||
            !Large("file.size", layout.file.size, reason) ||
            !Whole("file.mtime", LLONG_MIN, LLONG_MAX, layout.file.mtimeSeconds, reason) ||
            !Whole("file.mtimens", 0, 999999999, layout.file.mtimeNanoseconds, reason) ||
            !Whole("blocks", 1, static_cast<long long>(RawGridLayout::MaxBlocks), count, reason))
            return false;
        if (!RawGridLayout::SampleNamed(sample, layout.sample)) return Fail(reason, "sample type " + sample + " is unknown");
        // The data file is looked for in the named file's folder only.
        if (Has("datafile") && (!Text("datafile", layout.dataFile, reason) || !RawGridLayout::PlainFileName(layout.dataFile)))
            return Fail(reason, "field datafile is not the name of a file in the grid's folder");
        // Reserving by a number from the message is bounded here: count was read with
        // RawGridLayout::MaxBlocks as its upper limit.
        layout.blocks.reserve(size_t(count));
        // Reads blocklist0, blocklist1 and so on until count blocks are there. The loop comes to
        // an end because a missing or empty field fails and each accepted line adds at least one
        // block. Blocklist fields left over after the last block are not read and so fail in
        // AllUsed.
        for (size_t field = 0; layout.blocks.size() < size_t(count); ++field) {
            std::string lines;
            const std::string name = "blocklist" + std::to_string(field);
            if (!Text(name, lines, reason)) return false;
            size_t at = 0;
            while (at < lines.size()) {
                // Each line needs its line feed, the last one too. A line that comes when the
                // count is already reached is refused before it is unpacked.
                const size_t end = lines.find('\n', at);
                if (end == std::string::npos || layout.blocks.size() >= size_t(count))
                    return Fail(reason, "field " + name + " holds more or other than its blocks");
                if (!Block(lines.substr(at, end - at), layout, size_t(count)))
                    return Fail(reason, "field " + name + " has a bad run of blocks");
                at = end + 1;
            }
            if (lines.empty()) return Fail(reason, "field " + name + " is empty");
        }
        return true;
    }

    // True when every field was read: an unknown one is refused.
    bool AllUsed(std::string* reason) const {
        // Has to run after all the other reads, since it compares the fields with the names that
        // Text has handed out by then.
        for (const auto& field : fields)
            if (!used.count(field.first)) return Fail(reason, "field " + field.first + " is unknown");
        return true;
    }

    // Answers false in every case, so that a caller can set the reason and return in one
    // statement. reason may be null when nobody wants the words.
    static bool Fail(std::string* reason, const std::string& text) {
        if (reason) *reason = text;
        return false;
    }

private:
    // One line "column row offset bytes count" of a layout's runs of
    // blocks, its blocks added to it; false for a bad line, or a run past
    // the grid's blocks or beyond the count the layout gave.
    static bool Block(const std::string& line, RawGridLayout& layout, size_t count) {
        uint64_t values[5];
        size_t at = 0;
        for (int k = 0; k < 5; ++k) {
            // The first four numbers end at a space and the fifth takes the rest of the line. A
            // sixth word would therefore become part of the fifth, whose space Unsigned refuses;
            // two spaces in a row give an empty number, refused as well.
            const size_t end = k < 4 ? line.find(' ', at) : line.size();
            const uint64_t high = k < 2 ? uint64_t(INT_MAX) : k == 4 ? uint64_t(count) : UINT64_MAX;
            if (end == std::string::npos || !Unsigned(line.substr(at, end - at), high, values[k])) return false;
            at = end + 1;
        }
        const uint64_t run = values[4];
        const int64_t across = layout.BlocksAcross();
        // A run may not be longer than the blocks still missing, so the list never grows past
        // count. The subtraction cannot go below zero, because Layout calls this only while blocks
        // are missing. A column has to lie within the grid's row of blocks.
        if (run < 1 || run > count - layout.blocks.size() || across < 1 || values[0] >= uint64_t(across)) return false;
        // The run's blocks in the file: no offset past 2^64.
        if (values[3] != 0 && (run - 1) > (UINT64_MAX - values[2]) / values[3]) return false;
        // Blocks are numbered in reading order, and column and row come back by division. With 4
        // blocks across, "3 1 1000 50 3" starts at 1 * 4 + 3 = 7 and gives column 3 row 1 at 1000,
        // column 0 row 2 at 1050 and column 1 row 2 at 1100.
        const uint64_t start = values[1] * uint64_t(across) + values[0];
        for (uint64_t k = 0; k < run; ++k) {
            const uint64_t index = start + k;
            RawGridLayout::Block block;
            block.column = int(index % uint64_t(across));
            // Tested before the cast, since a run can start at an allowed row and go on past the
            // largest int. Blocks already added then stay in layout; that does no harm to the
            // caller of DecodeReply::Parse, whose out is set only on success.
            if (index / uint64_t(across) > uint64_t(INT_MAX)) return false;
            block.row = int(index / uint64_t(across));
            block.offset = values[2] + k * values[3];
            block.bytes = values[3];
            layout.blocks.push_back(block);
        }
        return true;
    }

    // A number as the writer writes it: one word, without blanks (which the
    // readers of numbers allow around one) or a NUL (where the text they
    // read would end).
    static bool Bare(const std::string& text) {
        // The length 7 is needed: without it the string would end at the NUL and the NUL would not
        // be among the characters looked for.
        return !text.empty() && text.find_first_of(std::string(" \t\n\r\v\f\0", 7)) == std::string::npos;
    }
    // NaN or an infinity as std::to_chars writes it: true with the value.
    static bool NotFinite(const std::string& text, double& value) {
        // Both spellings give the same quiet NaN, so the sign of a NaN is not carried over.
        if (text == "nan" || text == "-nan") value = std::numeric_limits<double>::quiet_NaN();
        else if (text == "inf") value = std::numeric_limits<double>::infinity();
        else if (text == "-inf") value = -std::numeric_limits<double>::infinity();
        else return false;
        return true;
    }

    // The fields by name, as Split found them; used holds the names that were read, and only its
    // keys count.
    std::map<std::string, std::string> fields;
    std::map<std::string, bool> used;
};

// Indexed by the value of DecodeRequest::Op, so the order has to be that of the enum. A new
// operation needs its word here and OpCount raised, or Parse will not find it.
const char* const OpNames[] = {"describe", "grid", "picturesurvey", "pictureframe", "picture"};
const int OpCount = 5;

}  // namespace

// ---- DecodeRequest ----

std::string DecodeRequest::Encode() const {
    FieldWriter w;
    w.Text("op", OpNames[static_cast<int>(op)]);
    w.Text("path", path);
    w.Number("internal", internalGeoreference);
    w.Text("target", frame.target);
    w.Text("assumedsource", frame.assumedSource);
    // Optional parts are written only when they are set, and Parse tells from the presence of
    // their first field that they are there. The same holds for the placement, stream and layout
    // below.
    if (frame.hasCut) w.Doubles("cut", frame.cut, 4);
    w.Number("band", band);
    w.Number("maxcells", maxCells);
    if (hasPlacement) {
        w.Doubles("placement", placement, 6);
        w.Text("placementreference", placementReference);
    }
    if (stream) w.Number("stream", 1);
    if (acceptLayout) w.Number("layout", 1);
    return w.text;
}

bool DecodeRequest::Parse(const std::string& text, DecodeRequest& out, std::string* reason) {
    FieldReader r;
    DecodeRequest request;
    std::string op;
    // The chain stops at the first field that fails, so reason names that one. All of it goes into
    // a local request; out is touched only at the end, when every check has passed.
    if (!r.Split(text, reason) || !r.Text("op", op, reason) || !r.Text("path", request.path, reason) ||
        !r.Flag("internal", request.internalGeoreference, reason) || !r.Text("target", request.frame.target, reason) || !r.Text("assumedsource", request.frame.assumedSource, reason) ||
        !r.Whole("band", 1, 1 << 20, request.band, reason) ||
        !r.Whole("maxcells", 0, int64_t(1) << 40, request.maxCells, reason))
        return false;
    request.hasPlacement = r.Has("placement0");
    if (request.hasPlacement && (!r.Doubles("placement", request.placement, 6, reason) ||
                                 !r.Text("placementreference", request.placementReference, reason)))
        return false;
    request.frame.hasCut = r.Has("cut0");
    if (request.frame.hasCut) {
        const double* c = request.frame.cut;
        if (!r.Doubles("cut", request.frame.cut, 4, reason)) return false;
        // West before east and south before north, on the globe in degrees
        // (longitudes of either convention) or within a projected grid's
        // coordinates.
        if (!(c[0] < c[2] && c[1] < c[3] && std::fabs(c[0]) <= 1e9 && std::fabs(c[1]) <= 1e9 &&
              std::fabs(c[2]) <= 1e9 && std::fabs(c[3]) <= 1e9))
            return FieldReader::Fail(reason, "the cut is no area");
    }
    if (r.Has("stream") && !r.Flag("stream", request.stream, reason)) return false;
    if (r.Has("layout") && !r.Flag("layout", request.acceptLayout, reason)) return false;
    if (!r.AllUsed(reason)) return false;
    int which = -1;
    for (int i = 0; i < OpCount; ++i)
        if (op == OpNames[i]) which = i;
    if (which < 0) return FieldReader::Fail(reason, "operation " + op + " is unknown");
    // A std::string can hold a NUL, but a call that takes path.c_str(), like the stat in
    // FileHeldWhole, would stop at it and see another, shorter path.
    if (request.path.empty() || request.path.find('\0') != std::string::npos)
        return FieldReader::Fail(reason, "the path is empty or holds a NUL");
    request.op = static_cast<Op>(which);
    // These two rules need the operation, so they come after its name was looked up. A flag sent
    // as 0 is allowed with any operation.
    if (request.stream && request.op != Op::Picture)
        return FieldReader::Fail(reason, "only a picture is streamed");
    if (request.acceptLayout && request.op != Op::Grid)
        return FieldReader::Fail(reason, "only a grid is answered by its layout");
    out = request;
    return true;
}

// ---- DecodeReply ----

std::string DecodeReply::Encode() const {
    FieldWriter w;
    w.Number("ok", ok);
    if (!ok) w.Text("reason", reason);
    if (hasTests) {
        w.Number("holdsgrid", holdsGrid);
        w.Number("holdswide", holdsWideSamples);
        w.Number("holdsterrain", holdsTerrain);
        w.Text("claimedby", claimedBy);
    }
    if (hasSurvey) w.Survey("survey.", survey);
    if (hasPlace) {
        w.Doubles("gt", gt, 6);
        w.Number("warped", warped);
        if (hasNoData) w.Real("nodata", noData);
    }
    if (!reports.empty()) {
        // Reports beyond MaxMessages are left out, the first ones kept. The number written is the
        // shortened one, as Parse refuses a higher one and then expects exactly that many
        // messages.
        const size_t count = std::min(reports.size(), size_t(MaxMessages));
        w.Number("messages", static_cast<long long>(count));
        for (size_t i = 0; i < count; ++i) {
            const std::string prefix = "message" + std::to_string(i) + ".";
            w.Number(prefix + "warning", reports[i].warning);
            w.Text(prefix + "file", reports[i].file);
            w.Text(prefix + "text", reports[i].text);
        }
    }
    // The payload's kind is required and comes last in a reply without
    // samples: such a reply cut short anywhere lacks it or ends inside a
    // field, and does not parse, so one that parses is whole.
    // So does a layout's: its size comes after the payload's kind.
    if (payload == Payload::Layout) w.Layout(layout);
    // Indexed by the value of Payload, so the words stand in the enum's order; Parse compares with
    // the same words.
    static const char* const payloads[] = {"none", "picture", "cells", "layout"};
    w.Text("payload", payloads[static_cast<int>(payload)]);
    if (payload != Payload::None) {
        w.Number("width", width);
        w.Number("height", height);
        if (payload != Payload::Layout) w.Number("bytes", static_cast<long long>(bytes));
    }
    return w.text;
}

uint64_t DecodeRequest::FileHeldWhole() const {
    struct stat info;
    // stat follows links, so a link to a regular file counts with that file's size. When stat
    // fails the answer is 0 too, and the test for a size above 0 comes before the cast to
    // unsigned.
    if (op != Op::Picture || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return 0;
    return uint64_t(info.st_size);
}

bool DecodeReply::Parse(const std::string& text, int64_t maxCells, DecodeReply& out, std::string* reason) {
    FieldReader r;
    DecodeReply reply;
    std::string payload;
    if (!r.Split(text, reason) || !r.Flag("ok", reply.ok, reason)) return false;
    // The reason is read for a refusal only. Sent along with ok 1 it would stay unread and make
    // the reply fail in AllUsed.
    if (!reply.ok && !r.Text("reason", reply.reason, reason)) return false;
    reply.hasTests = r.Has("holdsgrid");
    if (reply.hasTests && (!r.Flag("holdsgrid", reply.holdsGrid, reason) ||
                           !r.Flag("holdswide", reply.holdsWideSamples, reason) ||
                           !r.Flag("holdsterrain", reply.holdsTerrain, reason) ||
                           !r.Text("claimedby", reply.claimedBy, reason)))
        return false;
    reply.hasSurvey = r.Has("survey.opened");
    if (reply.hasSurvey && !r.Survey("survey.", reply.survey, reason)) return false;
    reply.hasPlace = r.Has("gt0");
    if (reply.hasPlace && (!r.Doubles("gt", reply.gt, 6, reason) || !r.Flag("warped", reply.warped, reason)))
        return false;
    reply.hasNoData = r.Has("nodata");
    if (reply.hasNoData && !r.Real("nodata", reply.noData, reason, true)) return false;
    // Encode leaves the field out when there are no reports, so its absence means none. The bound
    // of MaxMessages limits how often the loop below can run.
    if (r.Has("messages")) {
        int count = 0;
        if (!r.Whole("messages", 0, MaxMessages, count, reason)) return false;
        for (int i = 0; i < count; ++i) {
            const std::string prefix = "message" + std::to_string(i) + ".";
            Report report;
            if (!r.Flag(prefix + "warning", report.warning, reason) || !r.Text(prefix + "file", report.file, reason) ||
                !r.Text(prefix + "text", report.text, reason))
                return false;
            reply.reports.push_back(report);
        }
    }
    if (!r.Text("payload", payload, reason)) return false;
    if (payload == "none") {
        reply.payload = Payload::None;
    } else if (payload == "picture" || payload == "cells") {
        reply.payload = payload == "picture" ? Payload::Picture : Payload::Cells;
        long long bytes = 0;
        if (!r.Whole("width", 1, INT_MAX, reply.width, reason) || !r.Whole("height", 1, INT_MAX, reply.height, reason) ||
            !r.Number("bytes", 1, LLONG_MAX, bytes, reason))
            return false;
        reply.bytes = static_cast<uint64_t>(bytes);
        // Width and height are at most 2^31 - 1, so the product is below 2^62 and four times it
        // still fits in 64 bits; the comparison with bytes below cannot wrap round. A grid of 3 by
        // 2 cells must announce 24 bytes.
        const int64_t count = int64_t(reply.width) * int64_t(reply.height);  // both below 2^31
        if (reply.payload == Payload::Picture && !PictureLimits::SizeAccepted(reply.width, reply.height))
            return FieldReader::Fail(reason, "the picture's size is beyond the reader's bounds");
        // Holds for pictures as well as for cells. A maxCells of 0 or less sets no limit here.
        if (maxCells > 0 && count > maxCells)
            return FieldReader::Fail(reason, "the grid has more cells than were asked for");
        if (reply.bytes != static_cast<uint64_t>(count) * 4)
            return FieldReader::Fail(reason, "the payload's length does not agree with its width and height");
    } else if (payload == "layout") {
        reply.payload = Payload::Layout;
        if (!r.Whole("width", 1, INT_MAX, reply.width, reason) || !r.Whole("height", 1, INT_MAX, reply.height, reason))
            return false;
        // Set before the layout's fields are read: r.Layout reads no grid size itself, and
        // unpacking the runs asks the layout how many blocks lie across.
        reply.layout.width = reply.width;
        reply.layout.height = reply.height;
        if (!r.Layout(reply.layout, reason)) return false;
        if (!reply.layout.Check(maxCells, reason)) return false;
    } else {
        return FieldReader::Fail(reason, "payload " + payload + " is unknown");
    }
    // Comes after the branches above, as each kind of payload reads its own fields. A layout reply
    // with a "bytes" field, for instance, is refused here.
    if (!r.AllUsed(reason)) return false;
    // The only place where out changes, so a caller whose reply was refused still has what it had
    // before.
    out = std::move(reply);
    return true;
}
