// The CONVERSION_GRID section reader: header keywords, coordinate blocks and
// the value records in every layout, then transposition, row inversion and
// valid bounds.
#include "geodata/ConversionGrid.h"
#include "core/Messages.h"
#include "core/NumberReaders.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "core/CoordinateText.h"

// Loads a grid section in stages: the header lines set the layout fields, the coordinate lists are
// read or generated, and the value records follow. ReadValues gathers records along the file's own
// axis, stores them row-major, and only then reverses axes and applies the valid bounds. Take
// feeds value tokens to the record readers and shares token, tokenPending and bodyEnded with them.
// A failure in any of these stages ends the load.
const float NoDataValue = -std::numeric_limits<float>::infinity();

// The words come from the same macro as the Keyword enum, so a new word is added there and not
// here.
const char* const ConversionGrid::Keywords[] = {KV_CONVERSION_GRID_WORDS(KV_KEYWORD_WORD) ""};

namespace {

// The text goes in as an argument, so a percent sign in it is not read as a format.
void Error(const char* text) { Messages::RefusePrinted("%s", text); }

bool LooksNumeric(const std::string& token) {
    if (token.empty()) return false;
    char c = token[0];
    // Only the first character decides: "-abc" passes, while "END" and "nan" do not.
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
}

// A numeric token's value; missing for anything that is not a finite number.
float ValueOf(const std::string& token) {
    if (!LooksNumeric(token)) return NoDataValue;
    double v = LeadingFileNumber(token.c_str());
    // The size is tested before the cast, because converting a double beyond the float range is
    // undefined; 1e39 becomes missing.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return NoDataValue;
    return static_cast<float>(v);
}

}  // namespace

ConversionGrid::ConversionGrid() {
    SetFileType("CONVERSION_GRID", 1, 0);
    SetKeywords(Keywords);
}

ConversionGrid::~ConversionGrid() = default;

void ConversionGrid::SetValidRange(int mode, float a, float b) {
    // The mode is a pair of bits that ApplyValidBounds tests separately: 1 for the high bound, 2
    // for the low one, so 3 turns on both.
    validMode = mode;
    if (mode == 1) validHigh = a;
    if (mode == 2) validLow = a;
    if (mode == 3) {
        validLow = a;
        validHigh = b;
    }
}

void ConversionGrid::SetCellSizeX(float size) {
    cellX = size;
    // With both sizes known both axes can be generated, so records carry no coordinate of their
    // own. Whichever of the two setters runs second clears the flag.
    if (cellY != 0) perRecord = false;
}

void ConversionGrid::SetCellSizeY(float size) {
    cellY = size;
    if (cellX != 0) perRecord = false;
}

// ---- loading -------------------------------------------------------------

int ConversionGrid::Load() {
    // A file handed over by its owner stays open for it; one opened here is
    // closed with the grid.
    if (input)
        Persistence::ReadHeader();  // the BEGIN line at the current position
    else if (OpenForLoad(nullptr))
        return 1;
    // The header has to come first, since ReadBody chooses its path from the layout, counts and
    // cell sizes set there.
    if (ReadHeader() != 0) return 1;
    return ReadBody();
}

int ConversionGrid::ReadHeader() {
    std::printf("Reading %s ... \n", GetFileName() ? GetFileName() : "");
    std::fflush(stdout);
    while (char** fields = ReadLine(true, true)) {
        int index = LookupKeyword(fields[0], false);
        if (index == K_END_HEADER) return 0;
        if (HandleHeaderLine(index)) return 1;
    }
    // A file that ends before END_HEADER is not refused here; the body is then read from the end
    // of the file.
    return 0;
}

