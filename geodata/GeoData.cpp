// The shared part of the tabular data sets; see GeoData.h.
#include "geodata/GeoData.h"
#include "core/Messages.h"
#include "core/NumberReaders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/InputMediator.h"
#include "geodata/ColourCode.h"
#include "geodata/GeoDataWords.h"
#include "pose/PosableStateBase.h"
#include "scene/Scene3D.h"

// Turns the header keywords of record-based data files into colour, size and text modes and a map
// from slots to file columns, then reads the records' sizes and texts and answers picks on them.
// HandleKeyword and its helpers fill the modes and columnMap. PrepareRecordArrays must follow the
// whole header, because it checks the map against N_COLUMNS and settles whether texts are kept.
// Records then come either from NEW lines, through ReadRecordLine and ReadRecordSizeAndText, or
// one per data line through ReadRecordColumns. Both ways grow the same arrays, and input that ends
// early or makes no sense cuts the set to the records already complete.
const char* const GeoData::SharedKeywords[SharedKeywordCount] = {KV_GEODATA_SHARED_KEYWORDS(KV_KEYWORD_WORD)};
namespace {
constexpr const char* kSharedWords[] = {KV_GEODATA_SHARED_KEYWORDS(KV_KEYWORD_WORD) nullptr};
// HandleKeyword passes an index it does not take to Object::HandleKeyword unchanged, so Object's
// words must stand at the same indices in this table.
static_assert(OpensWithObjectWords(kSharedWords), "the object's own words first");
}  // namespace

namespace {
// Arrays are reserved for at most this many records before any is read: a
// header's count alone must not claim memory the file never fills.
constexpr int kReserveLimit = 1 << 20;
}  // namespace

// Each slot starts at -1, meaning that no file column feeds it; a keyword line gives it one later.
GeoData::GeoData(int slots, const char* typeWord, const char* const* keywords)
    : Object(true, ObjectPickMask), slotCount(slots), columnMap(static_cast<size_t>(slots), -1) {
    SetFileType(typeWord, 1, 0);
    SetKeywords(keywords);
}

GeoData::~GeoData() = default;

// Answers a column counted from 0. An unset slot and a slot the class does not have both give -1,
// so callers need one test only.
int GeoData::ColumnOfSlot(int slot) const {
    if (slot < 0 || slot >= slotCount) return -1;
    return columnMap[static_cast<size_t>(slot)];
}

// In code mode the colour must come from the table: HandleColor has then overwritten
// constantColour[0] with the code's number, which is no red component.
const float* GeoData::ConstantColour() const {
    if (colourMode & ColourCodes) return ColourCodeTable[constantCode];
    return constantColour;
}

// The index is checked against texts as well as recordCount, since texts stays empty when
// PrepareRecordArrays turns texts off while textMode keeps its value. The pointer goes into texts
// and holds only until that array changes.
const std::string* GeoData::RecordText(int i) const {
    if (textMode == TextNone || i < 0 || i >= recordCount || i >= int(texts.size())) return nullptr;
    return &texts[static_cast<size_t>(i)];
}

// A record without a stored size counts as 1. sizeFactor is not applied here.
float GeoData::RecordSize(int i) const {
    if (i < 0 || i >= int(sizes.size())) return 1.0f;
    return sizes[static_cast<size_t>(i)];
}

// ---- Object slots ----

void GeoData::StateChanged(PosableStateBase* changed, PoseMask mask) {
    // AS_HEIGHT colours include the state's z (see AttributeOffset), so a move in z makes them
    // stale even though no attribute has changed.
    if ((colourMode & ColourAsHeight) && (mask & PoseZ)) ApplyTexture();
    Object::StateChanged(changed, mask);
}

void GeoData::RestartDraw() {
    progressivePosition = 0;
    progress = 0;
}

