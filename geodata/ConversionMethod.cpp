// Conversion methods: the one conversion sequence (projection, extent,
// output size, offset, resampling) and the bilinear resampler.
#include "geodata/ConversionMethod.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/LongWork.h"
#include "core/Messages.h"
#include "geodata/ConversionGrid.h"
#include "geodata/ResampleProgress.h"
#include "pose/AddressGroups.h"
#include "pose/ProjectionSpec.h"
#include "scene/Scene3D.h"
#include "pose/UtmZoneTable.h"

namespace {

// Answers null both when there is no scene and when the scene has no projection, so Convert treats
// the two cases alike and turns to a UTM zone.
ProjectionSpec* SceneProjection() {
    Scene3D* scene = Scene3D::Instance();
    return scene ? scene->GetProjection() : nullptr;
}

// Without a scene this does nothing, so a conversion can also run before one exists.
void SceneAdopts(ProjectionSpec* spec) {
    if (Scene3D* scene = Scene3D::Instance()) scene->SetProjection(spec, false);
}

// Made during static initialisation so that ".Conversion.BILINEAR" exists
// before any file names it.
BilinearInterpolation& theBilinear = BilinearInterpolation::Instance();

// The bracket search over listed coordinates: the fractional index of value
// in coords (ascending), walking from the pair found last.
double FractionalIndex(const std::vector<float>& coords, float cell, double value, int& pair) {
    // A nonzero cell gives the index by one division and leaves pair alone: coords[0] = 10, cell =
    // 0.5 and value = 11.25 give 2.5.
    if (cell != 0) return (value - coords[0]) / cell;
    int last = static_cast<int>(coords.size()) - 1;
    if (last < 1) return 0;
    // The remembered pair is forced into 0..last - 1 first, so that coords[pair + 1] exists
    // whatever the caller carried over.
    if (pair < 0) pair = 0;
    if (pair > last - 1) pair = last - 1;
    while (pair < last - 1 && coords[pair + 1] <= value) ++pair;
    while (pair > 0 && coords[pair] > value) --pair;
    // Repeated coordinates make a pair of zero width, which yields fraction 0 instead of a
    // division by zero. With coords 0, 1, 4 and value 2.5 the pair is 1, the fraction 0.5 and the
    // answer 1.5.
    double width = coords[pair + 1] - coords[pair];
    double fraction = width > 0 ? (value - coords[pair]) / width : 0.0;
    return pair + fraction;
}

}  // namespace

// The hooks are built on the first call and returned by reference, so a caller can replace either
// pointer. Convert tests each for null before using it.
ConversionScene& ConversionSceneHooks() {
    static ConversionScene hooks{SceneProjection, SceneAdopts};
    return hooks;
}

// Register is virtual, but called from this constructor it runs ConversionMethod's own version; an
// override in a derived class is not reached here.
ConversionMethod::ConversionMethod(const char* name, bool nameIsStatic) : Addressable(name, nameIsStatic) {
    Register();
}

ConversionMethod::~ConversionMethod() = default;

// A method that has no address node is simply not filed.
void ConversionMethod::Register() {
    if (DottedAddress* node = GetAddress()) ConversionGroup()->AddChild(node);
}

