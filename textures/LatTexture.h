// LatTexture: a texture drawn from a LATTICE 1.0 description rather than read
// from an image: a tile of hsize x vsize world units with a background and
// up to ten lattices, each a grid of rows x cols cells with one mark per
// cell (a line, a dot or a Gabor patch) whose presence is random and whose
// position and angle are jittered.  The tile is rendered with OpenGL into an
// off-screen target, read back, optionally smoothed with wrap-around edges
// and uploaded as a repeating, mipmapped texture.  Marks that cross an edge
// are drawn again at the opposite edge, so the tile repeats without seams.
#ifndef KV_TEXTURES_LATTEXTURE_H
#define KV_TEXTURES_LATTEXTURE_H

#include <array>
#include <cstdint>
#include <memory>
#include "textures/TileTexture.h"

enum JitterKind { JITTER_CONSTANT = 0, JITTER_NORMAL = 1, JITTER_UNIFORM = 2 };
enum LatticeStyle { LATTICE_LINE = 0, LATTICE_DOT = 1, LATTICE_GABOR = 2 };

// An offset: constant a, normal of mean a and deviation b, or uniform in
// a - b .. a + b.
struct Jitter {
    int32_t kind = JITTER_CONSTANT;
    float a = 0;
    float b = 0;
};

// One lattice of the texture.
struct Lattice {
    int32_t rows = 10;
    int32_t cols = 10;
    uint8_t colour[4] = {51, 51, 178, 178};
    float probability = 1.0f;
    Jitter hjitter, vjitter, rjitter;
    int32_t style = LATTICE_DOT;
    // line: angle, length, thickness; dot: -, -, size; Gabor: angle,
    // wavelength in pixels, envelope width in wavelengths.
    float param1 = 0, param2 = 0, param3 = 0.1f;
};

class LatTexture : public TileTexture {
public:
    static constexpr int kMaxLattices = 10;
    // Rows and columns a lattice may have.
    static constexpr int kMaxCells = 1000;
    // The side of a Gabor patch in texels.
    static constexpr int kGaborSide = 33;

    // The default description: one lattice of 10 x 10 dots.
    LatTexture();
    ~LatTexture() override;

    // Reads the description; 0, or 1 after the message of a misplaced
    // keyword, an eleventh lattice, an invalid field or a number out of range
    // (the texture is then empty and the program goes on).
    int Load() override;
    // Load of the file (default.lat without a name), else the default.
    int LoadOrCreateDefault() override;
    // Writes the description (lower-case keywords); 0 on success.
    int Save(const char* path) override;
    // Renders the tile in the current context and uploads it.
    void Build() override;
    void Destroy() override;
    void CreateDefault() override;
    void Print() override;

    // Reads the description file at path into a fresh texture and answers
    // Load's status, touching no OpenGL state beyond the texture name; the
    // entry point for feeding the reader arbitrary files.
    static int ReadDescriptionFile(const char* path);

    int GetLatticeCount() const { return latticeCount; }
    // Lattice i (0 = first in the file), or null.
    const Lattice* GetLattice(int i) const;
    int GetFilterKind() const { return filterKind; }
    int GetFilterWidth() const { return filterWidth; }

    // An offset of the jitter's kind from the process-wide generator; the
    // first normal draw of the run seeds it with 111.  0 for another kind.
    static double JitterOffset(int kind, double a, double b);
    // The 33 x 33 RGBA patch of a Gabor mark (rows bottom first): the
    // colour times a Gaussian-windowed wave limited to 0 .. 1.
    static std::array<uint8_t, kGaborSide * kGaborSide * 4> MakeGaborPatch(double angle, double wavelength,
                                                                          double ratio, const uint8_t colour[4]);
    // Renders the tile at width x height texels into texels (the current
    // context's framebuffer state is left as it was).
    void Render(int width, int height);

private:
    enum class State { Image, Filter, Lattice, HJitter, VJitter, RJitter, Style };

    // Acts on keyword k of the current line, consuming its numbers from
    // field i on; 0 to go on, 1 for a refused description.
    int ReadKeyword(int k, int& i, State& state);
    // The checks of where a keyword may stand; false after the message.
    bool PlacedRightly(int k, State state) const;
    // Adds a default lattice; false after the message.
    bool AppendLattice();
    Lattice* Last() { return latticeCount > 0 ? lattices[latticeCount - 1].get() : nullptr; }
    void FreeLattices();
    void WriteDescription(FILE* out) const;
    static void WriteJitter(FILE* out, const char* name, const Jitter& jitter);

    void DrawLattice(const Lattice& lattice);
    void DrawLine(const Lattice& lattice, double x, double y, double angleJitter);
    void DrawDot(const Lattice& lattice, double x, double y);
    void DrawGabor(const Lattice& lattice, double x, double y, double angleJitter);
    // Calls draw(dx, dy) for the copies a mark of half-extent (ex, ey) at
    // (x, y) needs across the tile's edges.
    template <typename Draw>
    void DrawWrapped(double x, double y, double ex, double ey, Draw draw);

    int32_t filterKind = 0;
    int32_t filterWidth = 0;
    int32_t latticeCount = 0;
    std::unique_ptr<Lattice> lattices[kMaxLattices];
};

#endif