void GeoData::Explain(const uint32_t* names, int nameCount) {
    Scene3D* scene = Scene3D::Instance();
    if (scene && nameCount != 0 && names) {
        // The record number comes from the pick pass; it is checked like any
        // index, and the text goes to the panel as one word of data.
        const std::string* text = names[0] < uint32_t(recordCount) ? RecordText(int(names[0])) : nullptr;
        // A record without text adds nothing to the panel, but the base class still gives its own
        // explanation below.
        if (text) {
            scene->AppendObjectInfo(text->c_str(), true);
            scene->AppendObjectInfo("--- Generic Info:---\n", false);
        }
    }
    Object::Explain(names, nameCount);
}

bool GeoData::Picked(int kind, InteractionEvent* event, const uint32_t* hits, int hitIndex) {
    if (kind != PickOnButton(1, PickSingleClick)) return Object::Picked(kind, event, hits, hitIndex);
    // hits[0] is the number of names and the names follow it: hits of {1, 42} explain record 42
    // and post 42. With no names the event carries -1 as its record.
    const int count = hits ? int(hits[0]) : 0;
    Explain(hits ? hits + 1 : nullptr, count);
    const intptr_t record = count != 0 ? intptr_t(hits[1]) : -1;
    UserEventMediator().PostEvent(EventCode::ObjectSelected(), reinterpret_cast<intptr_t>(this), record);
    return true;
}

// ---- header keywords ----

int GeoData::WordAt(char** fields, int i, bool verbose) {
    // A missing word gives -1 just as an unknown one does. Once the answer is 0 or more, fields[i]
    // is known to be non-null, so callers may print it in their messages.
    if (i >= FieldCount() || !fields[i]) return -1;
    return LookupKeyword(fields[i], verbose);
}

// Files number columns from 1 and the code from 0, so "3" gives 2. A missing field is read as 0
// and is refused by the same range test.
int GeoData::ColumnAt(int i, const char* keyword) {
    const char* field = Field(i);
    const int column = field ? LeadingFileInteger(field) : 0;
    if (column < 1 || column > kMaxFields) {
        Messages::RefusePrinted("Invalid column number %s on %s line.  Columns are numbered 1 to %d.\n",
                        field ? field : "(missing)", keyword, kMaxFields);
        return -1;
    }
    return column - 1;
}

// Answers 0, or 1 with the map left as it was. The slot is checked because the number of slots is
// the derived class's choice.
int GeoData::SetColumn(int slot, int i, const char* keyword) {
    const int column = ColumnAt(i, keyword);
    if (column < 0 || slot < 0 || slot >= slotCount) return 1;
    columnMap[static_cast<size_t>(slot)] = column;
    return 0;
}

int GeoData::HandleKeyword(int index, char** fields) {
    switch (index) {
        case KwReversedXY:
            Messages::RefusePrinted("%s keyword is not supported because of the alternate syntax available.\n",
                            fields[0]);
            return 1;
        case KwNRecords:
        case KwNColumns: {
            const char* field = Field(1);
            // The count is read as a double and compared before it becomes an int, so a huge value
            // is refused instead of overflowing. A missing field becomes -1, and the negated test
            // also refuses NaN.
            const double n = field ? LeadingFileNumber(field) : -1.0;
            if (!(n >= 0.0 && n <= kMaxCount)) {
                Messages::RefusePrinted("Invalid %s %s.  Must be a count from 0 to %d.\n", fields[0],
                                field ? field : "(missing)", kMaxCount);
                return 1;
            }
            (index == KwNRecords ? recordCount : columnCount) = int(n);
            return 0;
        }
        // Plain XYZ means the first three columns of the file, written straight into the map; the
        // class must therefore have these three slots.
        case KwXYZ:
            columnMap[SlotX] = 0;
            columnMap[SlotY] = 1;
            columnMap[SlotZ] = 2;
            return 0;
        case KwXYZColumns:
            // XYZ_COLUMNS 4 5 6 puts 3, 4 and 5 into the slots from SlotX on. This relies on the
            // X, Y and Z slots being consecutive.
            for (int k = 0; k < 3; ++k)
                if (SetColumn(SlotX + k, 1 + k, "XYZ_COLUMNS")) return 1;
            return 0;
        case KwColor: return HandleColor(fields);
        case KwSize: return HandleSize(fields);
        case KwText: return HandleText(fields);
        case KwDegradation: {
            const int word = WordAt(fields, 1, true);
            if (word < 0) return 1;
            degradation = word;
            return 0;
        }
        default: return Object::HandleKeyword(index, fields);
    }
}

