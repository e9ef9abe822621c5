// Lattice textures: the LATTICE 1.0 reader and writer, the tile rendering
// with wrap-around marks, and the jitter drawn from the process-wide
// generator.
#include "textures/LatTexture.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <new>

#include "core/KeywordTable.h"
#include "core/Messages.h"
#include "textures/OffscreenTarget.h"
#include "textures/RandomNumbers.h"
#include "textures/TextureFilter.h"

namespace {

// Each row ties an enumerator to its word in the file. The list is expanded twice below, into the
// word table and into the enum, so a word's index equals its enumerator and a new keyword needs
// only a new row.
#define LAT_KEYWORDS(ROW)              \
    ROW(K_IMAGE, "IMAGE")              \
    ROW(K_LATTICE, "LATTICE")          \
    ROW(K_WIDTH, "WIDTH")              \
    ROW(K_HEIGHT, "HEIGHT")            \
    ROW(K_HSIZE, "HSIZE")              \
    ROW(K_VSIZE, "VSIZE")              \
    ROW(K_COLOR, "COLOR")              \
    ROW(K_FILTER, "FILTER")            \
    ROW(K_NOFILTER, "NOFILTER")        \
    ROW(K_GAUSS, "GAUSS")              \
    ROW(K_BOX, "BOX")                  \
    ROW(K_ROWS, "ROWS")                \
    ROW(K_COLS, "COLS")                \
    ROW(K_PROBABILITY, "PROBABILITY")  \
    ROW(K_HJITTER, "HJITTER")          \
    ROW(K_VJITTER, "VJITTER")          \
    ROW(K_RJITTER, "RJITTER")          \
    ROW(K_CONSTANT, "CONSTANT")        \
    ROW(K_NORMAL, "NORMAL")            \
    ROW(K_UNIFORM, "UNIFORM")          \
    ROW(K_STYLE, "STYLE")              \
    ROW(K_LINE, "LINE")                \
    ROW(K_DOT, "DOT")                  \
    ROW(K_GABOR, "GABOR")

// The null marks the table's end, since SetKeywords is handed no count.
const char* const Keywords[] = {LAT_KEYWORDS(KV_KEYWORD_WORD) nullptr};

enum Keyword { LAT_KEYWORDS(KV_KEYWORD_NAME) };

const double Pi = 3.1415926536;
// The seed of the first normal jitter of a run.
const uint32_t NormalSeed = 111;

// The message goes in as an argument, not as the format, so a percent sign in it would print as it
// stands.
void Refuse(const char* message) { Messages::RefusePrinted("%s\n", message); }
   
   // A whole number of pixels for a size in pixels, kept within what an int
   // holds (OpenGL clamps line widths to its own range).
   int PixelCount(double pixels) {
       // This test has to precede the cast, because converting a NaN or infinity to int is
       // undefined. Anything under one pixel, negatives included, becomes 1; the fraction of the
       // rest is cut, so 5.62 gives 5.
       if (!std::isfinite(pixels) || pixels < 1) return 1;
    return pixels > 1.0e6 ? 1000000 : static_cast<int>(pixels);
}

}  // namespace

// Ends with CreateDefault, so that a texture which never loads a file still has a size, colours
// and a lattice to build from.
LatTexture::LatTexture() : TileTexture(GL_LINEAR, false) {
    kind = TEXTURE_LATTICE;
    SetFileType("LATTICE", 1, 0);
    SetKeywords(Keywords);
    CreateDefault();
}

LatTexture::~LatTexture() { FreeLattices(); }

// Answers null for an index outside the lattices in use, negative ones included. The lattice stays
// owned by the texture and is gone after FreeLattices.
const Lattice* LatTexture::GetLattice(int i) const {
    return i >= 0 && i < latticeCount ? lattices[i].get() : nullptr;
}

void LatTexture::FreeLattices() {
    for (auto& l : lattices) l.reset();
    latticeCount = 0;
}

// The count rises only once the slot is filled, so each slot below latticeCount holds a lattice.
// WriteDescription, Print and Render dereference the slots without a check on the strength of
// that.
bool LatTexture::AppendLattice() {
    if (latticeCount >= kMaxLattices) {
        Messages::RefusePrinted("maximum of %d lattices can be specified!\n", kMaxLattices);
        return false;
    }
    // The nothrow form turns a shortage of memory into a null pointer, which is answered with a
    // message and false instead of an exception.
    lattices[latticeCount].reset(new (std::nothrow) Lattice());
    if (!lattices[latticeCount]) {
        Refuse("Out of memory allocating space for lattice texture!");
        return false;
    }
    ++latticeCount;
    return true;
}