// Forward answers nonzero for a refusal. The two opposite corners must project or the whole extent
// fails, whereas other edge points may be refused and are skipped. After a false answer the
// outputs may be partly written.
bool ConversionMethod::ComputeExtent(const ConversionGrid& grid, ProjectionSpec* projection, double* minX,
                                     double* minY, double* maxX, double* maxY) {
    const std::vector<float>& xs = grid.XCoords();
    const std::vector<float>& ys = grid.YCoords();
    int cols = static_cast<int>(xs.size()), rows = static_cast<int>(ys.size());
    if (cols < 1 || rows < 1) return false;
    projection->Activate(false);
    if (projection->Forward(xs[0], ys[0], minX, minY)) return false;
    if (projection->Forward(xs[cols - 1], ys[rows - 1], maxX, maxY)) return false;

    // Every point of the four edges widens every side it lies beyond.  A walk
    // that stops at the first point not widening its own side (or, for polar
    // stereographic, widens only one side per point) misses the extremes of
    // edges that turn: a grid across the equator, or one around a pole.
    auto widen = [&](double lon, double lat) {
        double px = 0, py = 0;
        if (projection->Forward(lon, lat, &px, &py)) return;  // refused: skip it
        *minX = std::min(*minX, px);
        *maxX = std::max(*maxX, px);
        *minY = std::min(*minY, py);
        *maxY = std::max(*maxY, py);
    };
    // The first corner need not project to the left of or below the last one. The pairs are sorted
    // before the walk because widen only gives a correct box when each minimum starts at or below
    // its maximum.
    double x0 = *minX, y0 = *minY, x1 = *maxX, y1 = *maxY;
    *minX = std::min(x0, x1);
    *maxX = std::max(x0, x1);
    *minY = std::min(y0, y1);
    *maxY = std::max(y0, y1);
    // The walk covers the four edges only, so it costs about 2 x (cols + rows) projections rather
    // than cols x rows. Corners visited twice change nothing, and a single row or column needs no
    // special case.
    for (int r = 1; r < rows; ++r) widen(xs[0], ys[r]);
    for (int r = rows - 2; r >= 0; --r) widen(xs[cols - 1], ys[r]);
    for (int c = 1; c < cols; ++c) widen(xs[c], ys[0]);
    for (int c = cols - 2; c >= 0; --c) widen(xs[c], ys[rows - 1]);
    return true;
}