// Each accepted form replaces colourMode as a whole, so the last COLOR line decides the mode.
// Columns set by an earlier line stay in columnMap.
int GeoData::HandleColor(char** fields) {
    const int word = WordAt(fields, 1, true);
    if (word < 0) return 1;
    switch (word) {
        case KwAttribute:
            colourMode = 0x111;
            if (SetColumn(SlotAttribute, 2, "COLOR ATTRIBUTE")) return 1;
            // The word must match exactly; anything else in this place is ignored. The added bit
            // makes AttributeOffset count and makes StateChanged react to z.
            if (Field(3) && std::strcmp(Field(3), "AS_HEIGHT") == 0) colourMode |= ColourAsHeight;
            return 0;
        case KwRGBColumns:
            colourMode = 0x21;
            for (int k = 0; k < 3; ++k)
                if (SetColumn(SlotRed + k, 2 + k, "COLOR RGB_COLUMNS")) return 1;
            return 0;
        case KwCode:
            colourMode = 0x41;
            // Codes share the attribute's slot: the same column is read as a letter here and as a
            // number under ATTRIBUTE.
            return SetColumn(SlotAttribute, 2, "COLOR CODE");
        case KwTexture: colourMode = 0x80; return 0;
        case KwTextureColumns:
            colourMode = 0x81;
            if (SetColumn(SlotTextureS, 2, "COLOR TEXTURE_COLUMNS")) return 1;
            return SetColumn(SlotTextureT, 3, "COLOR TEXTURE_COLUMNS");
        case KwPerRecord: {
            const int what = WordAt(fields, 2, true);
            if (what < 0) return 1;
            // The mode is built aside so that a refused argument leaves colourMode untouched. No
            // column is set, as this form names none.
            int mode = ColourPerRecord;
            if (what == KwAttribute) mode |= 0x110;
            else if (what == KwRGBColumns) mode |= ColourRGB;
            else if (what == KwCode) mode |= ColourCodes;
            else {
                Messages::RefusePrinted("Invalid COLOR PER_RECORD argument: %s.  Must be ATTRIBUTE, RGB_COLUMNS, or CODE.\n",
                                fields[2]);
                return 1;
            }
            colourMode = mode;
            return 0;
        }
        case KwConstant: {
            const int what = WordAt(fields, 2, true);
            if (what < 0) return 1;
            if (what == KwRGB || what == KwRGBColumns) {
                colourMode = ColourConstant | ColourRGB;
                // Fields 0 to 2 hold COLOR, CONSTANT and the RGB word, so the components start at
                // field 3.
                int i = 3;
                for (int k = 0; k < 3; ++k) constantColour[k] = float(NextDouble(i));
            } else if (what == KwCode) {
                colourMode = ColourConstant | ColourCodes;
                // Only the first character of the field counts, so "Red" is taken as 'R'.
                constantCode = ColourCode(Field(3) ? Field(3)[0] : '\0');
                constantColour[0] = float(constantCode);
            } else {
                Messages::RefusePrinted("Invalid COLOR CONSTANT argument: %s.  Must be RGB or CODE.\n", fields[2]);
                return 1;
            }
            return 0;
        }
        default:
            Messages::RefusePrinted(
                            "Invalid COLOR argument: %s.  Must be ATTRIBUTE, RGB_COLUMNS, CODE, TEXTURE, or PER_RECORD.\n",
                            fields[1]);
            return 1;
    }
}