// Sets up only the description: a square tile of 100 x 100 world units with one lattice of default
// values. The old texels are freed, as they belong to the former description; Build renders the
// new ones.
void LatTexture::CreateDefault() {
    imageWidth = imageHeight = kDefaultTexels;
    FreeTexels();
    // Red 0 as always; a light, opaque rest, so a draped surface stays seen.
    background[0] = 0;
    background[1] = background[2] = 230;
    background[3] = 255;
    worldWidth = worldHeight = 100;
    filterKind = 0;
    filterWidth = 0;
    FreeLattices();
    // Without memory for the lattice the default is just the background: the drawing loop runs
    // zero times.
    if (!AppendLattice()) latticeCount = 0;
}

// Empties the texels, the sizes and the lattices. Background, world size and filter keep their
// values.
void LatTexture::Destroy() {
    FreeTexels();
    imageWidth = imageHeight = textureWidth = textureHeight = 0;
    FreeLattices();
    RenewTextureName();
}

// ---- the description -----------------------------------------------------

int LatTexture::ReadDescriptionFile(const char* path) {
    // Reads the file into a texture of its own that is dropped on return, so the caller learns
    // only whether the description is accepted: 0, or nonzero when it is not.
    LatTexture texture;
    if (texture.SetFilePath(path) != 0) return 1;
    return texture.Load();
}

// The present description is given up only after the file has opened, so a file that cannot be
// opened leaves the texture unchanged. A failure after that point leaves it empty.
int LatTexture::Load() {
    if (OpenForLoad(nullptr) != 0) return 1;
    Destroy();
    // Starting in the image section lets a file give width or color without a leading "image". The
    // state lives outside the callback, so a section lasts from keyword to keyword until another
    // one changes it.
    State state = State::Image;
    int status = ReadKeywordLines("texture", [&](int k, int& i) { return ReadKeyword(k, i, state); });
    CloseInput();
    // Has to run before the filter check, which takes the tile's size: Destroy set that size to 0
    // above, and the file need not have given one.
    DefaultUnsetSize();
    // The filter is checked once the tile's size is known, wherever in the
    // file the two stood.
    if (status == 0 && !FilterAccepted(filterKind, filterWidth, imageWidth, imageHeight)) status = 1;
    // A file refused half-way has already stored some lattices and settings; emptying the texture
    // keeps part of a lattice list from being built.
    if (status != 0) Destroy();
    return status;
}

// Judges a keyword by the section it stands in, without changing that section. "image", "lattice"
// and "color" reach the default case and are accepted in any section.
bool LatTexture::PlacedRightly(int k, State state) const {
    // The jitter and style states can be entered only after a "lattice", so they count as its
    // section. The filter state can also come before the first one: "filter box 3" followed by
    // "rows 4" is refused then, because there is no lattice to take the rows.
    const bool inLatticeSection = state != State::Image && (state != State::Filter || latticeCount > 0);
    const bool inJitter = state == State::HJitter || state == State::VJitter || state == State::RJitter;
    const char* message = nullptr;
    switch (k) {
    case K_WIDTH: case K_HEIGHT:
        if (state != State::Image) message = "width and height only specified for an image!";
        break;
    case K_HSIZE: case K_VSIZE:
        if (state != State::Image) message = "hsize and vsize only specified for an image!";
        break;
    // "filter" itself leaves the image section, so a width after it needs a new "image" first.
    case K_FILTER:
        if (state != State::Image) message = "filter only specified for an image!";
        break;
    case K_NOFILTER: case K_GAUSS: case K_BOX:
        if (state != State::Filter) message = "nofilter gauss or box only specified for filter!";
        break;
    case K_ROWS: case K_COLS: case K_PROBABILITY:
        if (!inLatticeSection) message = "rows, cols and probabilty only specified for lattice!";
        break;
    case K_HJITTER: case K_VJITTER: case K_RJITTER: case K_STYLE:
        if (!inLatticeSection) message = "jitter and style only specified for a lattice!";
        break;
    case K_CONSTANT: case K_NORMAL: case K_UNIFORM:
        if (!inJitter) message = "constant, normal or uniform only specified for jitter!";
        break;
    case K_LINE: case K_DOT: case K_GABOR:
        if (state != State::Style) message = "line, dot or gabor only specified for style!";
        break;
    default:
        break;
    }
    if (message) Refuse(message);
    return message == nullptr;
}