// Settles the projection, the extent, the output size and the height offset in that order, since
// each needs the one before, then runs the virtual Resample on the values left in work. A refusal
// before Resample returns 1 without calling TakeConversion.
int ConversionMethod::Convert(ConversionTarget& target, const ConversionGrid& grid, ProjectionSpec* projection) {
    const char* file = grid.GetFileName() ? grid.GetFileName() : "conversion grid";
    if (!grid.HasData()) {
        Messages::RefusePrinted("%s: Conversion grid holds no data.\n", file);
        return 1;
    }
    const std::vector<float>& xs = grid.XCoords();
    ConversionScene& scene = ConversionSceneHooks();
    ProjectionSpec* sceneProjection = scene.get ? scene.get() : nullptr;
    // A scene without a projection adopts the one used here, but only once
    // the conversion has succeeded: a refused grid leaves the scene as it was.
    const bool adopt = !sceneProjection;
    if (!projection && sceneProjection) {
        projection = sceneProjection;
    } else if (!projection) {
        ProjectionSpec::CreateStandardProjections();
        // The middle is the mean of the first and last longitudes: a grid from 9 to 15 degrees
        // asks for the zone of 12.
        projection = UtmZoneForLongitude((xs.front() + xs.back()) / 2.0);
    }
    if (!projection) {
        Messages::RefusePrinted("%s: No projection for the conversion grid.\n", file);
        return 1;
    }

    // Starts from defaults so nothing of an earlier conversion remains. As work is a member, one
    // method object can run only one conversion at a time.
    work = Work();
    work.target = &target;
    work.grid = &grid;
    work.projection = projection;
    if (!ComputeExtent(grid, projection, &work.minX, &work.minY, &work.maxX, &work.maxY)) {
        // ComputeExtent can also fail without the projection reporting a status, for instance on
        // empty coordinates; the message then falls back to ProjectionNoTransform so that it still
        // names a reason.
        long status = projection->LastStatus();
        Messages::RefusePrinted("%s: Projection %s cannot place the conversion grid: %s.\n", file, projection->AddressName(),
                        ProjectionSpec::StatusText(status ? status : ProjectionNoTransform));
        return 1;
    }

    // Values set on the method win when positive; otherwise the target's own counts and cell size
    // are used.
    int outColumns = columns > 0 ? columns : target.TargetColumns();
    int outRows = rows > 0 ? rows : target.TargetRows();
    float outSpacing = spacing > 0 ? spacing : target.TargetCellSize();
    double width = work.maxX - work.minX, height = work.maxY - work.minY;
    const long long maxCells = ConversionGrid::MaxCells;
    // The smaller of the two limits applies. It is kept as a double because the products compared
    // with it could overflow an int.
    const double outputCap = static_cast<double>(outputLimit < maxCells ? outputLimit : maxCells);
    if (!(outSpacing > 0)) {
        if (outColumns <= 0 || outRows <= 0) {
            Messages::RefusePrinted("%s: Conversion needs a CELLSIZE or COLS_ROWS for its output grid.\n", file);
            return 1;
        }
        // With counts but no spacing, the larger ratio is taken so that the counts span both
        // sides: an extent of 1000 x 600 on 100 x 100 nodes gives max(10, 6) = 10.
        outSpacing = static_cast<float>(std::max(width / outColumns, height / outRows));
    } else if (!target.HasHeightArrays()) {
        // With a spacing and no arrays yet, the counts follow from the extent and replace any that
        // were given: 1000 / 30 rounds up to 34. They are checked as doubles before the casts,
        // because casting a value outside int's range is undefined, and the negated test also
        // catches NaN.
        double c = std::ceil(width / outSpacing), r = std::ceil(height / outSpacing);
        if (!(c >= 1 && r >= 1 && c * r <= outputCap)) {
            Messages::RefusePrinted("%s: Conversion output of %g x %g nodes is out of range.\n", file, c, r);
            return 1;
        }
        outColumns = static_cast<int>(c);
        outRows = static_cast<int>(r);
    }
    // Repeats the limit for counts that did not come from the extent, before anything is
    // allocated.
    if (static_cast<double>(outColumns) * outRows > outputCap) {
        Messages::RefusePrinted("%s: Conversion output of %d x %d nodes is out of range.\n", file, outColumns, outRows);
        return 1;
    }
    // Never write past the target's arrays: they take the output size.
    if (!target.HasHeightArrays() || target.TargetColumns() != outColumns || target.TargetRows() != outRows) {
        if (target.AllocateHeightArrays(outColumns, outRows) != 0) return 1;
    }
    // An extent of no width and height derives a spacing of 0 above, and a huge one can become
    // infinite as a float; both end here.
    if (!(outSpacing > 0) || !std::isfinite(outSpacing)) {
        Messages::RefusePrinted("%s: Conversion output spacing is not usable.\n", file);
        return 1;
    }
    work.columns = outColumns;
    work.rows = outRows;
    work.spacing = outSpacing;

    double centerZ = 0;
    // Without a CENTER the lowest source value is lifted to height 1: a minimum of -50 gives an
    // offset of 51.
    work.zOffset = target.CenterZ(&centerZ) ? static_cast<float>(centerZ) : 1.0f - grid.MinValue();

    int result = Resample();
    // The negated offset makes a height plus the GeoRef z equal the source value again: with
    // offset 51, source 120 is stored as 171, and 171 - 51 = 120.
    double geoRef[3] = {work.minX, work.minY, -work.zOffset};
    // The target is told the outcome even when Resample failed; only the return value tells the
    // two apart. The height range is the source's range shifted by the offset, not one measured
    // from the rows written.
    target.TakeConversion(work.columns, work.rows, work.spacing, grid.MinValue() + work.zOffset,
                          grid.MaxValue() + work.zOffset, geoRef);
    // Drops the pointers to the caller's target, grid and projection, so none is held after the
    // call.
    work = Work();
    if (result == 0 && adopt && scene.adopt) scene.adopt(projection);
    return result;
}

BilinearInterpolation::BilinearInterpolation() : ConversionMethod("BILINEAR", true) {}