int GeoData::HandleSize(char** fields) {
    const int word = WordAt(fields, 1, true);
    if (word < 0) return 1;
    switch (word) {
        case KwColumn:
            sizeMode = SizeFromColumn;
            wantSizes = true;
            if (SetColumn(SlotSize, 2, "SIZE COLUMN")) return 1;
            // The factor is optional; without it sizeFactor keeps the value it had.
            if (Field(3)) sizeFactor = float(FieldAsDouble(3));
            return 0;
        case KwColumns: {
            sizeMode = SizePerAxis;
            const char* letters = Field(2) ? Field(2) : "";
            int i = 3;
            // Each letter names the meaning of one field, the first letter that of field 3. SIZE
            // COLUMNS XYZK 4 5 6 0.5 maps the axes to columns 3, 4 and 5 counted from 0 and sets
            // the factor to 0.5. Five letters are enough for C, K, X, Y and Z once each; further
            // ones are not looked at.
            for (int k = 0; letters[k] && k < 5; ++k, ++i) {
                switch (letters[k]) {
                    case 'C':
                        sizeMode = SizePerAxis | SizeFromColumn;
                        wantSizes = true;
                        if (SetColumn(SlotSize, i, "SIZE COLUMNS")) return 1;
                        break;
                    case 'K': sizeFactor = float(FieldAsDouble(i)); break;
                    case 'X':
                    case 'Y':
                    case 'Z': {
                        // The letter's distance from 'X' picks both the flag and the slot: 'Y'
                        // gives 1, hence SlotSizeX + 1. The three axis slots must stay
                        // consecutive.
                        const int axis = letters[k] - 'X';
                        (axis == 0 ? wantXSizes : axis == 1 ? wantYSizes : wantZSizes) = true;
                        if (SetColumn(SlotSizeX + axis, i, "SIZE COLUMNS")) return 1;
                        break;
                    }
                    default:
                        Messages::RefusePrinted("Invalid SIZE dimension: %c.  Must be X, Y, or Z.\n", letters[k]);
                        return 1;
                }
            }
            return 0;
        }
        case KwPerRecord:
            sizeMode = SizePerRecord;
            wantSizes = true;
            return 0;
        case KwConstant:
            sizeMode = SizeConstant;
            sizeFactor = float(FieldAsDouble(2));
            return 0;
        default:
            Messages::RefusePrinted("Invalid SIZE argument: %s.  Must be CONSTANT, COLUMN, or PER_RECORD.\n", fields[1]);
            return 1;
    }
}

// wantTexts is provisional here: PrepareRecordArrays derives it again from textMode, so a later
// TEXT NONE also takes effect.
int GeoData::HandleText(char** fields) {
    const int word = WordAt(fields, 1, true);
    if (word < 0) return 1;
    switch (word) {
        case KwColumn:
            textMode = TextFromColumn;
            wantTexts = true;
            return SetColumn(SlotText, 2, "TEXT COLUMN");
        case KwPerRecord:
            textMode = TextPerRecord;
            wantTexts = true;
            return 0;
        case KwNone: textMode = TextNone; return 0;
        default:
            Messages::RefusePrinted("Invalid TEXT argument: %s.  Must be NONE, COLUMN, or PER_RECORD.\n", fields[1]);
            return 1;
    }
}

// ---- reading records ----

int GeoData::PrepareRecordArrays() {
    // Without N_COLUMNS there is nothing to check against. With N_COLUMNS 5 the index 5 is refused
    // as column 6, while unset slots pass as -1.
    if (columnCount > 0)
        for (int slot = 0; slot < slotCount; ++slot) {
            const int column = columnMap[static_cast<size_t>(slot)];
            if (column >= columnCount) {
                Messages::RefusePrinted("Column %d is past the %d columns of N_COLUMNS.\n", column + 1, columnCount);
                return 1;
            }
        }
    // A text source that the class does not read would leave every record
    // an empty text, which a pick would show as an empty line: such a set
    // has no texts at all.
    const char* file = GetFileName() ? GetFileName() : "this set";
    wantTexts = textMode != TextNone;
    // A class reads texts either from a column or from NEW lines. The wrong source costs only the
    // texts; the load goes on.
    if (textMode == TextFromColumn && !readsTextColumn) {
        Messages::RefusePrinted("TEXT COLUMN is read only from DATA_POINTS files: the records of %s have no texts.\n",
                        file);
        wantTexts = false;
    } else if (textMode == TextPerRecord && readsTextColumn) {
        Messages::RefusePrinted("TEXT PER_RECORD needs NEW lines, which DATA_POINTS files have not: the records of %s "
                        "have no texts.\n", file);
        wantTexts = false;
    }
    // A header of 5000000 records reserves 1048576; GrowRecordArrays makes room for the rest as
    // they are read.
    const size_t reserve = size_t(std::min(recordCount, kReserveLimit));
    for (auto* v : {&sizes, &xSizes, &ySizes, &zSizes}) v->clear();
    texts.clear();
    if (wantSizes) sizes.reserve(reserve);
    if (wantXSizes) xSizes.reserve(reserve);
    if (wantYSizes) ySizes.reserve(reserve);
    if (wantZSizes) zSizes.reserve(reserve);
    if (wantTexts) texts.reserve(reserve);
    return 0;
}

