// Tube: a tube along a path of 3-D records ("tube", keyword file TUBE): a
// ring of points around every record, joined segment by segment into quad
// strips.  The radius is fixed or scaled per record; the colour alternates
// between two colours or is blended per record; a cubic spline may put nine
// records in place of each one read.
#ifndef KV_GEODATA_TUBE_H
#define KV_GEODATA_TUBE_H

#include <cstdint>
#include <vector>

#include "scene/Object.h"

class Tube : public Object {
public:
    static constexpr long kMaxRecords = 1000000;  // after the spline
    static constexpr long kMaxExtraColumns = 100;

    Tube();
    ~Tube() override;

    // The registry's factory.
    static Object* Create();
    // Reads the tube file at path into a fresh object that belongs to no
    // scene and has no window, then drops it: the reader alone, for fuzzing.
    // 0 when the file loads, 1 otherwise.
    static int ReadFromPath(const char* path);
    // The interactive step: 1 (factor near 0) to 7 (factor 1).
    static int InteractiveStep(float factor);

    // Header, records, the optional spline, rings.  0, or 1 with a message.
    int Load(FILE* stream) override;
    // The extent for framing: its records' points (its bounds are a fixed box).
    bool GetExtent(double out[6]) override;
    const ObjectTypeRecord* GetTypeRecord() override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // progressRow := 0, progress := 0.
    void RestartDraw() override;
    int HandleKeyword(int index, char** fields) override;
    // Rings and ring normals from the points.
    virtual void Rebuild();

    int RecordCount() const { return static_cast<int>(points.size() / 3); }
    int RingPoints() const { return ringPoints; }
    const float* Point(int i) const { return &points[3 * i]; }
    const float* RingPoint(int i, int k) const { return &rings[3 * (static_cast<size_t>(i) * ringPoints + k)]; }
    const int16_t* RingNormal(int i, int k) const {
        return &ringNormals[3 * (static_cast<size_t>(i) * ringPoints + k)];
    }
    // The colour segment i is drawn in.
    const float* SegmentColour(int i) const;
    // The ring radius of record i.
    float Radius(int i) const;
    int ProgressRow() const { return progressRow; }

private:
    // Load's steps.
    bool ReadRecords(FILE* in);
    bool Spline();
    void DrawSegment(int i, int step);

    int progressRow = 0;
    long extraColumns = 0;
    std::vector<float> radiusFactors;  // a record, with 2 or more extra columns
    int ringPoints = 20;
    long recordCount = 0;
    bool spline = false;
    std::vector<float> points;          // 3 a record
    std::vector<float> rings;           // 3 x ringPoints a record
    std::vector<int16_t> ringNormals;   // 3 x ringPoints a record
    std::vector<float> recordColours;   // 3 a record, with 1 or more extra columns
    float diameter = 2.0f;
    float colourA[3] = {1.0f, 1.0f, 1.0f};
    float colourB[3] = {0.6f, 0.6f, 0.6f};
};

#endif