BilinearInterpolation::~BilinearInterpolation() = default;

BilinearInterpolation& BilinearInterpolation::Instance() {
    // The object is never deleted, so references such as theBilinear stay valid while other
    // statics are being destroyed.
    static BilinearInterpolation* instance = new BilinearInterpolation();
    return *instance;
}

// The shared state of one resampling's bands.
struct BilinearInterpolation::Bands {
    static const int band = 16;
    // First row not yet handed out. It may run past the row count, which is how RunBands sees that
    // nothing is left.
    std::atomic<int> nextRow{0};
    // Feeds the progress display only; completion is judged by running.
    std::atomic<int> rowsDone{0};
    std::atomic<int64_t> inside{0};
    // Guards running and is the mutex that goes with finished.
    std::mutex lock;
    std::condition_variable finished;
    int running = 0;  // workers not yet through their last band
};

// Several threads may run this at once, because fetch_add gives each band to one caller. For 40
// rows the calls hand out 0, 16 and 32, and the next answer, 48, ends the loop. The bracket pairs
// and the scratch positions are local, so threads share none of them.
void BilinearInterpolation::RunBands(Bands& bands) const {
    int pairX = 0, pairY = 0;
    int64_t mine = 0;
    RowPositions positions;
    for (;;) {
        const int first = bands.nextRow.fetch_add(Bands::band);
        if (first >= work.rows) break;
        const int end = std::min(work.rows, first + Bands::band);
        for (int r = first; r < end; ++r) mine += ResampleRow(r, pairX, pairY, positions);
        bands.rowsDone.fetch_add(end - first);
    }
    // Each thread counts privately and adds its total once, so the shared counter is not touched
    // for every row.
    bands.inside += mine;
}

// The workers keep a reference to bands, so the caller has to join them before bands goes out of
// scope.
unsigned BilinearInterpolation::StartWorkers(Bands& bands, unsigned count, std::vector<std::thread>& workers) const {
    for (unsigned t = 0; t < count; ++t) {
        {
            // The count is raised before the thread exists; a worker that finished at once would
            // otherwise lower a count that had not been raised yet.
            std::lock_guard<std::mutex> hold(bands.lock);
            ++bands.running;
        }
        try {
            workers.emplace_back([this, &bands] {
                RunBands(bands);
                std::lock_guard<std::mutex> hold(bands.lock);
                // Lowering the count under the lock keeps the change from slipping in between the
                // waiter's test of running and its going to sleep, which would lose the wake-up.
                if (--bands.running == 0) bands.finished.notify_all();
            });
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> hold(bands.lock);
            --bands.running;
            break;  // fewer threads: the bands still all get done
        }
    }
    return unsigned(workers.size());
}

void BilinearInterpolation::Report(LongWork* longWork, const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (longWork) longWork->Notice(line);
}

// Must follow StartWorkers with at least one worker started. The loop wakes at least every 20 ms
// or so to service events, and leaves as soon as running reaches 0.
bool BilinearInterpolation::WaitReporting(Bands& bands, LongWork& longWork) const {
    ResampleProgress progress(work.rows, ResampleProgress::Clock::now());
    bool givenUp = false;
    for (;;) {
        longWork.ServiceEvents();
        // Given up (Escape): no worker takes another band, and those at
        // work finish the one they have.
        if (!givenUp && LongWork::GivingUp()) {
            givenUp = true;
            // Moving nextRow to the end makes the next fetch_add answer at least work.rows, so
            // RunBands stops by its ordinary test.
            bands.nextRow.store(work.rows);
        }
        const int percent = progress.Step(bands.rowsDone.load(), ResampleProgress::Clock::now());
        if (percent >= 0 && !givenUp) Report(&longWork, ResampleProgress::Line(percent));
        std::unique_lock<std::mutex> hold(bands.lock);
        if (bands.finished.wait_for(hold, std::chrono::milliseconds(20), [&] { return bands.running == 0; }))
            return !givenUp;
    }
}