// Makes index k valid in each wanted array, with size 1 and an empty text as defaults. Arrays that
// are not wanted stay empty, which RecordSize and RecordText rely on.
void GeoData::GrowRecordArrays(int k) {
    const size_t n = size_t(k) + 1;
    if (wantSizes && sizes.size() < n) sizes.resize(n, 1.0f);
    if (wantXSizes && xSizes.size() < n) xSizes.resize(n, 1.0f);
    if (wantYSizes && ySizes.size() < n) ySizes.resize(n, 1.0f);
    if (wantZSizes && zSizes.size() < n) zSizes.resize(n, 1.0f);
    if (wantTexts && texts.size() < n) texts.resize(n);
}

// Keeps records 0 to k - 1. Arrays are only ever cut here, so an unused one is not filled by
// accident.
void GeoData::TruncateRecords(int k) {
    recordCount = k;
    const size_t n = size_t(k);
    for (auto* v : {&sizes, &xSizes, &ySizes, &zSizes})
        if (v->size() > n) v->resize(n);
    if (texts.size() > n) texts.resize(n);
}

// Answers the number of points read. take runs once per line, while that line's fields are the
// current ones. If 10 points are wanted and the file ends after 7, the warning names point 8 and
// the answer is 7.
int GeoData::ReadRecordPoints(int n, const std::function<void()>& take) {
    for (int j = 0; j < n; ++j) {
        if (!ReadDataLine()) {
            Messages::WarnPrinted("File ended while looking for point %d.  Line truncated.\n", j + 1);
            return j;
        }
        take();
    }
    return n;
}

// Unless each element has its own colour, one entry stands for the whole record: white, and for
// attribute colouring also a value of 0 with its four colour bytes at 255.
void GeoData::StartRecordColours(RecordColours& record) const {
    if (colourMode & ColourPerElement) return;
    record.colours.assign(3, 1.0f);
    if (AttributeColoured()) {
        record.attributes.assign(1, 0.0f);
        record.attributeColours.assign(4, 255);
    }
}

// Value c owns the four bytes from 4 * c, so value 2 fills bytes 8 to 11. The loop stops at the
// shorter array rather than writing past the colours.
void GeoData::RecolourAttributes(RecordColours& record, float offset) {
    for (size_t c = 0; c < record.attributes.size() && 4 * c + 3 < record.attributeColours.size(); ++c)
        ColourOfValue(offset + record.attributes[c], &record.attributeColours[4 * c]);
}

// Each vector holds x, y, z triples end to end, and an incomplete last triple is skipped. The
// first point seeds both limits; with no points the bounds are all 0.
void GeoData::StoreBoundsOf(const std::vector<const std::vector<float>*>& points) {
    bool first = true;
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (const std::vector<float>* xyz : points)
        for (size_t p = 0; p + 2 < xyz->size(); p += 3) {
            for (int c = 0; c < 3; ++c) {
                const float v = (*xyz)[p + size_t(c)];
                lo[c] = first ? v : std::min(lo[c], v);
                hi[c] = first ? v : std::max(hi[c], v);
            }
            first = false;
        }
    // localBounds is ordered y, x, z, with the highest before the lowest of each.
    const double bounds[6] = {hi[1], lo[1], hi[0], lo[0], hi[2], lo[2]};
    std::copy(bounds, bounds + 6, localBounds);
}

void GeoData::ReportShortFile(int k) {
    Messages::WarnPrinted("Short file.  Truncated number of records to %d\n", k);
    TruncateRecords(k);
}