int ConversionGrid::HandleHeaderLine(int index) {
    int n = FieldCount();
    // Absent words become empty strings, so their first character can be tested without looking at
    // the field count.
    const char* w1 = n > 1 ? Field(1) : "";
    const char* w2 = n > 2 ? Field(2) : "";
    int i = 1;
    switch (index) {
        case K_LAYOUT: {
            int layout = LookupKeyword(w1, false);
            if (layout == K_COLUMN_MAJOR) {
                rowMajor = false;
            } else if (layout == K_LITERAL) {
                rowMajor = true;
                perRecord = false;
                // Counts from an earlier COLS_ROWS line are dropped. Listed coordinates then run
                // up to the delimiter and supply the counts themselves.
                cols = rows = -1;
            } else {
                rowMajor = true;
            }
            if (w2[0] == 'I') invertedRows = true;
            return 0;
        }
        case K_COLS_ROWS:
            cols = NextInt(i);
            rows = NextInt(i);
            return 0;
        case K_CELLSIZE: {
            // Implicit grids give x, y and value for each cell, so they need no size. For other
            // grids a size of 0 means that the coordinates of that axis are listed in the file.
            if (w1[0] == 'I') {
                cellX = cellY = 0;
                implicit = true;
                return 0;
            }
            bool variable = false;
            if (w1[0] == 'V') {
                cellX = 0;
                variable = true;
            } else {
                cellX = static_cast<float>(FieldAsDouble(1));
            }
            if (w2[0] == 'V') {
                cellY = 0;
                variable = true;
            } else {
                cellY = static_cast<float>(FieldAsDouble(2));
            }
            // The word counts only when at least one axis is variable: "CELLSIZE 0.5 VARIABLE
            // PER_RECORD" generates x in steps of 0.5 and takes each row's y from the start of its
            // record.
            if (variable && n > 3 && LookupKeyword(Field(3), false) == K_PER_RECORD) perRecord = true;
            return 0;
        }
        case K_GRID_ORIGIN:
            originX = static_cast<float>(NextDouble(i));
            originY = static_cast<float>(NextDouble(i));
            // An origin of 0 is a legal value, so a separate flag tells GenerateCoords whether one
            // was given.
            originGiven = true;
            return 0;
        case K_SHAPE:
            shape = LookupKeyword(w1, false);
            // Any other word would read a partial grid's bounds as values.
            if (shape != K_FULLGRID && shape != K_PARTIAL) {
                Messages::RefusePrinted("Unknown SHAPE %s; should be FULLGRID or PARTIAL\n", w1);
                std::fflush(stderr);
                return 1;
            }
            return 0;
        case K_VALID_DATA: {
            int mode = LookupKeyword(w1, false);
            if (mode == K_LESS_THAN) {
                SetValidRange(1, static_cast<float>(FieldAsDouble(2)), 0);
            } else if (mode == K_GREATER_THAN) {
                SetValidRange(2, static_cast<float>(FieldAsDouble(2)), 0);
            } else if (mode == K_BETWEEN) {
                SetValidRange(3, static_cast<float>(FieldAsDouble(2)), static_cast<float>(FieldAsDouble(3)));
            } else {
                Messages::RefusePrinted("Invalid range specifier: %s.\n", w1);
                Error("Must be LESS_THAN, GREATER_THAN, or BETWEEN.\n");
                return 1;
            }
            return 0;
        }
        case K_SECTION_DELIMITER:
            if (n > 1) delimiter = w1;
            return 0;
        default:
            return 0;  // other words of the table are ignored
    }
}

int ConversionGrid::ReadBody() {
    values.clear();
    xCoords.clear();
    yCoords.clear();
    if (implicit) {
        if (cols == 0 || rows == 0) {
            Error("Missing CELLSIZE data.  CELLSIZE must be present when using CELLSIZE IMPLICIT\n");
            return 1;
        }
        if (shape != K_FULLGRID) {
            Error("SHAPE must be FULLGRID when using CELLSIZE IMPLICIT\n");
            return 1;
        }
        // The product is formed in long long because two int counts from a file can overflow an
        // int.
        if (cols < 0 || rows < 0 || static_cast<long long>(cols) * rows > MaxCells) {
            Error("Bad or missing data in COLS_ROWS declaration.\n");
            return 1;
        }
        // ReadRecord writes these coordinates by index as the triples arrive, so both lists need
        // their full size before any value is read.
        xCoords.assign(cols, 0.0f);
        yCoords.assign(rows, 0.0f);
        return ReadValues();
    }
    // The axis that runs along a record comes first. The other one is skipped here when each
    // record opens with its own coordinate, which ReadRecords then collects.
    if (rowMajor) {
        if (ReadXCoords()) return 1;
        if (!perRecord && ReadYCoords()) return 1;
    } else {
        if (ReadYCoords()) return 1;
        if (!perRecord && ReadXCoords()) return 1;
    }
    return ReadValues();
}