int LatTexture::ReadKeyword(int k, int& i, State& state) {
    // Must stay ahead of the switch: the lattice cases use last without a null check, and this is
    // what refuses them while no lattice exists.
    if (!PlacedRightly(k, state)) return 1;
    Lattice* last = Last();
    switch (k) {
    case K_IMAGE:
        // Also returns from a lattice to the tile, so that a color after it sets the background
        // again.
        state = State::Image;
        return 0;
    case K_LATTICE:
        // The new lattice becomes the one that Last() answers, so the settings that follow go to
        // it.
        if (!AppendLattice()) return 1;
        state = State::Lattice;
        return 0;
    case K_WIDTH: case K_HEIGHT:
        return ReadTexelSide(i, k == K_WIDTH) ? 0 : 1;
    case K_HSIZE: case K_VSIZE:
        return ReadWorldSide(i, k == K_HSIZE) ? 0 : 1;
    case K_COLOR:
        // Means the background in the image section and wherever no lattice exists yet, as after a
        // "filter" ahead of the first lattice; otherwise it means the latest lattice's colour.
        NextColor(state == State::Image || !last ? background : last->colour, i);
        return 0;
    case K_FILTER:
        state = State::Filter;
        return 0;
    case K_NOFILTER:
        filterKind = FILTER_NONE;
        return 0;
    case K_GAUSS: case K_BOX:
        filterKind = k == K_GAUSS ? FILTER_GAUSS : FILTER_BOX;
        filterWidth = NextInt(i);
        return 0;
    case K_ROWS: case K_COLS: {
        int value = NextInt(i);
        // DrawLattice divides the tile by both numbers, so neither may be 0. The upper limit
        // bounds the loop over the cells, which runs rows times cols for each lattice.
        if (value < 1 || value > kMaxCells) {
            Messages::RefusePrinted("rows and cols must lie between 1 and %d!\n", kMaxCells);
            return 1;
        }
        (k == K_ROWS ? last->rows : last->cols) = value;
        return 0;
    }
    case K_PROBABILITY:
        // Any number is taken: DrawLattice draws no marks for 0 or less.
        last->probability = static_cast<float>(NextDouble(i));
        return 0;
    case K_HJITTER: state = State::HJitter; return 0;
    case K_VJITTER: state = State::VJitter; return 0;
    case K_RJITTER: state = State::RJitter; return 0;
    case K_STYLE: state = State::Style; return 0;
    case K_CONSTANT: case K_NORMAL: case K_UNIFORM: {
        // PlacedRightly lets these words through only in one of the three jitter states, so the
        // last choice can only be the rotation.
        Jitter& j = state == State::HJitter ? last->hjitter : state == State::VJitter ? last->vjitter : last->rjitter;
        j.kind = k == K_CONSTANT ? JITTER_CONSTANT : k == K_NORMAL ? JITTER_NORMAL : JITTER_UNIFORM;
        j.a = static_cast<float>(NextDouble(i));
        // "constant" is followed by one number, the other two by two. Reading a second one here
        // would swallow the next keyword.
        j.b = k == K_CONSTANT ? 0.0f : static_cast<float>(NextDouble(i));
        return 0;
    }
    // A line gives angle, length and thickness; a gabor gives angle, wavelength and envelope
    // ratio. Both angles are in degrees.
    case K_LINE: case K_GABOR:
        last->style = k == K_LINE ? LATTICE_LINE : LATTICE_GABOR;
        last->param1 = static_cast<float>(NextDouble(i));
        last->param2 = static_cast<float>(NextDouble(i));
        last->param3 = static_cast<float>(NextDouble(i));
        // The wavelength is a divisor in MakeGaborPatch. Written as a negated range, the test
        // refuses a NaN as well.
        if (k == K_GABOR && !(last->param2 > 0 && last->param2 <= kMaxTexels)) {
            Messages::RefusePrinted("gabor wavelength must lie above 0 and up to %d pixels!\n", kMaxTexels);
            return 1;
        }
        return 0;
    // A dot takes a single number, kept in param3 where a line has its thickness; param1 and
    // param2 stay as they were.
    case K_DOT:
        last->style = LATTICE_DOT;
        last->param3 = static_cast<float>(NextDouble(i));
        return 0;
    default:
        return 0;
    }
}