// Answers the number of points of record k, or 0 when reading must stop. A valid count is at least
// 1, so 0 cannot be mistaken for one, and each way to 0 has first cut the set to k records.
int GeoData::ReadRecordLine(int k) {
    char** fields = ReadLine(true, false);
    if (!fields) {
        ReportShortFile(k);
        return 0;
    }
    if (std::strcmp(fields[0], "NEW") != 0) {
        Messages::WarnPrinted("Expected NEW, but got %s.  Truncated number of records to %d\n", fields[0], k);
        TruncateRecords(k);
        return 0;
    }
    const char* field = Field(1);
    const double n = field ? LeadingFileNumber(field) : 0.0;
    if (!(n >= 1.0)) {
        Messages::WarnPrinted(
                      "Expected a number of points for the current record, but got a nonsense value of %s.  "
                      "Truncated number of records to %d\n",
                      field ? field : "", k);
        TruncateRecords(k);
        return 0;
    }
    // Checked while still a double, as the conversion to int below would be undefined for a value
    // too large.
    if (n > kMaxCount) {
        Messages::WarnPrinted("Record %d claims %s points, more than %d.  Truncated number of records to %d\n", k + 1,
                      field, kMaxCount, k);
        TruncateRecords(k);
        return 0;
    }
    // Only an accepted record gets its array entries, so ReadRecordSizeAndText finds index k
    // present.
    GrowRecordArrays(k);
    return int(n);
}

// On the line the size comes before the text. i is the caller's, so that it can go on with the
// field after them.
void GeoData::ReadRecordSizeAndText(int k, int& i) {
    if (sizeMode == SizePerRecord && k < int(sizes.size())) sizes[size_t(k)] = float(NextDouble(i));
    if (textMode == TextPerRecord && k < int(texts.size())) {
        texts[size_t(k)] = TakeField(i);
        ++i;
    }
}

bool GeoData::ReadDataLine() { return ReadLine(true, false) != nullptr; }

// An unset slot and a line too short for the column both read as 0.
double GeoData::SlotNumber(int slot) const {
    const int column = ColumnOfSlot(slot);
    const char* field = column >= 0 ? Field(column) : nullptr;
    return field ? LeadingFileNumber(field) : 0.0;
}

char GeoData::SlotLetter(int slot) const {
    const int column = ColumnOfSlot(slot);
    const char* field = column >= 0 ? Field(column) : nullptr;
    return field ? field[0] : '\0';
}

std::string GeoData::TakeSlotText(int slot) {
    const int column = ColumnOfSlot(slot);
    return column >= 0 ? TakeField(column) : std::string();
}

void GeoData::ReadRecordColumns(int k) {
    // Must come first: the assignments below index the arrays without a check of their own.
    GrowRecordArrays(k);
    const size_t r = size_t(k);
    // SIZE PER_RECORD wants sizes without naming a column; the size then stays at the default 1
    // instead of becoming 0. The axis flags need no such test, since HandleSize sets each together
    // with its column.
    if (wantSizes && ColumnOfSlot(SlotSize) >= 0) sizes[r] = float(SlotNumber(SlotSize));
    if (wantXSizes) xSizes[r] = float(SlotNumber(SlotSizeX));
    if (wantYSizes) ySizes[r] = float(SlotNumber(SlotSizeY));
    if (wantZSizes) zSizes[r] = float(SlotNumber(SlotSizeZ));
    if (wantTexts && textMode == TextFromColumn) texts[r] = TakeSlotText(SlotText);
}

// What turns a local attribute into the height it is coloured by. With a scene origin at z 100 and
// a position at z -20 the offset is 80, so RecolourAttributes, given it, colours a value of 5 as
// 85. A missing scene, state or position adds 0.
float GeoData::AttributeOffset() {
    if (!(colourMode & ColourAsHeight)) return 0.0f;
    float offset = 0.0f;
    if (Scene3D* scene = Scene3D::Instance()) offset += float(scene->GetOrigin()[2]);
    if (state)
        if (const float* p = state->GetPosition(PoseCurrentPosition)) offset += p[2];
    return offset;
}
