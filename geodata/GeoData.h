// GeoData: the shared base of the tabular data sets (points, lines and
// triangles).  A data-set file is a keyword header that says which columns
// of the data lines carry position, colour, size and text, and how the set
// is coloured, sized, labelled and simplified while the view moves; the
// data lines follow.  GeoData reads the shared header keywords, keeps the
// per-record sizes and texts, reads record blocks (NEW lines) and data
// lines for its subclasses, shows a picked record's text in the
// object-information panel, names the picked record to the script, and
// recolours height-coloured data when the set moves vertically.
#ifndef KV_GEODATA_GEODATA_H
#define KV_GEODATA_GEODATA_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geodata/GeoDataWords.h"
#include "scene/Object.h"

class GeoData : public Object {
public:
    // Indices of the 29 shared keywords; each class's table goes on at 29.
    enum Keyword { KV_GEODATA_SHARED_KEYWORDS(KV_KEYWORD_NAME) SharedKeywordCount };
    // Colour-mode flags.
    enum : int {
        ColourPerElement = 0x1, ColourPerRecord = 0x2, ColourConstant = 0x4,
        ColourAttribute = 0x10, ColourRGB = 0x20, ColourCodes = 0x40, ColourTexture = 0x80,
        ColourTableReference = 0x100, ColourAsHeight = 0x1000
    };
    // Size-mode flags.
    enum : int { SizeFromColumn = 1, SizePerRecord = 2, SizeConstant = 4, SizePerAxis = 8 };
    // Text modes.
    enum : int { TextNone = 0, TextFromColumn = 1, TextPerRecord = 2 };
    // Column slots: the shared ones, then each class's own from
    // SharedSlotCount on.  The glyph column of points and the normal columns
    // of triangles both begin there, as no class has both; each class's
    // slot count ends after its own.
    enum : int {
        SlotX = 0, SlotY, SlotZ, SlotRed, SlotGreen, SlotBlue, SlotAttribute, SlotSize,
        SlotSizeX, SlotSizeY, SlotSizeZ, SlotText, SlotTextureS, SlotTextureT, SharedSlotCount,
        SlotGlyph = SharedSlotCount,
        SlotNormalX = SharedSlotCount, SlotNormalY, SlotNormalZ
    };

    // The 29 shared words, in their index order (for the classes' tables).
    static const char* const SharedKeywords[SharedKeywordCount];

    // slotCount: column slots of the class; typeWord: the BEGIN type;
    // keywords: the class's whole table (shared words first, "" last).
    GeoData(int slotCount, const char* typeWord, const char* const* keywords);
    ~GeoData() override;

    // Recolours height-coloured data on a vertical move, then posts
    // PosableChanged.
    void StateChanged(PosableStateBase* changed, PoseMask mask) override;
    // Progressive position and done := 0.
    void RestartDraw() override;
    // The picked record's text (names[0]) above the generic information.
    void Explain(const uint32_t* names, int nameCount) override;
    // The shared header words (2 to 10); others to Object.
    int HandleKeyword(int index, char** fields) override;
    // A click explains the record and names it in ObjectSelected.
    bool Picked(int kind, InteractionEvent* event, const uint32_t* hits, int hitIndex) override;

    int RecordCount() const { return recordCount; }
    int ColumnCount() const { return columnCount; }
    int ColumnOfSlot(int slot) const;
    int ColourMode() const { return colourMode; }
    int SizeMode() const { return sizeMode; }
    int TextMode() const { return textMode; }
    int Degradation() const { return degradation; }
    float SizeFactor() const { return sizeFactor; }
    // The constant colour: the RGB triple, or the code's table entry.
    const float* ConstantColour() const;
    // Record i's text, or null without texts or outside the records.
    const std::string* RecordText(int i) const;
    // Record i's size (1.0 without per-record sizes).
    float RecordSize(int i) const;
    bool HasSizes() const { return wantSizes; }

    // The largest number of records, or elements of one record, a file may
    // give (a count beyond it is refused before anything is sized by it).
    static constexpr int kMaxCount = 50000000;

    // The colours of one record of a set kept as blocks of elements (the
    // lines of a line set, the strips of a triangle set): 3 floats a colour,
    // or with attribute colours the values and their looked-up colours, for
    // each element or once for the record.
    struct RecordColours {
        std::vector<float> colours;             // 3 per colour (n or 1)
        std::vector<uint8_t> attributeColours;  // 4 per colour, attribute-coloured
        std::vector<float> attributes;          // 1 per colour, attribute-coloured
    };

protected:
    // ---- for the subclasses' readers ----

    // Records and elements of one record reserved before any is read: a
    // count alone must not claim memory the file never fills.
    static constexpr int kBlockReserveLimit = 1 << 16;

