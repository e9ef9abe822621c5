// DataLines ("gdl"): a set of polylines (tracks, profiles, survey lines),
// each drawn as GL line segments and optionally as a shaded tube of a chosen
// number of facets, coloured per point, per line or for the whole set.
// While the view moves it thins out points and facets by the interactivity
// factor; the progressive pass then draws every segment at full detail.
// Each polyline is one wrapper channel: attached wrappers ride along it and
// move single points.
#ifndef KV_GEODATA_DATALINES_H
#define KV_GEODATA_DATALINES_H

#include <cstdint>
#include <vector>

#include "geodata/GeoData.h"
#include "pose/PosableWrapperSupport.h"

// The class's own keywords, index name and word on one row.
#define KV_DATA_LINES_WORDS(ROW)    \
    ROW(KwLine, "LINE")             \
    ROW(KwTube, "TUBE")             \
    ROW(KwFacets, "FACETS")         \
    ROW(KwFacetsNth, "FACETS_NTH")

class DataLines : public GeoData, public InterpolationSupport {
public:
    // Own words from SharedKeywordCount on (KwBeforeOwn only places them).
    enum Keyword { KwBeforeOwn = SharedKeywordCount - 1, KV_DATA_LINES_WORDS(KV_KEYWORD_NAME) };
    static const char* const Keywords[];
    // Facets of a tube: 3 to 60 (one table step of 6 degrees at least).
    static constexpr int kMaxFacets = 60;

    // One polyline.
    struct Polyline : RecordColours {
        std::vector<float> points;            // 3 per point
        std::vector<float> ringVertices;      // facets x 3 per point, with a tube
        std::vector<int16_t> ringNormals;     // facets x 3 per point, with a tube
        int facets = 20;
        int Count() const { return int(points.size() / 3); }
    };

    DataLines();
    ~DataLines() override;
    static Object* Create();

    const ObjectTypeRecord* GetTypeRecord() override;
    int HandleKeyword(int index, char** fields) override;
    int Load(FILE* stream) override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // Progressive record, point and done := 0.
    void RestartDraw() override;
    void TextureChanged(TextureMap* texture) override;
    // init, position, color, size; other words to Object.
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    // The words Tell takes: the set's own, then every object's.
    int ListCommands(Tcl_Interp* interp) override;
    // The tube rings of every line (when tubes are drawn).
    virtual void Rebuild();

    using GeoData::RecordCount;
    float* RecordPositions(int channel) override;
    int RecordCount(int channel) override;
    bool SetRecordPosition(int record, const float p[3], PoseMask* mask, int channel) override;

    const Polyline& Line(int r) const { return records[size_t(r)]; }
    int Facets() const { return facets; }
    // The point stride and facet step of the interactive pass.
    int Stride(float detail) const;
    int FacetStep(float detail) const;

private:
    // The sub-commands of the set itself; -1 for words of Object.
    int TellRecords(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp);
    // One record block: NEW line and data lines; false when reading ends.
    bool ReadRecord(int k);
    void ReadRecordColour(Polyline& line, int& i);
    void ReadPoint(Polyline& line);
    // The rings of points first to last of record r.
    void BuildRings(int r, int first, int last);
    // One segment of record r from point a to point a + span: its line and
    // its tube, each where its mode shows it in this pass.
    void DrawSegment(int r, int a, bool interactive, int span, int facetStep) const;
    // The line part of every segment of record r at the given stride, in
    // one call: a call a segment costs a software renderer more than the
    // drawing itself.
    void DrawRecordLines(int r, bool interactive, int stride) const;
    // The same segments as one line strip from vertex arrays (with the
    // points' colours when they have their own), through every stride-th
    // point and the last; false, drawing nothing, when the colours are
    // incomplete.
    bool DrawStridedStrip(const Polyline& line, int stride) const;
    // Fills the strip arrays with every stride-th point of line and its last,
    // with their colours when perPoint.
    void GatherStrip(const Polyline& line, int stride, bool perPoint, bool attribute) const;
    // The same segments one by one in a single block.
    void DrawRecordSegments(const Polyline& line, int stride) const;
    void DrawSegmentTube(int r, int a, int b, int facetStep) const;
    // The colour of point c of line: the constant colour, else the line's
    // own (per point or per line).
    void PointColour(const Polyline& line, int c) const;
    void SetColour(const Polyline& line, int c) const;
    bool Shows(int mode, bool interactive) const;

    std::vector<Polyline> records;
    int lineMode = KwOn;
    int tubeMode = KwOff;
    int progressiveRecord = 0;
    int progressivePoint = 0;
    int facets = 20;
    // DrawStridedStrip's gathered points and colours, kept so that drawing
    // allocates only to grow.
    mutable std::vector<float> stripPoints;
    mutable std::vector<float> stripColours;
    mutable std::vector<uint8_t> stripAttributeColours;
};

#endif