int ConversionGrid::GenerateCoords(std::vector<float>& out, int count, float cell, float origin) {
    bool ok = count >= 1 && cell > 0 && originGiven && count <= MaxCells;
    // Each condition is tested again on its own, so one failed load names everything that is
    // missing.
    if (!ok) {
        Error("Error generating regularly spaced ConversionGrid coordinates:\n");
        if (count < 1 || count > MaxCells) Error("Bad or missing data in COLS_ROWS declaration.\n");
        if (!(cell > 0)) Error("Missing CELLSIZE data.\n");
        if (!originGiven) Error("Missing GRID_ORIGIN data.\n");
        return 1;
    }
    out.resize(count);
    // Each node is computed from the origin rather than from its neighbour, so rounding errors do
    // not add up: origin 10 and cell 0.5 give 10, 10.5, 11.
    for (int i = 0; i < count; ++i) out[i] = origin + i * cell;
    return 0;
}

int ConversionGrid::ReadXCoords() {
    // Any nonzero size selects a regular axis, so a negative one also goes to GenerateCoords and
    // is refused there.
    if (cellX != 0) return GenerateCoords(xCoords, cols, cellX, originX);
    int count = cols;
    if (!ReadNumberList(&count, -1, xCoords)) return 1;
    // The count goes in as the expected length, or 0 or less for an open list, and comes back as
    // the number read.
    cols = count;
    return 0;
}

int ConversionGrid::ReadYCoords() {
    if (cellY != 0) return GenerateCoords(yCoords, rows, cellY, originY);
    int count = rows;
    if (!ReadNumberList(&count, -1, yCoords)) return 1;
    rows = count;
    return 0;
}

bool ConversionGrid::ReadToken(std::string& token) {
    token.clear();
    int c;
    while ((c = std::getc(input)) != EOF && std::isspace(c)) {
    }
    if (c == EOF) return false;
    while (c != EOF && !std::isspace(c)) {
        // Characters past the limit are still consumed, otherwise the tail of a long token would
        // be read as the next one.
        if (token.size() < 255) token += static_cast<char>(c);
        c = std::getc(input);
    }
    // Putting the separator back leaves the file position right at the token's end, which
    // ReadNumberList compares with its limit.
    if (c != EOF) std::ungetc(c, input);
    return true;
}

ConversionGrid::Got ConversionGrid::Next(std::string& token) {
    if (!input || !ReadToken(token)) return GotEnd;
    // The delimiter has been consumed by now, so the next read starts after it.
    return token == delimiter ? GotDelimiter : GotToken;
}

bool ConversionGrid::ReadNumberList(int* count, long limit, std::vector<float>& out) {
    out.clear();
    if (!input) {
        Error("Unexpected end of file.\n");
        return false;
    }
    std::string token;
    // A known count is taken literally and the delimiter is not looked for: with 3 expected, "1 2
    // END" is refused at END.
    if (*count > 0) {
        if (*count > MaxCells) {
            Error("Bad or missing data in COLS_ROWS declaration.\n");
            return false;
        }
        for (int i = 0; i < *count; ++i) {
            if (!ReadToken(token)) {
                Error("Unexpected end of file.\n");
                return false;
            }
            if (!LooksNumeric(token)) {
                Messages::RefusePrinted("Unexpected token: %s\n", token.c_str());
                return false;
            }
            out.push_back(static_cast<float>(LeadingFileNumber(token.c_str())));
        }
        return true;
    }
    out.reserve(100);
    for (;;) {
        if (!ReadToken(token)) {
            Error("Unexpected end of file.\n");
            return false;
        }
        if (token == delimiter) break;
        if (limit >= 0) {
            // A token ending past the limit belongs to the next line. In this mode words that are
            // not numbers are counted too, as the caller wants only the count.
            if (std::ftell(input) > limit) break;
        } else if (!LooksNumeric(token)) {
            Messages::RefusePrinted("Unexpected token: %s\n", token.c_str());
            return false;
        }
        if (static_cast<long long>(out.size()) >= MaxCells) {
            Error("Can't allocate conversion grid!\n");
            return false;
        }
        out.push_back(static_cast<float>(LeadingFileNumber(token.c_str())));
    }
    *count = static_cast<int>(out.size());
    return true;
}

void ConversionGrid::UpdateRange(float v) {
    // The tests are independent because the range starts inverted: a first value of 5 has to
    // become both ends.
    if (v < minValue) minValue = v;
    if (v > maxValue) maxValue = v;
}

