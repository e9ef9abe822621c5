// Points: a set of markers read from a free-format point file ("point"):
// each a small cone on a stick at a point, optionally sized, coloured by a
// letter and labelled with a text that the information panel shows when
// the marker is picked.  Coarse four-sided markers while the view moves,
// one full marker more per tick while it rests.
#ifndef KV_GEODATA_POINTS_H
#define KV_GEODATA_POINTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "scene/Object.h"

class FreeFormatScanner;

class Points : public Object {
public:
    static constexpr long kMaxCount = 10000000;
    static constexpr int kDefaultColour = 5;
    static constexpr int kMarkerColourCount = 10;

    // Builds the marker glyph.
    Points();
    ~Points() override;

    // The registry's factory.
    static Object* Create();
    // Reads the point file at path into a fresh object that belongs to no
    // scene and has no window, then drops it: the reader alone, for fuzzing.
    // 0 when the file loads, 1 otherwise.
    static int ReadFromPath(const char* path);
    // The marker colour index of a colour word (its first character): the
    // letter's ColourCode where a marker colour has it, else kDefaultColour.
    static int ColourIndexOf(const std::string& word);
    // markerColours[index] (index 0 .. 9).
    static const float* MarkerColour(int index);

    // Reads the point file; 0, or 1 with a message for a file without BEGIN,
    // a field that is not a number, or one that ends early.
    int Load(FILE* stream) override;
    const ObjectTypeRecord* GetTypeRecord() override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // progressIndex := 0, progress := 0.
    void RestartDraw() override;
    // The picked marker's text, then the base information.
    void Explain(const uint32_t* hits, int hitCount) override;
    // The local bounds, which hold every marker whole; false without points.
    bool GetExtent(double out[6]) override;

    int Count() const { return static_cast<int>(positions.size() / 3); }
    const float* Position(int i) const { return &positions[3 * i]; }
    int ColourIndex(int i) const { return hasColour ? colourIndex[i] : kDefaultColour; }
    float Size(int i) const { return hasSize ? sizes[i] : 1.0f; }
    const std::string& Text(int i) const { return texts[i]; }
    int ProgressIndex() const { return progressIndex; }
    const float* GlyphVertex(int i) const { return glyphVertices[i]; }
    const int16_t* GlyphNormal(int i) const { return glyphNormals[i]; }

private:
    // Load's steps.
    bool FindBegin(FreeFormatScanner& scan);
    bool ReadHeader(FreeFormatScanner& scan, long& count);
    bool ReadRecord(FreeFormatScanner& scan, long i);
    void BuildGlyph();
    // The local bounds: every marker, cone and stick, at its size.
    void BoundMarkers();
    // The state the markers draw in, whatever the window or an object
    // before left: flat, unlit and untextured, so that every marker shows
    // the colour its letter asks for from every side (the pass restores
    // the state afterwards).
    static void SetMarkerState();
    // Marker i under its own transform; full or coarse glyph.
    void DrawMarker(int i, bool full);
    void DrawGlyph(bool full);

    int progressIndex = 0;
    bool hasColour = false;
    bool hasSize = false;
    bool hasText = false;
    float glyphVertices[34][3];
    int16_t glyphNormals[32][3];
    std::vector<float> positions;
    std::vector<int> colourIndex;
    std::vector<float> sizes;
    std::vector<std::string> texts;
};

#endif
