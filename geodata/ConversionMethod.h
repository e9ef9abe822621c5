// ConversionMethod: a named way of resampling a geographic ConversionGrid
// into a regular projected terrain grid, filed under ".Conversion" of the
// naming tree.  BilinearInterpolation ("BILINEAR") is the one method: it
// projects the source extent, chooses the output grid, inverse-projects
// every output node and blends the four surrounding source values.
//
// The terrain grid being filled is reached through ConversionTarget, so a
// GUTM (or a test) only says how to size and fill its height arrays.
#ifndef KV_GEODATA_CONVERSIONMETHOD_H
#define KV_GEODATA_CONVERSIONMETHOD_H

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "pose/Addressable.h"

class ConversionGrid;
class LongWork;
class ProjectionSpec;

// What a conversion needs of the grid it fills.
class ConversionTarget {
public:
    virtual ~ConversionTarget() = default;
    // The grid's own counts and cell size (0 when not given).
    virtual int TargetColumns() const = 0;
    virtual int TargetRows() const = 0;
    virtual float TargetCellSize() const = 0;
    // True when height arrays of TargetColumns x TargetRows exist.
    virtual bool HasHeightArrays() const = 0;
    // Takes the counts and allocates the height arrays; 0 ok, 1 failure.
    virtual int AllocateHeightArrays(int columns, int rows) = 0;
    // Row r of the heights (TargetColumns floats).
    virtual float* HeightRow(int row) = 0;
    // True, with its z, when the PROJECT line gave a CENTER point.
    virtual bool CenterZ(double* z) const = 0;
    // The conversion's outcome: counts, cell size, lowest and highest
    // height, and the GeoRef (world position of the grid's first node).
    virtual void TakeConversion(int columns, int rows, float cellSize, float lowest, float highest,
                                const double geoRef[3]) = 0;
};

// The scene's projection as a conversion sees it; by default the one scene's
// (Scene3D::GetProjection / SetProjection with force false).  Tests replace it.
struct ConversionScene {
    ProjectionSpec* (*get)() = nullptr;
    void (*adopt)(ProjectionSpec*) = nullptr;
};
ConversionScene& ConversionSceneHooks();

class ConversionMethod : public Addressable {
public:
    // Names the method and files it under ".Conversion".
    ConversionMethod(const char* name, bool nameIsStatic);
    ~ConversionMethod() override;

    virtual void SetColumns(int n) { columns = n; }
    virtual void SetRows(int n) { rows = n; }
    virtual void SetSpacing(float s) { spacing = s; }
    // Receives each word after the method's name on a PROJECT line; unused.
    virtual void SetArgument(const char* word) { (void)word; }
    // Resamples grid into target through projection (null: the scene's, else
    // the UTM zone of the grid's middle longitude; a scene that has none
    // adopts it once the conversion succeeded).  0 ok; 1, with a message,
    // when the grid has no data, no usable projection, no output size, or
    // the target cannot be allocated.
    virtual int Convert(ConversionTarget& target, const ConversionGrid& grid, ProjectionSpec* projection);
    // Files the method's node under ".Conversion".
    virtual void Register();
    // Fills the target's heights from the working values; 0.
    virtual int Resample() = 0;

    // The most output nodes a conversion may make (ConversionGrid::MaxCells
    // by default); a larger output is refused with a message.  The fuzz
    // targets lower it so that inputs asking for vast outputs end quickly.
    void SetOutputLimit(long long nodes) { outputLimit = nodes > 0 ? nodes : 1; }

    // The projected extent of the grid's coordinates: the box around the
    // projected points of its four edges.  False when the projection refuses
    // a corner.
    static bool ComputeExtent(const ConversionGrid& grid, ProjectionSpec* projection, double* minX,
                              double* minY, double* maxX, double* maxY);

protected:
    int columns = 0;
    int rows = 0;
    float spacing = 0;
    long long outputLimit = 1LL << 28;

    // Working values of the conversion in progress.
    struct Work {
        ConversionTarget* target = nullptr;
        const ConversionGrid* grid = nullptr;
        ProjectionSpec* projection = nullptr;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        int columns = 0, rows = 0;
        float spacing = 0;
        float zOffset = 0;
    } work;
};

class BilinearInterpolation : public ConversionMethod {
public:
    BilinearInterpolation();
    ~BilinearInterpolation() override;
    // Fills the output rows in bands shared by worker threads (one per core
    // for large outputs).  A large output's progress goes to standard output
    // and to the window (LongWork::Notice) about twice a second, and the
    // calling thread services the window's events while the workers run.  0, or 1 with a message when no output
    // node lies inside the source.
    int Resample() override;
    // Threads a large resampling uses: 0 (the default) one per core.
    void SetThreads(int n) { threads = n < 0 ? 0 : n; }

    // The one instance (".Conversion.BILINEAR"), made during static
    // initialisation.
    static BilinearInterpolation& Instance();

    // Geographic positions of one output row's nodes, and whether the
    // projection placed each.
    struct RowPositions {
        std::vector<double> lon, lat;
        std::vector<char> ok;
    };
    // Inverse-projects the nodes of output row r.  Exact for every node
    // within ExactSpan nodes of an exactly projected one, where the halves
    // of a span do not follow a straight line to within PositionTolerance
    // degrees, and for the identity projection; elsewhere the positions are
    // interpolated along the row between exactly projected nodes (as
    // gdalwarp's approximate transformer does).
    void RowPositionsOf(int r, RowPositions& out) const;
    // Exactly projected nodes are never further apart than this.
    static const int ExactSpan = 256;
    // A millionth of a degree is about 10 cm, below what the source's
    // single-precision coordinates resolve.
    static constexpr double PositionTolerance = 1e-6;

private:
    struct Bands;
    // Resamples bands of rows until none is left.
    void RunBands(Bands& bands) const;
    // Starts up to count workers on RunBands; answers how many started.
    unsigned StartWorkers(Bands& bands, unsigned count, std::vector<std::thread>& workers) const;
    // Until every worker is through: services events and reports progress.
    // False when the user gave the work up meanwhile (LongWork::GiveUp):
    // the workers stopped after their bands, and the output is unfinished.
    bool WaitReporting(Bands& bands, LongWork& longWork) const;
    // Prints line on standard output and shows it through longWork.
    static void Report(LongWork* longWork, const std::string& line);
    // Output row r; pairX and pairY carry the bracket search from the row
    // before, and positions its scratch (each thread has its own).
    // Answers how many of its nodes fell inside the source.
    int64_t ResampleRow(int r, int& pairX, int& pairY, RowPositions& positions) const;
    // Fills the nodes strictly between c0 and c1, whose positions are known.
    void SpanPositions(double y, int c0, int c1, RowPositions& out) const;
    // The exact position of node c of the row at y.
    void ExactPosition(double y, int c, RowPositions& out) const;

    int threads = 0;
};

#endif