int ConversionGrid::ReadValues() {
    Records records;
    records.byColumns = !rowMajor;
    records.partial = shape == K_PARTIAL;
    records.length = records.byColumns ? rows : cols;
    records.count = records.byColumns ? cols : rows;

    if (records.byColumns) std::swap(cellX, cellY);
    // The destructor undoes the swap on every way out, including the early returns below.
    struct Restore {
        ConversionGrid* g;
        bool on;
        ~Restore() {
            if (on) std::swap(g->cellX, g->cellY);
        }
    } restore{this, records.byColumns};

    if (records.length <= 0 && records.count <= 0 && MeasureRecordLength(records)) return 1;
    if (records.length <= 0 || records.length > MaxCells ||
        (records.count > 0 && static_cast<long long>(records.length) * records.count > MaxCells)) {
        Error("Can't allocate conversion grid!\n");
        return 1;
    }
    if (ReadRecords(records)) return 1;
    // The steps after this one address a cell as row * cols + column, so the records must be in
    // row-major order first.
    if (StoreRecords(records)) return 1;
    if (invertedRows) InvertRows();
    if (OrderCoordinates()) return 1;
    // The bounds can remove the last valid values and they rebuild the range, so they must run
    // before the test below looks at it.
    if (validMode) ApplyValidBounds();
    // A grid of cells none of which holds a value would resample to flat
    // invented terrain.
    if (rows > 0 && cols > 0 && !(minValue <= maxValue))
        return Refuse("no value of the %d x %d conversion grid is valid%s; refused", rows, cols,
                      validMode ? " within its VALID_DATA bounds" : "");
    ReportLoaded();
    return 0;
}

int ConversionGrid::Refuse(const char* format, ...) const {
    va_list args;
    va_start(args, format);
    // The first vsnprintf only measures, and it uses up its argument list, so it works on a copy
    // and leaves the original for the second call.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The extra byte is for the terminating null, which lands on the string's own terminator.
    if (length > 0) std::vsnprintf(&text[0], text.size() + 1, format, args);
    va_end(args);
    std::fprintf(stderr, "%s: %s\n", GetFileName() ? GetFileName() : "conversion grid", text.c_str());
    std::fflush(stderr);
    Messages::Refuse("", text);
    return 1;
}

int ConversionGrid::MeasureRecordLength(Records& records) {
    long start = std::ftell(input);
    int c;
    // Blank lines ahead of the values are skipped, so the line measured is the first one with text
    // on it.
    while ((c = std::getc(input)) != EOF && std::isspace(c)) {
    }
    while (c != EOF && c != '\n') c = std::getc(input);
    long limit = std::ftell(input);
    std::fseek(input, start, SEEK_SET);
    int counted = 0;
    std::vector<float> scratch;
    if (!ReadNumberList(&counted, limit, scratch)) return 1;
    std::fseek(input, start, SEEK_SET);
    // Numbers that are not cells are taken off: the record's own coordinate and the two bounds of
    // a partial record. Nine numbers with both present leave 6 cells.
    records.length = counted - (perRecord ? 1 : 0) - (records.partial ? 2 : 0);
    if (implicit) records.length /= 3;
    return 0;
}

bool ConversionGrid::Take() {
    // The member still holds the text put back, so clearing the flag is enough. Only one token can
    // be waiting at a time.
    if (tokenPending) {
        tokenPending = false;
        return true;
    }
    Got got = Next(token);
    // A delimiter leaves the flag alone, which lets ReadRecords tell a closed block from a file
    // that ran out.
    if (got == GotEnd) bodyEnded = true;
    return got == GotToken;
}

