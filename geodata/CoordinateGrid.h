// CoordinateGrid: a labelled measuring frame ("cga", keyword file COORD): a
// box of given dimensions in the object's own frame, background planes on
// chosen faces, and line, tick, label and grid elements along its
// edges and through its interior.  Spacings are fixed or dynamic: a dynamic
// element chooses its spacing from the view's pixel size and draws
// several levels at once, thicker for coarser ones, only within a window
// around the eye.
#ifndef KV_GEODATA_COORDINATEGRID_H
#define KV_GEODATA_COORDINATEGRID_H

#include <string>
#include <vector>

#include "core/KeywordTable.h"
#include "core/LabelLayout.h"
#include "scene/Object.h"

// One running axis of an element line.
struct CoordinateSpec {
    int kind = 0;         // keyword index: LINES (GRID too), TICKS, LABELS, TICKS_LABELS
    int displayMode = 0;  // FRAGILE, TRANSIENT, or 0 (always)
    float size = 0.0f;    // tick length and label offset basis
    int axes[3] = {0, 1, 2};  // running axis, placement axis 1, placement axis 2
    // Positions along axes[i]: from, from + step, ... while not past to.
    double from[3] = {0, 0, 0};
    double to[3] = {0, 0, 0};
    double step[3] = {1, 1, 1};
    bool dynamic = false;
    double base = 10.0;   // the dynamic base
    bool through1 = false;
    bool through2 = false;
    int labelFormat = 0;  // "%.2f m", "%.0f m", "%.1f km", "%.0f km"
};

// The keyword table, index name and word on one row.
#define KV_COORDINATE_GRID_WORDS(ROW)                \
    ROW(kProject, "PROJECT")                     \
    ROW(kLocalOrigin, "LOCAL_ORIGIN")            \
    ROW(kReversedXY, "REVERSED_XY")              \
    ROW(kDimensions, "DIMENSIONS")               \
    ROW(kReference, "REFERENCE")                 \
    ROW(kBackground, "BACKGROUND")               \
    ROW(kBgColor, "BGCOLOR")                     \
    ROW(kLineColor, "LINECOLOR")                 \
    ROW(kBackgroundOffset, "BACKGROUND_OFFSET")  \
    ROW(kLines, "LINES")                         \
    ROW(kTicks, "TICKS")                         \
    ROW(kLabels, "LABELS")                       \
    ROW(kTicksLabels, "TICKS_LABELS")            \
    ROW(kGrid, "GRID")                           \
    ROW(kLocal, "LOCAL")                         \
    ROW(kGlobal, "GLOBAL")                       \
    ROW(kMin, "MIN")                             \
    ROW(kThrough, "THROUGH")                     \
    ROW(kMax, "MAX")                             \
    ROW(kMinMax, "MIN_MAX")                      \
    ROW(kSpacingEven, "SPACING_EVEN")            \
    ROW(kSpacingDynamic, "SPACING_DYNAMIC")      \
    ROW(kSpacingXyz, "SPACING_XYZ")              \
    ROW(kFragile, "FRAGILE")                     \
    ROW(kTransient, "TRANSIENT")

class CoordinateGrid : public Object {
public:
    // The keyword table's indices.
    enum Word { KV_COORDINATE_GRID_WORDS(KV_KEYWORD_NAME) };
    // Locations.
    static constexpr int kAtMin = 0x100, kAtMax = 0x200, kAtMinMax = 0x300, kAtThrough = 0x400;
    // An element may put at most this many positions on the box.
    static constexpr double kMaxPositions = 1e6;
    static constexpr int kMaxLevels = 32;

    struct Plane {
        int flags = 0;  // 0x10 X, 0x20 Y, 0x40 Z spanned; 0x100 MIN face, 0x200 MAX face
        float corners[4][3] = {};
    };

    CoordinateGrid();
    ~CoordinateGrid() override;

    // The registry's factory.
    static Object* Create();
    // Reads the grid file at path into a fresh object that belongs to no
    // scene and has no window, then drops it: the reader alone, for fuzzing.
    // 0 when the file loads, 1 otherwise.
    static int ReadFromPath(const char* path);
    // The label format for a spacing s: the first of 1, 100, 1000, 100000
    // that does not divide s picks 0 .. 3; previous when all divide it.
    static int LabelFormatFor(double s, int previous);
    static const char* LabelFormat(int format);
    // The spacings of the dynamic levels for a base, a view's pixel size
    // and a limit: the first is the smallest power of the base not below 15
    // pixels, each next one base times larger, while below the limit.  None
    // for a pixel size that is 0, negative, NaN or infinite.
    static std::vector<double> DynamicLevels(double base, double pixelSize, double limit);

    int Load(FILE* stream) override;
    // The extent for framing: the box of its dimensions.
    bool GetExtent(double out[6]) override;
    const ObjectTypeRecord* GetTypeRecord() override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // progress := 0, the progressive pass starts at the first element.
    void RestartDraw() override;
    int HandleKeyword(int index, char** fields) override;

    const std::vector<CoordinateSpec>& Specs() const { return specs; }
    const std::vector<Plane>& Planes() const { return planes; }
    const float* Dimensions() const { return dimensions; }
    int Reference() const { return reference; }
    int DimensionAxes() const { return dimensionAxes; }

private:
    // Load's steps.
    bool ReadElements();
    // One element line: 0 kept or dropped, 1 fails the load, -1 ends
    // reading.
    int ReadElement();
    bool AddSpec(const CoordinateSpec& pattern, const bool running[3], const int location[3],
                 const int set[3], const double spacing[3], bool hasSpacing);
    void SpecRange(CoordinateSpec& spec, int entry, int location, const double spacing[3]);
    void BuildPlanes();
    int HandleBackground();

    // Drawing.
    struct ViewInfo {
        double eye[3] = {0, 0, 0};
        double ratioA = 500.0;
        double distance = 1600.0;
        double pixelSize = 1.0;
    };
    ViewInfo ViewOf(const DrawContext& context);
    void DrawPlanes();
    void DrawSpec(const CoordinateSpec& spec, const ViewInfo& view);
    void FitSpecToView(CoordinateSpec& spec, double s, const ViewInfo& view);
    void FitRange(CoordinateSpec& spec, int entry, double r, double s, bool lines, const ViewInfo& view);
    void DrawSpecLines(const CoordinateSpec& spec);
    void DrawLabelAt(const CoordinateSpec& spec, const double position[3], double value);
    // Takes the frame's label layout from the context and finds the box's
    // middle on the screen, which the labels read away from.
    void BeginLabels(const DrawContext& context);

    std::vector<CoordinateSpec> specs;
    int dimensionAxes = 0;
    int reference = -1;
    float dimensions[3] = {0, 0, 0};
    float lineColour[3] = {1, 1, 1};
    float backgroundColour[3] = {0, 0, 0};
    std::vector<Plane> planes;
    float largestDimension = 0.0f;
    size_t progressiveSpec = 0;
    float backgroundOffset = 0.0f;
    double levelScale = 1.0;
    // Set by BeginLabels for the drawing under way.
    LabelLayout* labels = nullptr;
    double labelCentre[2] = {0.0, 0.0};
    bool hasLabelCentre = false;
};

#endif