void LatTexture::WriteJitter(FILE* out, const char* name, const Jitter& j) {
    std::fprintf(out, "%s ", name);
    if (j.kind == JITTER_NORMAL)
        std::fprintf(out, "normal %f %f\n", j.a, j.b);
    else if (j.kind == JITTER_UNIFORM)
        std::fprintf(out, "uniform %f %f\n", j.a, j.b);
    else
        std::fprintf(out, "constant %f\n", j.a);
}

// Writes the text that ReadKeyword takes back. Lattices go out in index order, which has to be
// kept because it decides which one lies on top.
void LatTexture::WriteDescription(FILE* out) const {
    auto colour = [out](const uint8_t c[4]) {
        // Colours are written as fractions with two decimals, coarser than a byte: 229 and 230
        // both come out as 0.90.
        std::fprintf(out, "color %5.2f %5.2f %5.2f %5.2f\n", c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0);
    };
    std::fprintf(out, "begin lattice 1.0\n\nimage\n");
    // The sizes must come before the filter line, since the reader refuses them once "filter" has
    // ended the image section.
    std::fprintf(out, "width %d\nheight %d\n", imageWidth, imageHeight);
    std::fprintf(out, "hsize %f\nvsize %f\n", worldWidth, worldHeight);
    colour(background);
    if (filterKind == FILTER_GAUSS)
        std::fprintf(out, "filter gauss %d\n", filterWidth);
    else if (filterKind == FILTER_BOX)
        std::fprintf(out, "filter box %d\n", filterWidth);
    else
        std::fprintf(out, "filter nofilter\n");
    for (int n = 0; n < latticeCount; ++n) {
        const Lattice& l = *lattices[n];
        std::fprintf(out, "\nlattice\nrows %d\ncols %d\n", l.rows, l.cols);
        colour(l.colour);
        std::fprintf(out, "probability %5.2f\n", l.probability);
        WriteJitter(out, "hjitter", l.hjitter);
        WriteJitter(out, "vjitter", l.vjitter);
        WriteJitter(out, "rjitter", l.rjitter);
        if (l.style == LATTICE_LINE)
            std::fprintf(out, "style line %f %f %f\n", l.param1, l.param2, l.param3);
        else if (l.style == LATTICE_GABOR)
            std::fprintf(out, "style gabor %f %f %f\n", l.param1, l.param2, l.param3);
        else
            std::fprintf(out, "style dot %f\n", l.param3);
    }
}

int LatTexture::Save(const char* path) {
    if (OpenForSave(path) != 0) return 1;
    WriteDescription(GetOutput());
    // The answers of the single fprintf calls are not looked at, so a write that failed part-way
    // shows only in the stream's error flag.
    if (std::ferror(GetOutput())) {
        CloseOutput(false);
        return 1;
    }
    return CloseOutput(true);
}

int LatTexture::LoadOrCreateDefault() { return LoadFileOrDefault("default.lat", "Creating default lattice texture"); }

void LatTexture::Print() {
    auto colour = [](const uint8_t c[4]) {
        // Without the casts the stream would print the bytes as characters.
        std::cout << "[" << int(c[0]) << ", " << int(c[1]) << ", " << int(c[2]) << ", " << int(c[3]) << "]";
    };
    auto jitter = [](const char* name, const Jitter& j) {
        std::cout << name;
        if (j.kind == JITTER_NORMAL)
            std::cout << "normal: mean " << j.a << " std. dev. " << j.b;
        else if (j.kind == JITTER_UNIFORM)
            std::cout << "uniform: offset " << j.a << " range " << j.b;
        else
            std::cout << "constant: offset " << j.a;
        std::cout << "\n";
    };
    std::cout << "Lattice Texture\n";
    std::cout << "image dimensions: [" << imageHeight << ", " << imageWidth << "] ";
    std::cout << "texture dimensions: [" << textureHeight << ", " << textureWidth << "] ";
    std::cout << "size: [" << worldHeight << ", " << worldWidth << "] ";
    std::cout << "background color: ";
    colour(background);
    std::cout << "\nfilter type  - ";
    if (filterKind == FILTER_GAUSS)
        std::cout << "gaussian: width " << filterWidth;
    else if (filterKind == FILTER_BOX)
        std::cout << "box: width " << filterWidth;
    else
        std::cout << "none";
    std::cout << "\n";
    for (int n = 0; n < latticeCount; ++n) {
        const Lattice& l = *lattices[n];
        std::cout << "lattice " << n << "\n";
        std::cout << "dimensions: [" << l.rows << ", " << l.cols << "] color: ";
        colour(l.colour);
        std::cout << "\nprobability: " << l.probability << "\n";
        jitter("horiz jitter - ", l.hjitter);
        jitter("vert jitter - ", l.vjitter);
        jitter("rotational jitter - ", l.rjitter);
        std::cout << "drawing style - ";
        if (l.style == LATTICE_LINE)
            std::cout << "line: angle " << l.param1 << " length " << l.param2 << " thickness " << l.param3;
        else if (l.style == LATTICE_GABOR)
            std::cout << "gabor: angle " << l.param1 << " size " << l.param2 << " ratio " << l.param3;
        else
            std::cout << "dot: radius " << l.param3;
        std::cout << "\n";
    }
    std::cout.flush();
}

