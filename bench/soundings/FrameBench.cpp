// FrameBench: frame times of the shared sounding surface; see FrameBench.h.
#include "FrameBench.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "GlTestContext.h"
#include "core/DrawContext.h"
#include "scene/FrameGovernor.h"
#include "soundings/XYZStream.h"
#include "soundings/ZEB_QuadTree.h"

namespace {

// Frames drawn under the governor at most, the frames whose times count as
// settled, and the wall time after which the governor run stops early.
constexpr int MaxFrames = 600;
constexpr int SettledFrames = 100;
constexpr double MaxSeconds = 60.0;
// Soundings per remote batch (a client's SendPoints call).
constexpr size_t BatchSoundings = 65536;

double Seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Sends data[begin, end) to a stream in remote-sized batches.
void Feed(XYZStream& stream, const std::vector<BenchSounding>& data, size_t begin, size_t end)
{
    std::vector<float> batch;
    for (size_t at = begin; at < end; at += BatchSoundings) {
        const size_t n = std::min(BatchSoundings, end - at);
        batch.resize(3 * n);
        for (size_t i = 0; i < n; ++i) {
            batch[3 * i] = data[at + i].x;
            batch[3 * i + 1] = data[at + i].y;
            batch[3 * i + 2] = data[at + i].z;
        }
        stream.SendPoints(reinterpret_cast<const float(*)[3]>(batch.data()), n);
    }
}

// The window state the viewer sets up (depth, normalising, colour material,
// one light), and a perspective view from the south-west, pitched 45 degrees,
// that holds the whole survey.
void SetUpView(const std::vector<BenchSounding>& data, int width, int height)
{
    float x0 = data[0].x, x1 = x0, y0 = data[0].y, y1 = y0;
    for (const BenchSounding& s : data) {
        x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
        y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
    }
    const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
    const double extent = std::max(x1 - x0, y1 - y0);
    const double distance = extent * 1.4;
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat direction[4] = {0.3f, 0.4f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(width) / height, distance / 100.0, distance * 4.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const double d = distance / std::sqrt(2.0);
    gluLookAt(cx - d * 0.5, cy - d * 0.85, -50.0 + d, cx, cy, -50.0, 0.0, 0.0, 1.0);
}

// One scene pass over the streams as the scene draws them: each object in
// a pushed matrix.  Returns whether every stream finished (progressive).
bool Pass(std::vector<std::unique_ptr<XYZStream>>& streams, DrawContext& context, bool progressive)
{
    context.pass += 1;
    bool done = true;
    for (auto& s : streams) {
        glPushMatrix();
        if (progressive) done = s->DrawProgressive(2, context) && done;
        else s->DrawInteractive(context.factor, context);
        glPopMatrix();
    }
    return done;
}

// Clears, draws the interactive pass and waits for it; returns milliseconds.
double InteractiveFrame(std::vector<std::unique_ptr<XYZStream>>& streams, DrawContext& context)
{
    const double t0 = Seconds();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Pass(streams, context, false);
    glFinish();
    return (Seconds() - t0) * 1000.0;
}

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
    return values[at];
}

// Frames under the governor, which ticks the frame time in whole
// milliseconds as the scene's frame tick does, until it rests.
void Govern(std::vector<std::unique_ptr<XYZStream>>& streams, DrawContext& context, FrameFigures& figures)
{
    ZEB_QuadTree* tree = XYZStream::SharedTree();
    std::vector<double> times;
    std::vector<float> factors;
    std::vector<int> levels;
    const double start = Seconds();
    float f = 1.0f;  // the scene's factor at start-up
    for (int frame = 0; frame < MaxFrames; ++frame) {
        context.factor = f;
        const double ms = InteractiveFrame(streams, context);
        times.push_back(ms);
        factors.push_back(f);
        levels.push_back(tree->LastLevelDrawn());
        FrameGovernor::AdjustInteractivity(static_cast<int>(ms), f);
        f = std::clamp(f, 0.001f, 1.0f);
        if (Seconds() - start > MaxSeconds && frame >= 2 * SettledFrames) break;
    }
    const size_t settled = std::min<size_t>(SettledFrames, times.size());
    std::vector<double> last(times.end() - settled, times.end());
    std::vector<double> lastFactors(factors.end() - settled, factors.end());
    figures.framesRun = static_cast<int>(times.size());
    figures.medianMs = Percentile(last, 0.5);
    figures.p95Ms = Percentile(last, 0.95);
    figures.maxMs = Percentile(last, 1.0);
    figures.factor = static_cast<float>(Percentile(lastFactors, 0.5));
    std::vector<double> lastLevels(levels.end() - settled, levels.end());
    figures.level = static_cast<int>(Percentile(lastLevels, 0.5));
}

// One full refinement at the settled factor: the interactive pass, then
// progressive passes until every stream reports the base level drawn.
void FullRefinement(std::vector<std::unique_ptr<XYZStream>>& streams, DrawContext& context, FrameFigures& figures)
{
    context.factor = figures.factor;
    const double t0 = Seconds();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Pass(streams, context, false);
    int passes = 0;
    bool done = false;
    while (!done && passes < 1000000) {
        done = Pass(streams, context, true);
        ++passes;
    }
    glFinish();
    figures.fullMs = (Seconds() - t0) * 1000.0;
    figures.progressivePasses = passes;
}

// The child's work: streams, soundings, context, frames.
FrameFigures Measure(const std::vector<BenchSounding>& data, int count, int width, int height)
{
    FrameFigures figures;
    GlTestContext gl(width, height);
    if (!gl.Ok() || data.empty()) {
        std::fprintf(stderr, "bench_soundings: no %d x %d GLX pbuffer (is DISPLAY set?)\n", width, height);
        return figures;
    }
    if (const GLubyte* name = glGetString(GL_RENDERER))
        std::snprintf(figures.renderer, sizeof figures.renderer, "%s", reinterpret_cast<const char*>(name));
    std::vector<std::unique_ptr<XYZStream>> streams;
    for (int i = 0; i < count; ++i) {
        streams.emplace_back(new XYZStream);
        streams.back()->Initialize(2.0f, "s");
    }
    for (int i = 0; i < count; ++i)
        Feed(*streams[i], data, data.size() * i / count, data.size() * (i + 1) / count);
    SetUpView(data, width, height);
    DrawContext context;
    static char windowTag;  // stands for the window's host: only compared
    context.host = reinterpret_cast<TclHost*>(&windowTag);
    context.width = width;
    context.height = height;
    Govern(streams, context, figures);
    FullRefinement(streams, context, figures);
    figures.ok = true;
    return figures;
}

}  // namespace

FrameFigures RunFrames(const std::vector<BenchSounding>& data, int streams, int width, int height)
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const FrameFigures figures = Measure(data, streams, width, height);
        const bool written = write(fds[1], &figures, sizeof figures) == sizeof figures;
        _exit(written ? 0 : 1);  // the streams and the tree go with the process
    }
    close(fds[1]);
    FrameFigures figures;
    if (pid < 0 || read(fds[0], &figures, sizeof figures) != sizeof figures) figures.ok = false;
    close(fds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && !figures.ok) {
        if (WIFSIGNALED(status)) std::fprintf(stderr, "bench_soundings: the frame run died of signal %d\n", WTERMSIG(status));
        else std::fprintf(stderr, "bench_soundings: the frame run ended with status %d\n", WEXITSTATUS(status));
    }
    return figures;
}