    bool AttributeColoured() const { return (colourMode & ColourAttribute) != 0; }
    // Gives a record one white colour (and attribute 0) unless its elements
    // carry their own.
    void StartRecordColours(RecordColours& record) const;
    // Reads the records of a set kept as blocks: readRecord(k) reads record
    // k into records and answers false where reading ends; the count and
    // the per-record arrays are cut to the records read.
    template <class Record, class ReadOne>
    void ReadRecordBlocks(std::vector<Record>& records, ReadOne readRecord)
    {
        records.clear();
        records.reserve(size_t(recordCount < kBlockReserveLimit ? recordCount : kBlockReserveLimit));
        const int wanted = recordCount;
        for (int k = 0; k < wanted; ++k)
            if (!readRecord(k)) break;
        if (int(records.size()) < recordCount) TruncateRecords(int(records.size()));
        projectData = false;
    }
    // Looks every record's attribute colours up again (the colour table
    // changed); nothing unless the set is attribute-coloured.
    template <class Record>
    void RecolourRecords(std::vector<Record>& records)
    {
        if (!AttributeColoured()) return;
        const float offset = AttributeOffset();
        for (RecordColours& record : records) RecolourAttributes(record, offset);
    }
    void RecolourAttributes(RecordColours& record, float offset);
    // StoreBoundsOf the points of every record, each record's `points`.
    template <class Record>
    void StoreBoundsOfRecords(const std::vector<Record>& records, std::vector<float> Record::*points)
    {
        std::vector<const std::vector<float>*> all;
        all.reserve(records.size());
        for (const Record& record : records) all.push_back(&(record.*points));
        StoreBoundsOf(all);
    }

    // After the header: checks the column slots against N_COLUMNS and sizes
    // the per-record arrays that the header asked for by the record count
    // (reserved only up to what a file of that many lines can hold; they
    // grow as records are read).  0, or 1 with a message.
    int PrepareRecordArrays();
    // Makes room for record k in every per-record array.
    void GrowRecordArrays(int k);
    // Ends reading at k records: the count and every array shrink to k.
    void TruncateRecords(int k);
    // Reads record k's NEW line.  Answers its element count n (at least 1),
    // or 0 when reading ends there (the message is written, the records are
    // truncated to k).  The fields stay current; field 2 is the first
    // per-record value.
    int ReadRecordLine(int k);
    // The record size (size mode 2) and text (text mode 2) of the NEW line,
    // from field i on, into record k.
    void ReadRecordSizeAndText(int k, int& i);
    // The next data line (keyword check, case kept); false at its end.
    bool ReadDataLine();
    // Reads up to n data lines, handing each to take; a file that ends
    // first is reported ("File ended while looking for point j.  Line
    // truncated.").  Answers the number of lines read.
    int ReadRecordPoints(int n, const std::function<void()>& take);
    // Stores the box around the x, y, z triples of points (the first floats
    // of it) in localBounds, in its order; all 0 without points.
    void StoreBoundsOf(const std::vector<const std::vector<float>*>& points);
    // A slot's column of the current data line as a number; 0 when the slot
    // is unset or the line has no such column.
    double SlotNumber(int slot) const;
    // The first character of a slot's column ('\0' when absent).
    char SlotLetter(int slot) const;
    // Hands a slot's column over as text ("" when absent).
    std::string TakeSlotText(int slot);
    // Stores size, axis sizes and text of record k from the current line.
    void ReadRecordColumns(int k);
    // Reports the end of reading at k records: "Short file.  Truncated ...".
    void ReportShortFile(int k);
    // The height offset of attribute colours: scene origin z plus the
    // object's z when AS_HEIGHT, else 0.
    float AttributeOffset();

    // The keyword index of field i looked up in the table (reported when
    // unknown and verbose); -1 when missing or unknown.
    int WordAt(char** fields, int i, bool verbose);
    // Column number of field i (1-based in the file) as a 0-based column,
    // checked; -1 with a message naming keyword when it is not a column.
    int ColumnAt(int i, const char* keyword);

    int slotCount;
    int recordCount = 0;
    int columnCount = 0;
    std::vector<int> columnMap;
    std::vector<float> sizes;
    float sizeFactor = 1.0f;
    std::vector<float> xSizes, ySizes, zSizes;
    std::vector<std::string> texts;
    float constantColour[3] = {0.0f, 0.0f, 0.0f};
    int constantCode = 5;
    int degradation = -1;
    int colourMode = 0;
    int sizeMode = 0;
    int textMode = TextNone;
    int progressivePosition = 0;

    // Which per-record arrays the header asked for.
    bool wantSizes = false, wantXSizes = false, wantYSizes = false, wantZSizes = false;
    bool wantTexts = false;
    // Where the class reads record texts: from a column (points, which have
    // no NEW lines), or else from each record's NEW line (lines, triangles).
    bool readsTextColumn = false;

    // Slot := the checked column of field i; 0, or 1 with a message (1 also
    // for a slot beyond the class's own, which has no place to go).
    int SetColumn(int slot, int i, const char* keyword);

private:
    int HandleColor(char** fields);
    int HandleSize(char** fields);
    int HandleText(char** fields);
};

#endif