int BilinearInterpolation::Resample() {
    const int outRows = work.rows;
    const double nodes = double(outRows) * work.columns;
    const char* file = work.grid->GetFileName() ? work.grid->GetFileName() : "conversion grid";
    // Small outputs are not worth a thread; large ones share rows in bands
    // handed out one at a time, so a slow band holds no other thread back.
    unsigned want = threads > 0 ? unsigned(threads) : std::max(1u, std::thread::hardware_concurrency());
    if (nodes < 262144.0) want = 1;
    // No more threads than bands: 40 rows make (40 + 15) / 16 = 3 bands, so at most 3 threads.
    want = std::min<unsigned>(want, unsigned((outRows + Bands::band - 1) / Bands::band));
    const bool report = nodes >= 1048576.0;

    Bands bands;
    std::vector<std::thread> workers;
    if (report) {
        // Every band goes to the workers; this thread keeps the window
        // answering and shows the progress until they are through.
        LongWork longWork(std::string("Resampling ") + file);
        Report(&longWork, ResampleProgress::StartLine(work.columns, outRows, want));
        // If no thread could be started, WaitReporting is skipped and given stays false, so the
        // next line does all the rows on this thread.
        const bool given = StartWorkers(bands, want, workers) > 0 && !WaitReporting(bands, longWork);
        if (!given) RunBands(bands);  // whatever no worker took (all of it without one)
        // Every worker is joined before the early return too, since destroying a joinable
        // std::thread ends the program.
        for (std::thread& w : workers) w.join();
        if (given) {
            Messages::RefusePrinted("%s: the load was given up\n", file);
            return 1;
        }
        Report(&longWork, ResampleProgress::Line(100));
    } else {
        // The calling thread resamples as well, so one worker fewer is started; a want of 1 starts
        // none.
        StartWorkers(bands, want - 1, workers);
        RunBands(bands);
        for (std::thread& w : workers) w.join();
    }
    // Terrain of nothing but zeros would be invented, not converted.
    if (bands.inside == 0 && nodes > 0) {
        Messages::RefusePrinted("%s: no node of the %d x %d output lies inside the conversion grid\n", file,
                        work.columns, outRows);
        std::fflush(stderr);
        return 1;
    }
    return 0;
}

// The x comes from a multiplication rather than a running sum, so rounding does not build up along
// the row. A position that is not finite counts as refused even if Inverse reported success.
void BilinearInterpolation::ExactPosition(double y, int c, RowPositions& out) const {
    double x = work.minX + c * static_cast<double>(work.spacing);
    double lon = 0, lat = 0;
    const bool ok = work.projection->Inverse(x, y, &lon, &lat) == 0 && std::isfinite(lon) && std::isfinite(lat);
    out.lon[c] = lon;
    out.lat[c] = lat;
    out.ok[c] = ok;
}

// Works by halving: the middle node is projected exactly and compared with the straight line
// between the ends. If it lies close enough the rest is interpolated, otherwise each half is
// treated the same way.
void BilinearInterpolation::SpanPositions(double y, int c0, int c1, RowPositions& out) const {
    if (c1 - c0 < 2) return;
    const int cm = (c0 + c1) / 2;
    ExactPosition(y, cm, out);
    if (out.ok[c0] && out.ok[c1] && out.ok[cm]) {
        // The middle's true share is used, since an odd span does not halve evenly: for nodes 0 to
        // 5 the middle is 2 and t = 0.4.
        const double t = double(cm - c0) / (c1 - c0);
        const double lon = out.lon[c0] + (out.lon[c1] - out.lon[c0]) * t;
        const double lat = out.lat[c0] + (out.lat[c1] - out.lat[c0]) * t;
        if (std::fabs(lon - out.lon[cm]) <= PositionTolerance && std::fabs(lat - out.lat[cm]) <= PositionTolerance) {
            // Straight to within the tolerance: each half from its two ends.
            for (int c = c0 + 1; c < c1; ++c) {
                if (c == cm) continue;
                const int a = c < cm ? c0 : cm, b = c < cm ? cm : c1;
                const double u = double(c - a) / (b - a);
                out.lon[c] = out.lon[a] + (out.lon[b] - out.lon[a]) * u;
                out.lat[c] = out.lat[a] + (out.lat[b] - out.lat[a]) * u;
                out.ok[c] = 1;
            }
            return;
        }
    }
    // Also reached when one of the three nodes was refused, so a refusal is never interpolated
    // across; the halving then goes down to exactly projected nodes.
    SpanPositions(y, c0, cm, out);
    SpanPositions(y, cm, c1, out);
}

