// DataPoints ("gdp"): a table of points shown as glyphs (cones, cubes,
// cylinders, diamonds, spheres) or GL points, each record placed, coloured,
// sized and optionally labelled from its data line, with an optional drop
// line below it.  Attached pose-state wrappers sit on the records (one
// channel) and move them; the text commands build a set from nothing.
#ifndef KV_GEODATA_DATAPOINTS_H
#define KV_GEODATA_DATAPOINTS_H

#include <cstdint>
#include <vector>

#include "geodata/GeoData.h"
#include "pose/PosableWrapperSupport.h"

class Glyph;

// The class's own keywords, index name and word on one row.
#define KV_DATA_POINTS_WORDS(ROW)           \
    ROW(KwGlyph, "GLYPH")                   \
    ROW(KwDropLine, "DROP_LINE")            \
    ROW(KwSimplifyGlyph, "SIMPLIFY_GLYPH")  \
    ROW(KwPoint, "POINT")                   \
    ROW(KwCon, "CON")                       \
    ROW(KwCub, "CUB")                       \
    ROW(KwCyl, "CYL")                       \
    ROW(KwDia, "DIA")                       \
    ROW(KwInv, "INV")                       \
    ROW(KwSph, "SPH")                       \
    ROW(KwUcu, "UCU")                       \
    ROW(KwUcy, "UCY")                       \
    ROW(KwUsp, "USP")

class DataPoints : public GeoData, public InterpolationSupport {
public:
    // Own words from SharedKeywordCount on (KwBeforeOwn only places them).
    enum Keyword { KwBeforeOwn = SharedKeywordCount - 1, KV_DATA_POINTS_WORDS(KV_KEYWORD_NAME) };
    // The glyph setting for one glyph per record.
    static constexpr int GlyphPerRecord = KwColumn;
    static const char* const Keywords[];

    DataPoints();
    ~DataPoints() override;
    static Object* Create();

    const ObjectTypeRecord* GetTypeRecord() override;
    int HandleKeyword(int index, char** fields) override;
    int Load(FILE* stream) override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // Attribute colours from the colour table (heights with AS_HEIGHT).
    void TextureChanged(TextureMap* texture) override;
    // init, position, color, size, dropline; other words to Object.
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    // The words Tell takes: the set's own, then every object's.
    int ListCommands(Tcl_Interp* interp) override;

    // Wrapper support: one channel, the records.
    using GeoData::RecordCount;
    float* RecordPositions(int channel) override;
    int RecordCount(int channel) override;
    bool SetRecordPosition(int record, const float p[3], PoseMask* mask, int channel) override;

    const float* Position(int i) const { return &positions[size_t(3 * i)]; }
    const float* Colour(int i) const { return &colours[size_t(3 * i)]; }
    const uint8_t* AttributeColour(int i) const { return &attributeColours[size_t(4 * i)]; }
    // POINT (KwPoint), 0 to 8 for a shared glyph, or GlyphPerRecord.
    int GlyphSetting() const { return glyph; }
    // Record i's glyph index (-1: a GL point).
    int RecordGlyph(int i) const;
    int DropLine() const { return dropLine; }
    // Records between two drawn ones in the interactive pass.
    int Stride(float factor) const;

private:
    // The sub-commands of the set itself; -1 for words of Object.
    int TellRecords(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp);
    // Storage for the records by the colour mode; 0, or 1 with a message.
    int PrepareColours();
    // One data line into record k.
    void ReadRecord(int k);
    void ComputeBounds();
    // The record's colour as the current GL colour.
    void SetRecordColour(int i) const;
    // One record in its own frame (glyph or point, scaled; drop line).
    void DrawRecord(int i, float base, float detail, bool dropLines) const;
    // Every stride-th record as one block of GL points (and drop lines).
    void DrawBatch(int stride, bool interactive) const;
    // The records' texts, each just right of its glyph or point on the
    // screen, so that the glyph in front of its centre covers none of it.
    void DrawLabels(int first, int end, float base) const;
    // The scale of record i's frame along x, y, z (for a glyph), and its
    // size (the point size, for a point).
    void RecordScale(int i, float base, float scale[3], float& size) const;
    // Pixels from record i's centre to the right edge of its glyph or point
    // on the screen, with the object's frame current.
    float LabelOffset(int i, float base) const;
    bool ConstantColoured() const { return (colourMode & ColourConstant) != 0; }
    bool AttributeColoured() const { return (colourMode & ColourAttribute) != 0; }
    void RecolourRecord(int i, float offset);

    std::vector<float> positions;       // 3 per record
    std::vector<float> colours;         // 3 per record
    std::vector<uint8_t> attributeColours;  // 4 per record
    std::vector<float> attributes;
    int glyph = KwPoint;
    std::vector<int8_t> recordGlyphs;
    int dropLine = KwFragile;
};

#endif
