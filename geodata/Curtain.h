// Curtain: a vertical data section hanging below a path ("ctn"), such as a
// water-column or sub-bottom profile along a ship track.  Each column stands
// at x, y with a top height z and holds a stack of samples spaced by a fixed
// depth step, coloured directly (RGB, RGBA) or by index through a colour
// table.  Drawn as textured vertical quads in panels of up to 512 columns,
// one RGBA5551 texture a panel.
#ifndef KV_GEODATA_CURTAIN_H
#define KV_GEODATA_CURTAIN_H

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scene/Object.h"

struct CurtainColumn {
    float normal[3] = {1.0f, 0.0f, 0.0f};
    int count = 0;                 // samples
    std::vector<uint8_t> samples;  // count index bytes (CLUT) or count x 4 RGBA bytes
};

struct CurtainPanel {
    static constexpr int kMaxColumns = 512;
    int first = 0;    // first column
    int count = 0;    // columns, 1 .. kMaxColumns
    int tallest = 0;  // largest sample count of its columns
    std::vector<float> boundaries;  // (count + 1) x 3: x, y, z between columns
    // The texture: size, RGBA texels (row s holds sample s of every column),
    // and its OpenGL name, made and filled when the panel is next drawn.
    int width = 0;
    int height = 0;
    std::vector<uint8_t> texels;
    GLuint textureName = 0;
    bool uploadPending = false;
};

class Curtain : public Object {
public:
    enum ColourMode { kClut = 0, kRgb = 1, kRgba = 2 };
    static constexpr int kMaxColumnCount = 1 << 24;

    Curtain();
    ~Curtain() override;

    // The registry's factory.
    static Object* Create();
    // Reads the curtain file at path into a fresh object that belongs to no
    // scene and has no window, then drops it: the reader alone, for fuzzing.
    // 0 when the file loads, 1 otherwise.
    static int ReadFromPath(const char* path);

    // The CURTAIN file: header, columns, panels.  0 or 1 (with a message).
    int Load(FILE* stream) override;
    // The extent for framing: its columns from their tops down to their last samples
    // (its bounds hold the GeoRef and the positions as read).
    bool GetExtent(double out[6]) override;
    // Refuses with a message: a curtain has no writer, so its file stays.
    int Write(FILE* stream) override;
    const ObjectTypeRecord* GetTypeRecord() override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // Recolours a CLUT curtain from a colour table.
    void TextureChanged(TextureMap* texture) override;
    int HandleKeyword(int index, char** fields) override;

    // Two hexadecimal digits (0-9, A-F) as 0-255, else -1.
    static int HexByte(const char* two);
    // The column step of the interactive pass: 2 (factor up to 0.125) to 256
    // (factor 1).
    static int InteractiveStep(float factor);
    // The smallest power of two not below n (1 for n up to 1).
    static int PowerOfTwoAtLeast(int n);

    int ColumnCount() const { return static_cast<int>(columns.size()); }
    const CurtainColumn& Column(int k) const { return columns[k]; }
    const float* Position(int k) const { return &positions[3 * k]; }
    int PanelCount() const { return static_cast<int>(panels.size()); }
    const CurtainPanel& Panel(int p) const { return panels[p]; }
    double GetPathLength() const { return pathLength; }
    double GetMeanInterval() const { return meanInterval; }
    const uint8_t* TableColour(int index) const { return &colourTable[4 * index]; }

private:
    // Load's steps.
    bool CheckHeader();
    bool ReadColumns();
    bool ReadColumn(int k, double extremes[6]);
    bool DecodeSamples(int k, const char* data, int n, CurtainColumn& column);
    void SetBounds(const double extremes[6]);
    void ComputePathLength();
    void ComputeColumnNormals();
    void BuildPanels();
    void ComputePanelBoundaries(CurtainPanel& panel);
    void FillPanelTexture(CurtainPanel& panel);
    void PrintSummary();

    // Drawing.
    void UploadPanelTexture(CurtainPanel& panel);
    void DrawPanel(CurtainPanel& panel, int step);
    void DrawPanels(int step);

    int colourMode = kClut;
    bool useLighting = false;
    bool xyOnly = false;
    long ncols = 0;
    double zStep = 0.0;
    std::vector<CurtainColumn> columns;
    std::vector<float> positions;  // 3 a column
    double depthExtent = 0.0;
    double pathLength = 0.0;
    double meanInterval = 0.0;
    int minSamples = 0;
    int maxSamples = 0;
    std::vector<CurtainPanel> panels;
    std::vector<uint8_t> colourTable;  // RGBA, at least 256 entries
    double lowest[3] = {0, 0, 0};
    double highest[3] = {0, 0, 0};
};

#endif
