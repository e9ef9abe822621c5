// Texture screens; see TextureScreen.h.
#include "core/Messages.h"
#include "core/TclWords.h"
#include "scene/TextureScreen.h"
#include "core/FileCheck.h"

#include <climits>
#include <GL/gl.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/DrawContext.h"
#include "core/InputMediator.h"
#include "core/KeywordTable.h"
#include "core/StatusLine.h"
#include "core/Vec3.h"
#include "pose/PoseState.h"
#include "scene/Scene3D.h"
#include "textures/TextureMap.h"

namespace {

// Builds a flat screen from a text file and shows a still picture or a movie on it, with a second
// picture for the right eye if there is one. Loading takes keyword lines up to LOCAL_ORIGIN, then
// a left and a right picture path from the same stream, and computes the corners from the left
// picture's size. Drawing picks the texture for the eye and maps it onto those corners. Tcl words
// start and stop the movies, and Update moves them on and announces their end.
#define SCREEN_KEYWORDS(ROW)             \
    ROW(KeyProject, "PROJECT")           \
    ROW(KeyLocalOrigin, "LOCAL_ORIGIN")  \
    ROW(KeyReversedXY, "REVERSED_XY")    \
    ROW(KeyPosition, "POSITION")         \
    ROW(KeyNormal, "SCREEN_NORMAL")      \
    ROW(KeyUp, "SCREEN_UP")              \
    ROW(KeyPixelSize, "PIXEL_SIZE")
// The words and the enum below expand from the same rows, so a looked-up index equals its Key
// name. A new keyword needs one new row.
constexpr const char* ScreenKeywords[] = {SCREEN_KEYWORDS(KV_KEYWORD_WORD) nullptr};
static_assert(OpensWithObjectWords(ScreenKeywords), "the object's own words first");
enum { SCREEN_KEYWORDS(KV_KEYWORD_NAME) };

bool Finite(const double v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// The line as a path: its line ending and trailing blanks removed.
std::string TrimmedLine(std::string line) {
    // Blanks inside the name are kept, so a path may contain spaces. A line of blanks alone
    // becomes empty, which ReadTexture takes as no picture.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

}  // namespace

const char* const TextureScreen::PlayWord = "play";
const char* const TextureScreen::StopWord = "stop";
const char* const TextureScreen::PauseWord = "pause";

TextureScreen::TextureScreen() : Object(false, ObjectPickMask) {
    state = new (std::nothrow) ObjectPoseState(this, nullptr, OrientationEuler);
    SetFileType("SCREEN", 1, 0);
    SetKeywords(ScreenKeywords);
}

TextureScreen::~TextureScreen() = default;

Object* TextureScreen::Create() { return new (std::nothrow) TextureScreen(); }

std::unique_ptr<TextureScreen> TextureScreen::ReadFile(const char* path) {
    std::unique_ptr<TextureScreen> screen(new (std::nothrow) TextureScreen());
    if (!screen || screen->SetFilePath(path) != 0 || screen->Read() != 0) return nullptr;
    return screen;
}

const ObjectTypeRecord* TextureScreen::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::TextureScreen);
    return record;
}

// The screen's x axis is up cross normal: the default up (0, 0, 1) and normal (0, -1, 0) give (1,
// 0, 0). That axis is perpendicular to up, so the corners form a rectangle even when up is not
// perpendicular to normal; the rectangle then follows up and its face tilts away from the given
// normal.
bool TextureScreen::ComputeCorners(const double position[3], const double normal[3], const double up[3],
                                   double pixelSize, int width, int height, double out[4][3]) {
    if (!Finite(position) || !Finite(normal) || !Finite(up) || !std::isfinite(pixelSize)) return false;
    const double ln = vec3::Length(normal), lu = vec3::Length(up);
    if (!(ln > 0) || !(lu > 0)) return false;
    double n[3], u[3];
    for (int k = 0; k < 3; ++k) {
        n[k] = normal[k] / ln;
        u[k] = up[k] / lu;
    }
    double a[3];
    vec3::Cross(u, n, a);
    const double la = vec3::Length(a);
    // Parallel (or nearly) vectors leave the screen's x axis undefined.
    if (!(la > 1e-9)) return false;
    // The cross product of two unit vectors has the sine of their angle as its length. At 30
    // degrees that is 0.5, and without this division the screen would be half as wide.
    for (double& c : a) c /= la;
    std::fprintf(stderr, "MovieScreen: xaxis: %f,%f,%f\n", a[0], a[1], a[2]);
    for (int k = 0; k < 3; ++k) {
        a[k] *= pixelSize;
        u[k] *= pixelSize;
    }
    // Halving as doubles keeps odd sizes centred: 5 pixels give 2.5 on either side. A 4 by 2
    // picture with pixel size 0.5 and the default axes, placed at the origin, has its top left
    // corner at (-1, 0, 0.5).
    const double w = width / 2.0, h = height / 2.0;
    for (int k = 0; k < 3; ++k) {
        out[TopLeft][k] = position[k] - w * a[k] + h * u[k];
        out[BottomLeft][k] = position[k] - w * a[k] - h * u[k];
        out[BottomRight][k] = position[k] + w * a[k] - h * u[k];
        out[TopRight][k] = position[k] + w * a[k] + h * u[k];
    }
    return true;
}