int ConversionGrid::ReadRecords(Records& records) {
    records.list.reserve(records.count > 0 ? records.count : 100);
    std::vector<float>& across = records.byColumns ? xCoords : yCoords;
    minValue = 1e8f;
    maxValue = -1e8f;
    bool warnedX = false;
    tokenPending = false;
    bodyEnded = false;
    for (;;) {
        // The count is checked before a token is asked for, so a complete grid reads nothing
        // beyond its last cell.
        if (records.count > 0 && static_cast<int>(records.list.size()) == records.count) break;
        if (!Take()) break;
        Unread();  // the token opens the record
        // The limit is checked before the record is allocated, because with an open count only the
        // file decides how many records come.
        if (static_cast<long long>(records.list.size() + 1) * records.length > MaxCells) {
            Error("Can't allocate conversion grid!\n");
            return 1;
        }
        // Cells start as missing, and those outside the bounds of a partial record stay that way.
        records.list.emplace_back(records.length, NoDataValue);
        size_t r = records.list.size() - 1;
        if (perRecord) {
            // This returns the token just put back, so it cannot fail; the record's cells follow
            // it.
            Take();
            if (across.size() <= r) across.resize(r + 1, 0.0f);
            across[r] = static_cast<float>(LeadingFileNumber(token.c_str()));
        }
        // A record cut short (by the end of the file or the delimiter)
        // would leave cells, and for implicit grids coordinates, never read.
        if (!ReadRecord(records, records.list.back(), r, warnedX))
            return Refuse("the conversion grid ends inside its %s %d; refused",
                          records.byColumns ? "column" : "row", static_cast<int>(r) + 1);
    }
    const int found = static_cast<int>(records.list.size());
    // With 10 records expected, a delimiter after 4 is refused, while a delimiter before the first
    // passes as an empty grid. The end of the file is refused in both cases.
    if (records.count > 0 && found < records.count) {
        if (bodyEnded)
            Messages::WarnPrinted("Short file (expected %d rows, but found %d)\n", records.count, found);
        // A body that ends at once is an empty grid; one that ends part way
        // is not the grid its header declares.
        if (bodyEnded || found > 0)
            return Refuse("the conversion grid holds %d of its %d %s; refused", found, records.count,
                          records.byColumns ? "columns" : "rows");
    }
    return 0;
}

bool ConversionGrid::ReadRecord(Records& records, std::vector<float>& record, size_t r, bool& warnedX) {
    std::vector<float>& along = records.byColumns ? yCoords : xCoords;
    std::vector<float>& across = records.byColumns ? xCoords : yCoords;
    int first = 0, end = records.length;
    // A partial record opens with its first cell and the one after its last: "2 5" fills cells 2,
    // 3 and 4. Both are clamped because they index the record, and a first cell at or past the end
    // reads no values.
    if (records.partial) {
        if (!Take()) return false;
        first = LeadingFileInteger(token.c_str());
        if (!Take()) return false;
        end = LeadingFileInteger(token.c_str());
        if (first < 0) first = 0;
        if (end > records.length) end = records.length;
    }
    for (int c = first; c < end; ++c) {
        if (implicit) {
            if (!Take()) return false;
            float x = static_cast<float>(LeadingFileNumber(token.c_str()));
            if (!Take()) return false;
            float y = static_cast<float>(LeadingFileNumber(token.c_str()));
            // A triple is x, y, value in either layout. Here a becomes the coordinate along the
            // record and b the one that belongs to the whole record.
            float a = records.byColumns ? y : x, b = records.byColumns ? x : y;
            // The record takes its coordinate from its first cell; those of later cells are not
            // compared with it.
            if (c == first) across[r] = b;
            // The first record defines the coordinates along the axis. Later records are compared
            // with it exactly, and a difference brings one warning but leaves the first record's
            // coordinate in place.
            if (r == 0) {
                along[c] = a;
            } else if (along[c] != a && !warnedX) {
                Messages::WarnPrinted("Warning!  New x-coordinate of %s given at %s, %s\n", CoordinateText(a).c_str(),
                              CoordinateText(along[c]).c_str(), CoordinateText(across[r]).c_str());
                Error("Supressing further such warnings...\n");
                warnedX = true;
            }
        }
        if (!Take()) return false;
        float v = ValueOf(token);
        record[c] = v;
        // A missing value stays out of the range, since negative infinity would become its
        // minimum.
        if (v != NoDataValue) UpdateRange(v);
    }
    return true;
}