void BilinearInterpolation::RowPositionsOf(int r, RowPositions& out) const {
    const int n = work.columns;
    out.lon.resize(size_t(n));
    out.lat.resize(size_t(n));
    out.ok.resize(size_t(n));
    const double y = work.minY + r * static_cast<double>(work.spacing);
    const bool linear = work.projection == ProjectionSpec::IDENTITY;
    if (linear || n < 3) {
        for (int c = 0; c < n; ++c) ExactPosition(y, c, out);
        return;
    }
    // Node 0 is done once, and each span's end serves as the next span's start. For 600 nodes the
    // spans are 0-256, 256-512 and 512-599.
    ExactPosition(y, 0, out);
    for (int c0 = 0; c0 < n - 1;) {
        const int c1 = std::min(n - 1, c0 + ExactSpan);
        ExactPosition(y, c1, out);
        SpanPositions(y, c0, c1, out);
        c0 = c1;
    }
}

int64_t BilinearInterpolation::ResampleRow(int r, int& pairX, int& pairY, RowPositions& positions) const {
    float* out = work.target->HeightRow(r);
    if (!out) return 0;
    const ConversionGrid& grid = *work.grid;
    const std::vector<float>& xs = grid.XCoords();
    const std::vector<float>& ys = grid.YCoords();
    const int sourceCols = grid.Cols(), sourceRows = grid.Rows();
    RowPositionsOf(r, positions);
    int64_t inside = 0;
    for (int c = 0; c < work.columns; ++c) {
        const double lon = positions.lon[size_t(c)], lat = positions.lat[size_t(c)];
        // Zeroed before any test, so nodes outside the source, or not placed by the projection,
        // hold 0 rather than what the array held before.
        out[c] = 0.0f;
        bool within = positions.ok[size_t(c)] && lon >= xs.front() && lon <= xs.back() && lat >= ys.front() &&
                      lat <= ys.back();
        if (!within) {
            // After a gap the search restarts from the first pair. FractionalIndex reaches the
            // right pair from any start, so this affects only the number of steps.
            pairX = pairY = 0;
            continue;
        }
        double fx = FractionalIndex(xs, grid.CellX(), lon, pairX);
        double fy = FractionalIndex(ys, grid.CellY(), lat, pairY);
        int i = static_cast<int>(fx), k = static_cast<int>(fy);
        // The blend reads column i + 1 and row k + 1, so a node exactly on the last column or row
        // stays 0 and is not counted.
        if (i < 0 || k < 0 || i + 1 >= sourceCols || k + 1 >= sourceRows) continue;
        double tx = fx - i, ty = fy - k;
        // Blends along the columns first, then between the two rows. With tx = 0.25, ty = 0.5 and
        // values 10, 20 over 30, 40 the rows give 12.5 and 32.5, and the height is 22.5 before the
        // offset.
        double h = (1 - ty) * ((1 - tx) * grid.Value(k, i) + tx * grid.Value(k, i + 1)) +
                   ty * ((1 - tx) * grid.Value(k + 1, i) + tx * grid.Value(k + 1, i + 1));
        out[c] = static_cast<float>(h + work.zOffset);
        ++inside;
    }
    return inside;
}