// ---- reading ----

namespace {

// Why the picture at path did not load, for the window: the console's
// words, and what the user can mend (the kind of file, or the file itself).
std::string PictureFailure(const std::string& path, bool kindKnown) {
    const std::string said = "Problem loading texture...";
    if (!kindKnown) return said + " (a screen shows no pictures of this kind)";
    std::string problem;
    // The file is opened once more just to learn the cause. If that works, the file exists and its
    // contents are what could not be read.
    FILE* file = FileCheck::OpenRegular(path, &problem);
    // The system's words for a file that cannot be opened, ours for one
    // that is no file at all.
    if (!file) return said + " (" + (errno == EINVAL ? problem : std::string(std::strerror(errno))) + ")";
    std::fclose(file);
    return said + " (the picture cannot be read)";
}

}  // namespace

// The arguments arrive holding the defaults and change only where a keyword names them; a repeated
// keyword overrides the earlier one. Vectors that are not finite pass through here and are refused
// later by ComputeCorners.
bool TextureScreen::ReadKeywords(double position[3], double normal[3], double up[3], double& pixelSize) {
    for (;;) {
        char** fields = ReadLine(false, true);
        if (!fields) return true;  // the end of the file ends the keywords
        const int index = LookupKeyword(fields[0], false);
        int i = 1;
        switch (index) {
            // Both words are accepted and have no effect on a screen.
            case KeyProject:
            case KeyReversedXY:
                break;
            // This keyword ends the header, so it must come last: the lines after it are read raw,
            // as picture paths.
            case KeyLocalOrigin:
                return ReadOriginPoint(i, "LOCAL_ORIGIN");
            case KeyPosition:
                NextDouble3(position, i, false);
                break;
            case KeyNormal:
                NextDouble3(normal, i, false);
                break;
            case KeyUp:
                NextDouble3(up, i, false);
                break;
            case KeyPixelSize:
                pixelSize = NextDouble(i);
                if (!std::isfinite(pixelSize) || pixelSize <= 0) {
                    Messages::RefusePrinted("%s: PIXEL_SIZE must be a positive number\n", GetFileName());
                    return false;
                }
                break;
            default:
                Messages::RefusePrinted("Unexpected keyword %s.\n", fields[0]);
                return false;
        }
    }
}

std::unique_ptr<TextureMap> TextureScreen::ReadTexture(const char* eye, bool& ended) {
    std::string line;
    // The flag tells the end of the file from a blank line, which both return null. After a blank
    // left line the right one is still read; after the end it is not.
    ended = !ReadRawLine(line);
    if (ended) return nullptr;
    line = TrimmedLine(line);
    if (line.empty()) return nullptr;
    // Relative to the screen file's directory; an absolute path stays.
    std::string path = (line[0] == '/' || !GetDirectory()) ? line : std::string(GetDirectory()) + line;
    std::fprintf(stderr, "TextureScreen: %s texture filename: %s\n", eye, path.c_str());
    std::unique_ptr<TextureMap> texture(TextureMap::CreateForFile(path.c_str()));
    if (!texture || texture->SetFilePath(path.c_str()) != 0 || texture->Load() != 0) {
        std::fprintf(stderr, "Problem loading texture...\n");
        // The screen itself loads without its picture: the picture's failure
        // is noted on its own, so the one who loaded the screen hears of it.
        Messages::Refuse(path, PictureFailure(path, texture != nullptr));
        return nullptr;
    }
    return texture;
}