int ConversionGrid::StoreRecords(Records& records) {
    std::vector<float>& along = records.byColumns ? yCoords : xCoords;
    std::vector<float>& across = records.byColumns ? xCoords : yCoords;
    const int recordLength = records.length;
    const int recordCount = static_cast<int>(records.list.size());
    // Every record needs its coordinate and every cell its own.
    if (static_cast<int>(along.size()) < recordLength || static_cast<int>(across.size()) < recordCount) {
        Messages::RefusePrinted("Conversion grid coordinates do not match its data (%d x %d values).\n", recordCount,
                        recordLength);
        return 1;
    }
    // Surplus coordinates are cut off, because reversing an axis turns the whole list and would
    // otherwise pair values with the wrong coordinates.
    along.resize(recordLength);
    across.resize(recordCount);

    if (records.byColumns) {
        Error("Transposing...\n");
        cols = recordCount;
        rows = recordLength;
        values.assign(static_cast<size_t>(cols) * rows, NoDataValue);
        // Cell r of column record c goes to r * cols + c: with 3 columns, cell 1 of record 2 lands
        // at index 5.
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r) values[static_cast<size_t>(r) * cols + c] = records.list[c][r];
    } else {
        rows = recordCount;
        cols = recordLength;
        values.clear();
        values.reserve(static_cast<size_t>(cols) * rows);
        for (const std::vector<float>& record : records.list)
            values.insert(values.end(), record.begin(), record.end());
    }
    return 0;
}

void ConversionGrid::InvertRows() {
    // Rows are exchanged from the outside inwards, each with its y coordinate. Of 5 rows, 0 and 4
    // then 1 and 3 change places, and row 2 stays.
    for (int i = 0, j = rows - 1; i < j; ++i, --j) {
        std::swap_ranges(values.begin() + static_cast<size_t>(i) * cols,
                         values.begin() + static_cast<size_t>(i + 1) * cols,
                         values.begin() + static_cast<size_t>(j) * cols);
        std::swap(yCoords[i], yCoords[j]);
    }
}

void ConversionGrid::ReverseColumns() {
    for (int r = 0; r < rows; ++r)
        std::reverse(values.begin() + static_cast<size_t>(r) * cols, values.begin() + static_cast<size_t>(r + 1) * cols);
    std::reverse(xCoords.begin(), xCoords.end());
}

namespace {

// +1 strictly ascending (or a single finite value), -1 strictly descending,
// 0 otherwise (a value that is not finite, a repeat or a turn).
int Direction(const std::vector<float>& coords) {
    for (float v : coords)
        if (!std::isfinite(v)) return 0;
    // An empty list also counts as ascending, so an axis without coordinates is not refused here.
    if (coords.size() < 2) return 1;
    // The first pair sets the direction for the rest. If the pair is equal, up is false and the
    // strict test fails at once, giving 0.
    const bool up = coords[1] > coords[0];
    for (size_t i = 1; i < coords.size(); ++i)
        if (up ? !(coords[i] > coords[i - 1]) : !(coords[i] < coords[i - 1])) return 0;
    return up ? 1 : -1;
}

}  // namespace

int ConversionGrid::OrderCoordinates() {
    // Values move with their coordinates when an axis is turned: x of 12, 11, 10 over the values
    // 1, 2, 3 becomes 10, 11, 12 over 3, 2, 1.
    const int x = Direction(xCoords), y = Direction(yCoords);
    if (x == 0 || y == 0)
        return Refuse("the conversion grid's %s coordinates are not finite and strictly ascending or "
                      "descending; refused", x == 0 ? "x" : "y");
    // The resampler looks coordinates up in ascending order.
    if (x < 0) ReverseColumns();
    if (y < 0) InvertRows();
    return 0;
}

void ConversionGrid::ReportLoaded() {
    std::fprintf(stderr, "Dimensions: %d x %d\n", rows, cols);
    std::fprintf(stderr, "Range: [%g, %g]\n", minValue, maxValue);
    std::fflush(stderr);
    std::printf("\nDone loading.\n");
    std::fflush(stdout);
}

void ConversionGrid::ApplyValidBounds() {
    Error("Checking valid data bounds...\n");
    // The range is built again from nothing, since the old one may rest on values that are dropped
    // below.
    minValue = 1e8f;
    maxValue = -1e8f;
    for (float& v : values) {
        // Negative infinity would pass a high bound and then enter the range as its minimum.
        if (v == NoDataValue) continue;
        // Both bounds are exclusive: LESS_THAN 100 keeps 99.5 and turns 100 into a missing value.
        if (((validMode & 1) && !(v < validHigh)) || ((validMode & 2) && !(v > validLow))) {
            v = NoDataValue;
            continue;
        }
        UpdateRange(v);
    }
}