// ---- rendering -----------------------------------------------------------

double LatTexture::JitterOffset(int kind, double a, double b) {
    // The offset is in world units for the horizontal and vertical jitter and in degrees for the
    // rotation. An unknown kind moves nothing.
    switch (kind) {
    case JITTER_CONSTANT: return a;
    case JITTER_NORMAL: return GaussianRandom(a, b, NormalSeed);
    // Spreads evenly over a - b to a + b: with a = 0 and b = 5 a random 0.75 gives (1.5 - 1) * 5 =
    // 2.5.
    case JITTER_UNIFORM: return (2 * UniformRandom() - 1) * b + a;
    default: return 0;
    }
}

// The size wanted is first fitted to what the context takes, and the tile is then drawn at that
// size rather than rescaled. Render stores it as the image size, so the description's own size may
// change here.
void LatTexture::Build() {
    textureWidth = imageWidth;
    textureHeight = imageHeight;
    FitToContext(textureWidth, textureHeight, true);
    Render(textureWidth, textureHeight);
    Upload();
}

void LatTexture::Render(int width, int height) {
    // Set before any drawing, because DrawLine and DrawGabor turn world units into pixels by these
    // two.
    imageWidth = width;
    imageHeight = height;
    if (!AllocateTexels()) {
        Refuse("Out of memory allocating space for lattice texture!");
        return;
    }
    // Without a context nothing can be drawn: the texture stays without
    // texels, and binding it does nothing.
    if (!glGetString(GL_VERSION)) {
        FreeTexels();
        return;
    }
    // Saves the state changed below for the caller. The matrices are not covered by it and are
    // pushed separately; pixel packing is client state and needs the second call.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    {
        // The target's block ends before the attributes are popped, so its destructor runs while
        // the state saved above is still held.
        OffscreenTarget target(width, height);
        if (!target.Ok()) {
            // Only where framebuffer objects are missing: the back buffer,
            // which holds the whole tile only in a window at least as large.
            glDrawBuffer(GL_BACK);
            glReadBuffer(GL_BACK);
        }
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        // One tile of world units fills the viewport, so marks are placed in world units and
        // whatever reaches past the tile is clipped.
        glOrtho(0, worldWidth, 0, worldHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();

        // Depth, lighting and texturing left on by the caller would alter or hide the flat
        // colours.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHT0);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
        glShadeModel(GL_FLAT);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, TransparentBlendThreshold);
        glEnable(GL_BLEND);
        // The factors apply to alpha too: a mark of alpha 0.5 over an opaque background leaves 0.5
        // * 0.5 + 1 * 0.5 = 0.75 in the tile.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f, background[3] / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);

        // Drawn from last to first, so the lattice listed first ends on top.
        for (int n = latticeCount - 1; n >= 0; --n) DrawLattice(*lattices[n]);

        glFinish();
        // Texels are packed without gaps. An alignment of 8 left by the caller would pad each row
        // of an odd width by 4 bytes and write past the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.get());
        // The tile was drawn into the window's own back buffer here, so it is wiped once it has
        // been read.
        if (!target.Ok()) {
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    glPopClientAttrib();
    glPopAttrib();
    // The filter works on the texels read back, not in OpenGL, so it comes last and blurs marks
    // and background together.
    if (filterKind != FILTER_NONE) FilterTexels(texels.get(), width, height, filterKind, filterWidth);
}

// Visits each cell once and puts at most one mark at its centre, moved by the jitter.
void LatTexture::DrawLattice(const Lattice& l) {
    // Colours lines and dots; a gabor patch carries the colour in its own texels.
    glColor4ubv(l.colour);
    const double cellW = worldWidth / static_cast<double>(l.cols);
    const double cellH = worldHeight / static_cast<double>(l.rows);
    // The negated comparison also stops a NaN.
    if (!(l.probability > 0)) return;
    for (int r = 0; r < l.rows; ++r)
        for (int k = 0; k < l.cols; ++k) {
            // A probability of exactly 1 skips the draw, so it takes no number from the shared
            // generator; changing that would shift the random sequence of later marks.
            if (l.probability != 1.0f && UniformRandom() > l.probability) continue;
            // With a tile 100 wide and 4 columns a cell is 25 wide, so the centres lie at 12.5,
            // 37.5, 62.5 and 87.5 before jitter.
            double x = k * cellW + cellW / 2 + JitterOffset(l.hjitter.kind, l.hjitter.a, l.hjitter.b);
            double y = r * cellH + cellH / 2 + JitterOffset(l.vjitter.kind, l.vjitter.a, l.vjitter.b);
            // A dot looks the same at any angle, so its rotation jitter is never drawn from the
            // generator.
            if (l.style == LATTICE_DOT) {
                DrawDot(l, x, y);
                continue;
            }
            double angleJitter = JitterOffset(l.rjitter.kind, l.rjitter.a, l.rjitter.b);
            if (l.style == LATTICE_LINE)
                DrawLine(l, x, y, angleJitter);
            else if (l.style == LATTICE_GABOR)
                DrawGabor(l, x, y, angleJitter);
        }
}

// Draws a mark in place and again one tile further for an edge it crosses, so that repeated tiles
// join without a cut. ex and ey are the mark's half extents; draw is called with the shift to add
// to its coordinates.
template <typename Draw>
void LatTexture::DrawWrapped(double x, double y, double ex, double ey, Draw draw) {
    // On a tile 100 wide a mark at 98 with half extent 5 reaches 103, so its copy is shifted by
    // -100 to -2 and shows the missing 3 units at the left edge.
    double shiftX = x - ex < 0 ? worldWidth : x + ex > worldWidth ? -worldWidth : 0;
    double shiftY = y - ey < 0 ? worldHeight : y + ey > worldHeight ? -worldHeight : 0;
    draw(0.0, 0.0);
    if (shiftX != 0) draw(shiftX, 0.0);
    if (shiftY != 0) draw(0.0, shiftY);
    // A mark over a corner needs a fourth copy, at the opposite corner.
    if (shiftX != 0 && shiftY != 0) draw(shiftX, shiftY);
}

void LatTexture::DrawLine(const Lattice& l, double x, double y, double angleJitter) {
    const double theta = (angleJitter + l.param1) * Pi / 180;
    const double hx = std::cos(theta) * l.param2 / 2, hy = std::sin(theta) * l.param2 / 2;
    // Thickness is in world units, the line width in pixels: on 256 pixels for 100 units, 2 /
    // 0.390625 + 0.5 = 5.62 gives 5. It is set here because the call is not allowed between
    // glBegin and glEnd.
    glLineWidth(static_cast<GLfloat>(PixelCount(l.param3 / (worldWidth / imageWidth) + 0.5)));
    // The half extents are the half length along each axis plus half the thickness; the absolute
    // values are needed since cosine and sine may be negative.
    DrawWrapped(x, y, l.param3 / 2 + std::fabs(hx), l.param3 / 2 + std::fabs(hy), [&](double dx, double dy) {
        glBegin(GL_LINES);
        glVertex2d(x - hx + dx, y - hy + dy);
        glVertex2d(x + hx + dx, y + hy + dy);
        glEnd();
    });
}

void LatTexture::DrawDot(const Lattice& l, double x, double y) {
    // param3 spans the whole dot: 10 gives a disc reaching 5 from its centre.
    const double r = l.param3 / 2.0;
    if (!(r > 0)) return;
    DrawWrapped(x, y, r, r, [&](double dx, double dy) {
        // The unit disc of 36 vertices, scaled to the dot.
        glBegin(GL_POLYGON);
        for (int n = 0; n < 36; ++n) {
            double a = n * 2 * Pi / 36;
            glVertex2d(x + dx + r * std::cos(a), y + dy + r * std::sin(a));
        }
        glEnd();
    });
}

std::array<uint8_t, LatTexture::kGaborSide * LatTexture::kGaborSide * 4> LatTexture::MakeGaborPatch(
    double angle, double wavelength, double ratio, const uint8_t colour[4]) {
    std::array<uint8_t, kGaborSide * kGaborSide * 4> patch{};
    // Turns texels into radians: a wavelength of 8 gives 0.785 a texel, one full wave over 8
    // texels.
    const double k = 2 * Pi / wavelength;
    const double theta = angle * Pi / 180;
    // The envelope falls to 1/e at ratio times wavelength from the centre, so a wavelength of 8
    // with ratio 0.5 fades to that within 4 texels.
    const double envelope = (2 * Pi * ratio) * (2 * Pi * ratio);
    for (int j = 0; j < kGaborSide; ++j)
        for (int i = 0; i < kGaborSide; ++i) {
            double u = (i - 16.5) * k, v = (j - 16.5) * k;
            // The phase stays constant along the direction of theta, so the stripes run at the
            // given angle, as a line would: horizontal at 0 degrees.
            double w = std::exp(-(u * u + v * v) / envelope) * std::cos(u * std::sin(theta) - v * std::cos(theta));
            // Only the crests are kept, the negative half-waves turn fully transparent. Together
            // with the cap below, this holds the product with a colour byte within 0 to 255.
            if (!(w > 0)) w = 0;  // NaN too
            if (w > 1) w = 1;
            for (int c = 0; c < 4; ++c)
                patch[(static_cast<size_t>(j) * kGaborSide + i) * 4 + c] = static_cast<uint8_t>(colour[c] * w);
        }
    return patch;
}

// Copies a patch of fixed size in texels, so unlike lines and dots a gabor does not grow with the
// tile's world size; only its position is converted.
void LatTexture::DrawGabor(const Lattice& l, double x, double y, double angleJitter) {
    const double fx = x / worldWidth * imageWidth, fy = y / worldHeight * imageHeight;
    // Marks jittered far off the tile draw nothing there.
    if (!(std::fabs(fx) < 1.0e6) || !(std::fabs(fy) < 1.0e6)) return;
    // The range test above keeps these casts within int.
    const int px = static_cast<int>(fx), py = static_cast<int>(fy);
    // Made anew for each mark, since the rotation jitter gives each its own angle.
    const auto patch = MakeGaborPatch(angleJitter + l.param1, l.param2, l.param3, l.colour);
    const int half = kGaborSide / 2;

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Raster positions pass through the matrices, so one unit has to be one pixel for the pieces
    // to land on whole texels.
    glOrtho(0, imageWidth, 0, imageHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, kGaborSide);
    // Draws the part of the patch from column skipX and row skipY on, of
    // w x h texels, with its lower-left texel at (toX, toY).
    auto piece = [&](int skipX, int skipY, int w, int h, int toX, int toY) {
        // OpenGL ignores glDrawPixels when the raster position lies outside the view. The calls
        // below therefore never start left of or below the tile, but skip the columns and rows
        // that would lie there.
        if (w < 1 || h < 1 || toX >= imageWidth || toY >= imageHeight) return;
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipX);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, skipY);
        glRasterPos2i(toX, toY);
        glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, patch.data());
    };
    const int x0 = px - half, y0 = py - half;
    // A patch starting at x0 = -5 skips its first 5 columns here; the second call draws those at
    // imageWidth - 5, on the opposite side. The limit keeps the remaining width and height from
    // going negative.
    const int skipX = x0 < 0 ? std::min(-x0, kGaborSide) : 0, skipY = y0 < 0 ? std::min(-y0, kGaborSide) : 0;
    piece(skipX, skipY, kGaborSide - skipX, kGaborSide - skipY, x0 + skipX, y0 + skipY);
    if (skipX > 0) piece(0, skipY, skipX, kGaborSide - skipY, imageWidth - skipX, y0 + skipY);
    if (skipY > 0) piece(skipX, 0, kGaborSide - skipX, skipY, x0 + skipX, imageHeight - skipY);
    if (skipX > 0 && skipY > 0) piece(0, 0, skipX, skipY, imageWidth - skipX, imageHeight - skipY);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    // Brings back the world-unit projection, which lines and dots of the lattices still to come
    // rely on.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