int TextureScreen::Load(FILE* stream) {
    (void)stream;
    double position[3] = {0, 0, 0}, normal[3] = {0, -1, 0}, up[3] = {0, 0, 1};
    double pixelSize = 1.0;
    geoRef[0] = geoRef[1] = geoRef[2] = 0;
    // Without a left picture the screen stays one pixel by one, so its edges are PIXEL_SIZE long.
    imageWidth = imageHeight = 1;
    if (!ReadKeywords(position, normal, up, pixelSize)) return 1;
    bool ended = false;
    left = ReadTexture("left", ended);
    // The left picture alone sets the size. A right picture of other proportions is stretched onto
    // the same corners.
    if (left) {
        imageWidth = left->GetImageWidth();
        imageHeight = left->GetImageHeight();
    }
    if (!ended) right = ReadTexture("right", ended);
    if (imageWidth < 1) imageWidth = 1;
    if (imageHeight < 1) imageHeight = 1;
    std::fprintf(stderr, "TextureScreen: Creating %d X %d\n", imageWidth, imageHeight);
    for (int k = 0; k < 3; ++k) centre[k] = position[k];
    if (!ComputeCorners(position, normal, up, pixelSize, imageWidth, imageHeight, corners)) {
        Messages::RefusePrinted(
                        "%s: SCREEN_NORMAL and SCREEN_UP must be finite, of some length and not parallel\n",
                        GetFileName() ? GetFileName() : "");
        return 1;
    }
    for (int k = 0; k < 3; ++k) {
        double lo = corners[0][k], hi = corners[0][k];
        for (const auto& c : corners) {
            lo = std::fmin(lo, c[k]);
            hi = std::fmax(hi, c[k]);
        }
        const int slot = k == 0 ? 2 : k == 1 ? 0 : 4;  // y max, y min, x max, x min, z max, z min
        localBounds[slot] = hi;
        localBounds[slot + 1] = lo;
    }
    return 0;
}

// ---- drawing ----

TextureMap* TextureScreen::TextureForEye(int eye) const {
    // Eye 1 gets the right picture if there is one, and other eyes get the left. Without a left
    // picture the answer is null even if a right one was read, and DrawInteractive then turns to
    // the object's own texture.
    if (!left) return nullptr;
    return (right && eye == 1) ? right.get() : left.get();
}

void TextureScreen::UndoExaggeration() const {
    const double e = WindowPoseState::HeightExaggeration();
    // Zero, negative or non-finite factors have no usable inverse, and a factor of 1 needs no
    // correction.
    if (!std::isfinite(e) || !(e > 0) || e == 1.0) return;
    // The exaggeration scales the frame the modelview matrix leads to; the
    // screen's centre is found there and the scale taken off about it.
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    double c[3];
    // OpenGL stores the matrix by columns, so row r of the product takes m[r], m[4 + r], m[8 + r]
    // and the shift m[12 + r].
    for (int r = 0; r < 3; ++r) c[r] = m[r] * centre[0] + m[4 + r] * centre[1] + m[8 + r] * centre[2] + m[12 + r];
    // The correction must act after the old matrix, but OpenGL multiplies on the right, so the
    // matrix is rebuilt with m last. With e = 2 and the centre at height 10, a point at 16 comes
    // to 13 while the centre stays put. The caller has to push and pop the matrix around this.
    glLoadIdentity();
    glTranslated(c[0], c[1], c[2]);
    glScaled(1, 1, 1 / e);
    glTranslated(-c[0], -c[1], -c[2]);
    glMultMatrixd(m);
}

void TextureScreen::DrawInteractive(float factor, const DrawContext& context) {
    (void)factor;
    progress = 0;
    glPushMatrix();
    UndoExaggeration();
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    TextureMap* bound = TextureForEye(context.eye);
    if (bound)
        bound->Bind();
    else
        BindTexture(true);
    TextureMap* shown = bound ? bound : GetTexture();
    // The drawn texture translates the picture's edges 0 and 1 into its own coordinates; with no
    // texture at all plain 0 and 1 serve.
    const double s0 = shown ? shown->TexCoordS(0) : 0.0, s1 = shown ? shown->TexCoordS(1) : 1.0;
    const double t0 = shown ? shown->TexCoordT(0) : 0.0, t1 = shown ? shown->TexCoordT(1) : 1.0;
    // The corners run counterclockwise seen from the side the normal points to, which is OpenGL's
    // default front. From behind, the picture is culled and the outline alone remains, since lines
    // are not culled.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glNormal3f(1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2d(s0, t0);
    glVertex3dv(corners[TopLeft]);
    glTexCoord2d(s0, t1);
    glVertex3dv(corners[BottomLeft]);
    glTexCoord2d(s1, t1);
    glVertex3dv(corners[BottomRight]);
    glTexCoord2d(s1, t0);
    glVertex3dv(corners[TopRight]);
    glEnd();
    // Released by the same test that chose the binding, and before the outline, so that the
    // picture does not colour its lines.
    if (bound)
        bound->Unbind();
    else
        UnbindTexture();
    glEnable(GL_LIGHTING);
    glColor3f(1, 0, 0);
    glLineWidth(2);
    glBegin(GL_LINE_LOOP);
    for (const auto& c : corners) glVertex3dv(c);
    glEnd();
    glPopMatrix();
}

bool TextureScreen::DrawProgressive(int eye, const DrawContext& context) {
    DrawInteractive(0.0f, context);
    // Set after the draw, because DrawInteractive resets progress to 0. The whole screen takes one
    // pass, so the answer is true at once.
    if (context.AdvancesProgress() || eye == 2) progress = 1;
    return true;
}

// ---- movies ----

template <typename Op>
void TextureScreen::ForEachMovie(Op op) {
    // The left movie leads: a right one is reached only beside it, and the object's own texture
    // only when there is no left. The same order applies to drawing.
    if (left) {
        op(left.get());
        if (right) op(right.get());
        return;
    }
    if (TextureMap* t = GetTexture()) op(t);
}

void TextureScreen::StopAndAnnounce() {
    ForEachMovie([](TextureMap* t) { t->Stop(); });
    // The event carries the bare address of the word, not a copy. The words are static members
    // pointing to literals, so the address stays valid however late the event is handled.
    UserEventMediator().PostEvent(EventCode::MovieStateChanged(), reinterpret_cast<intptr_t>(this),
                                  reinterpret_cast<intptr_t>(StopWord));
    SayWhyMoviesStopped();
}

void TextureScreen::SayWhyMoviesStopped() {
    ForEachMovie([](TextureMap* t) {
        const std::string why = t->StoppedBecause();
        if (!why.empty()) StatusLine::Show(why);
    });
}

void TextureScreen::Update() {
    for (TextureMap* t : {left.get(), right.get()}) {
        if (!t || !t->IsPlaying()) continue;
        // A non-zero answer means a new frame, and the state change reports it. Zero from a built
        // texture is taken as the end of the movie, and then both eyes are stopped together, so
        // that one does not run on beside a still picture.
        if (t->UpdateFrame() != 0) {
            Object::StateChanged(state, 0);
            continue;
        }
        // A texture no window has bound yet (the right eye's in a mono
        // view) shows no frame: that is not the end of its movie.
        if (!t->IsBuilt()) continue;
        StopAndAnnounce();
        return;
    }
}

int TextureScreen::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    if (argc < 1 || !argv) return Object::Tell(argc, argv, interp);
    const std::string word = Tcl_GetString(argv[0]);
    // Each branch that reaches the event at the end sets this word. Looping changes no playing
    // state, so that branch returns early without an announcement.
    const char* announced = nullptr;
    if (word == "play") {
        ForEachMovie([](TextureMap* t) { t->Play(); });
        announced = PlayWord;
    } else if (word == "stop") {
        ForEachMovie([](TextureMap* t) { t->Stop(); });
        announced = StopWord;
    } else if (word == "pause") {
        ForEachMovie([](TextureMap* t) { t->Pause(); });
        announced = PauseWord;
    } else if (word == "loop") {
        // A bare "loop" turns looping on; "loop 0" turns it off, and other whole numbers turn it
        // on.
        int n = 1;
        if (argc > 1 && !TclWholeNumber(interp, argc, argv, 1, INT_MIN, INT_MAX, "?<on>?", n)) return TCL_ERROR;
        ForEachMovie([n](TextureMap* t) { t->SetLoop(n != 0); });
        return TCL_OK;
    } else {
        return Object::Tell(argc, argv, interp);
    }
    UserEventMediator().PostEvent(EventCode::MovieStateChanged(), reinterpret_cast<intptr_t>(this),
                                  reinterpret_cast<intptr_t>(announced));
    // Runs after play too, so a movie that gives a reason for not running gets it onto the status
    // line.
    SayWhyMoviesStopped();
    return TCL_OK;
}

int TextureScreen::ListCommands(Tcl_Interp* interp) {
    Tcl_AppendResult(interp, "play stop pause loop ", (char*)nullptr);
    return Object::ListCommands(interp);
}
