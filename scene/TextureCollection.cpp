// Texture collections, their lists and their pictures; see
// TextureCollection.h.
#include "core/Messages.h"
#include "core/TclWords.h"
#include "scene/TextureCollection.h"
#include "core/NumberReaders.h"

#include <climits>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/DrawContext.h"
#include "core/FileCheck.h"
#include "core/KeywordTable.h"
#include "scene/Extent.h"
#include "core/InputMediator.h"
#include "pose/PosableStateBase.h"
#include "pose/ProjectionSpec.h"
#include "textures/Zb_Raster.h"

namespace {

// Turns an image list into picture quads and shows their pictures on demand. The header keywords
// fix the placement mode and frame sizes; then each accepted data line becomes a Texture appended
// to the TextureList. A click and the Tcl word "image" both read a picture, upload it and note it
// in the list, which frees the oldest one past its limit. Drawing follows the display mode those
// two paths leave behind. Pixels must be read before they are uploaded, and OpenGL calls, from a
// Texture's constructor on, need a current context.
constexpr const char* CollectionKeywords[] = {"PROJECT", "LOCAL_ORIGIN", "REVERSED_XY", "ROV",    "BILLBOARD",
                                              "HOVER",   "DISTANCE",     "WIDTH",       "HEIGHT", nullptr};
static_assert(OpensWithObjectWords(CollectionKeywords), "the object's own words first");
// The indexes are looked up in the table at compile time, so HandleKeyword's cases follow the
// table when words are added or moved. The three words with no name here fall to its default case
// and so to Object.
enum {
    kRov = KeywordIndex(CollectionKeywords, "ROV"),
    kBillboard = KeywordIndex(CollectionKeywords, "BILLBOARD"),
    kHover = KeywordIndex(CollectionKeywords, "HOVER"),
    kDistance = KeywordIndex(CollectionKeywords, "DISTANCE"),
    kWidth = KeywordIndex(CollectionKeywords, "WIDTH"),
    kHeight = KeywordIndex(CollectionKeywords, "HEIGHT")
};

// Both colour tables are indexed by placement type, so their rows must keep the order of
// TexturePlacement. The pyramid table has no row for HOVER, which draws no pyramid.
const float QuadColours[3][3] = {{0.8f, 0.188f, 0.188f}, {0.8f, 0.0f, 0.8f}, {0.8f, 0.8f, 0.0f}};
const float PyramidColours[2][3] = {{0.0f, 0.7f, 0.7f}, {1.0f, 0.647f, 0.0f}};

// The most characters of a picture's path.
const size_t MaxPath = 2047;

void Info(const std::string& text) {
    std::printf("INFO: %s", text.c_str());
    std::fflush(stdout);
}

void Error(const char* text) {
    std::printf("ERROR: %s\n", text);
    std::fflush(stdout);
}

// PlacementUnset, 3, lies just outside this range. Draw relies on the test to keep its index into
// QuadColours within three rows.
bool KnownType(int type) { return type >= PlacementRov && type <= PlacementHover; }

void Redraw() {
    glDisable(GL_TEXTURE_2D);
    WindowEventMediator().PostEvent(EventCode::SceneChanged());
}

}  // namespace

// ---- Texture ----

Texture::Texture(PosableStateBase* s, const double p[3], double h, const std::string& file, int t,
                 const float q[12], TextureList* l)
    : Pickable(PickSingleClick), path(file), list(l), state(s), heading(h), type(t) {
    // The narrowing to float is harmless only for small numbers: near 4,500,000 neighbouring
    // floats are 0.5 apart. The caller must therefore have taken the GeoRef and the anchor off
    // already, as ReadDataLine does.
    for (int k = 0; k < 3; ++k) position[k] = static_cast<float>(p[k]);
    std::memcpy(corners, q, sizeof corners);
    glGenTextures(1, &textureName);
}

Texture::~Texture() {
    if (textureName) glDeleteTextures(1, &textureName);
}

bool Texture::Load() {
    // Dropping the old pixels first means that a failed read leaves nothing held. Unload also
    // resets displayMode to the placeholder, so callers choose the mode after Load, not before it.
    if (loaded) Unload();
    Info("Loading texture `" + std::to_string(textureName) + "' from file\n      " + path + "\n");
    // Read on a click, long after the collection loaded: the status line
    // hears why a picture stays a placeholder, a missing file first.
    Messages::Scope picture(path);
    Messages::Refuse(path, FileCheck::Problem(path));
    std::unique_ptr<Zb_Raster> fresh(new (std::nothrow) Zb_Raster());
    // A failed read keeps nothing of the new raster.
    if (!fresh || fresh->LoadFromFile(path.c_str(), 0) != 0 || !fresh->GetData()) return false;
    // The raster and its size change together, after the read has succeeded, so width and height
    // match the pixels that Build uploads.
    raster = std::move(fresh);
    width = raster->GetWidth();
    height = raster->GetHeight();
    loaded = true;
    needsLoad = false;
    return true;
}

// Frees the pixels in memory but leaves the OpenGL texture alone. While that texture is built the
// picture can still be shown, so a new read is asked for only when neither is left. Unbuild makes
// the mirrored test, so whichever of the two runs second sets needsLoad.
void Texture::Unload() {
    raster.reset();
    loaded = false;
    displayMode = DisplayPlaceholder;
    if (!built) needsLoad = true;
}

void Texture::Build() {
    if (needsLoad && !Load()) return;
    // A built texture is not uploaded again, even if the raster is new. To show fresh pixels,
    // Unbuild must come between Load and Build, as in Activate.
    if (built || !raster || !raster->GetData()) return;
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // This filter takes the nearest texel of the nearest mipmap level. It needs the complete chain
    // of levels that the GLU call below builds; with levels missing OpenGL would treat the texture
    // as incomplete and draw the quad untextured.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GLU scales the picture to the largest power-of-two texture OpenGL
    // takes and builds every level from it, level 0 included.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raster->GetData());
    built = true;
    needsLoad = false;
}

// A new name is reserved at once, so textureName can be bound by the next Build without a further
// check. The new name has no image until then.
void Texture::Unbuild() {
    if (textureName) glDeleteTextures(1, &textureName);
    textureName = 0;
    glGenTextures(1, &textureName);
    built = false;
    if (!loaded) needsLoad = true;
}

// Vertices are turned about z by the heading, in degrees, and then moved to the position, since
// OpenGL applies the last call first. A HOVER picture needs neither, because its corners are
// already in the collection's frame.
void Texture::EnterFrame() const {
    if (type == PlacementRov || type == PlacementBillboard) {
        glTranslatef(position[0], position[1], position[2]);
        glRotatef(static_cast<float>(heading), 0, 0, 1);
    } else if (!KnownType(type)) {
        Error("Unknown texture type");
    }
}

// The corners are stored row by row: q0 and q1 below, q2 and q3 above, three floats each. Going
// q0, q2, q3, q1 walks round the edge; in storage order the quad would cross itself.
void Texture::FilledQuad() const {
    glBegin(GL_QUADS);
    glVertex3fv(corners + 0);
    glVertex3fv(corners + 6);
    glVertex3fv(corners + 9);
    glVertex3fv(corners + 3);
    glEnd();
}

// Expects DrawAll to have set the texture environment and turned texturing on. The branches that
// draw plain colour turn texturing off and on again, so that the next picture in the loop finds it
// enabled. Lighting stays off afterwards.
void Texture::Draw() {
    glPushMatrix();
    glDisable(GL_LIGHTING);
    EnterFrame();
    const float* colour = QuadColours[KnownType(type) ? type : 0];
    switch (displayMode) {
        case DisplayPlaceholder:
        case DisplayFailed:
            glDisable(GL_TEXTURE_2D);
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glColor3fv(colour);
            FilledQuad();
            glEnable(GL_TEXTURE_2D);
            break;
        case DisplayPicture:
            glBindTexture(GL_TEXTURE_2D, textureName);
            glColor3f(1, 1, 1);
            glBegin(GL_QUADS);
            // The raster's first row lies at t = 0, so it runs along q0 and q1, which is the lower
            // edge of a quad made by FrameQuad.
            glTexCoord2f(0, 0);
            glVertex3fv(corners + 0);
            glTexCoord2f(0, 1);
            glVertex3fv(corners + 6);
            glTexCoord2f(1, 1);
            glVertex3fv(corners + 9);
            glTexCoord2f(1, 0);
            glVertex3fv(corners + 3);
            glEnd();
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            break;
        case DisplayOutline:
            glDisable(GL_TEXTURE_2D);
            glColor3fv(colour);
            glBegin(GL_LINE_LOOP);
            glVertex3fv(corners + 0);
            glVertex3fv(corners + 6);
            glVertex3fv(corners + 9);
            glVertex3fv(corners + 3);
            glEnd();
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glEnable(GL_TEXTURE_2D);
            break;
        default:
            Error("Unknown display mode");
    }
    // The type test also keeps the index into the two-row PyramidColours in range. After
    // EnterFrame the origin is the picture's position, so the four lines run from there to the
    // corners.
    if ((type == PlacementRov || type == PlacementBillboard) && pyramid) {
        glDisable(GL_TEXTURE_2D);
        glColor3fv(PyramidColours[type]);
        glBegin(GL_LINES);
        for (int q : {0, 2, 3, 1}) {
            glVertex3f(0, 0, 0);
            glVertex3fv(corners + 3 * q);
        }
        glEnd();
        glEnable(GL_TEXTURE_2D);
    }
    glPopMatrix();
}

// A click moves a placeholder or an outline to the picture, and a picture to its outline. A failed
// picture keeps needsLoad set, so the next click tries the file again. The result tells whether
// the read worked; a redraw is asked for either way, so a failure is redrawn too.
bool Texture::Picked(int kind, InteractionEvent* event, const uint32_t* hits, int hitIndex) {
    (void)kind;
    (void)event;
    (void)hits;
    (void)hitIndex;
    Info("Texture selected:\n      " + path + "\n");
    bool ok = true;
    if (needsLoad) {
        if (Load()) {
            Build();
            // Noted only after the upload, because AddLoaded may release another picture's pixels
            // and texture to make room.
            if (list) list->AddLoaded(this);
            // A picture that failed before and reads now is shown, as one
            // read at its first click.
            if (displayMode == DisplayFailed) displayMode = DisplayPlaceholder;
        } else {
            Error("CANNOT LOAD TEXTURE FILE!");
            displayMode = DisplayFailed;
            ok = false;
        }
    }
    if (displayMode == DisplayPlaceholder || displayMode == DisplayOutline)
        displayMode = DisplayPicture;
    else if (displayMode == DisplayPicture)
        displayMode = DisplayOutline;
    Redraw();
    return ok;
}

// Each Texture is picked on its own, so the collection's pose is applied here, which Draw does not
// do. The quad passes through the same EnterFrame and corners as Draw, so the area that answers a
// click matches what is seen. It is filled in every display mode, so the inside of an outlined
// picture can be clicked.
void Texture::DrawForPick(const DrawContext& context) {
    (void)context;
    if (!list || !list->CollectionVisible()) return;
    glPushMatrix();
    if (state) state->Apply();
    EnterFrame();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    FilledQuad();
    glPopMatrix();
}

// ---- TextureList ----

TextureList::~TextureList() {
    // The loaded queue holds plain pointers to textures owned by all, so it is emptied before
    // their owner destroys them.
    loaded.clear();
    all.clear();
}

// The place in this vector is the index that the "image" commands take. It counts accepted data
// lines from 0, so a skipped line in the file does not use up a number.
void TextureList::Append(std::unique_ptr<Texture> texture) {
    if (texture) all.push_back(std::move(texture));
}

Texture* TextureList::At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return all[static_cast<size_t>(index)].get();
}

void TextureList::DrawAll(int start, int count) {
    // Decal mode lays the picture over the current colour by its alpha. Draw sets white first, so
    // transparent parts of a picture come out white.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glEnable(GL_TEXTURE_2D);
    // The range is cut to what exists: with 7 pictures, start 5 and count 5 give end 7, so
    // pictures 5 and 6 are drawn.
    const int end = count < 0 ? Count() : std::min(Count(), start + count);
    for (int i = std::max(start, 0); i < end; ++i) all[static_cast<size_t>(i)]->Draw();
}

// The texture must not be in the queue yet, since duplicates are not looked for and would count
// twice. The order is that of reading, not of last use: showing a held picture again does not
// renew its place. When a 51st is added, the one at the front goes.
void TextureList::AddLoaded(Texture* texture) {
    if (!texture) return;
    loaded.push_back(texture);
    if (static_cast<int>(loaded.size()) <= MaxLoaded) return;
    Info("Maximum of " + std::to_string(MaxLoaded) + " exceeded.\n");
    Texture* oldest = loaded.front();
    loaded.pop_front();
    // After Unbuild the pixels are still held, so needsLoad stays clear; Unload then finds no
    // texture either and sets it. The next click on this picture therefore reads the file again.
    oldest->Unbuild();
    oldest->Unload();
}

void TextureList::RemoveLoaded(Texture* texture) {
    loaded.erase(std::remove(loaded.begin(), loaded.end(), texture), loaded.end());
}

bool TextureList::CollectionVisible() const { return collection && collection->IsVisible(); }

bool TextureList::Activate(int index, bool reload) {
    Texture* t = At(index < 0 ? 0 : index);
    if (!t) return false;
    if (!t->IsLoaded() || reload) {
        // A picture that is read again leaves the queue first. AddLoaded then puts it at the back,
        // as the newest, instead of entering it twice.
        if (t->IsLoaded()) RemoveLoaded(t);
        if (!t->Load()) return false;
        // A reload shows the new pixels: the old texture goes first.
        if (t->IsBuilt()) t->Unbuild();
        t->Build();
        AddLoaded(t);
    }
    t->displayMode = DisplayPicture;
    Redraw();
    return true;
}

// Switches to the outline and keeps the pixels and the texture, so showing the picture again needs
// no read. Unlike in Activate, an index below 0 fails here.
bool TextureList::Deactivate(int index) {
    Texture* t = At(index);
    if (!t) return false;
    t->displayMode = DisplayOutline;
    Redraw();
    return true;
}

bool TextureList::SetPyramid(int index, bool on) {
    Texture* t = At(index);
    if (!t) return false;
    t->pyramid = on;
    Redraw();
    return true;
}

void TextureList::SetState(PosableStateBase* state) {
    for (auto& t : all) t->SetState(state);
}

// ---- TextureCollection ----

TextureCollection::TextureCollection() : Object(true, ObjectPickMask) {
    SetFileType("IMAGEFILE", 1, 1);
    SetKeywords(CollectionKeywords);
}

TextureCollection::~TextureCollection() { textures.reset(); }

Object* TextureCollection::Create() { return new (std::nothrow) TextureCollection(); }

std::unique_ptr<TextureCollection> TextureCollection::ReadFile(const char* path) {
    std::unique_ptr<TextureCollection> c(new (std::nothrow) TextureCollection());
    if (!c || c->SetFilePath(path) != 0 || c->Read() != 0) return nullptr;
    return c;
}

const ObjectTypeRecord* TextureCollection::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::TextureCollection);
    return record;
}

// The pictures keep their own pointer to the pose for picking, so a new pose must be passed on to
// them. Before Load there is no list yet; pictures made later get the current pose from
// ReadDataLine.
void TextureCollection::SetPosableState(PosableStateBase* newState) {
    Object::SetPosableState(newState);
    if (textures) textures->SetState(newState);
}

int TextureCollection::HandleKeyword(int index, char** fields) {
    int i = 1;
    switch (index) {
        case kRov:
            placementMode = PlacementRov;
            return 0;
        case kBillboard:
            placementMode = PlacementBillboard;
            return 0;
        case kHover:
            placementMode = PlacementHover;
            return 0;
        case kDistance:
        case kWidth:
        case kHeight: {
            // Field 0 is the keyword itself, so reading starts at field 1. These three sizes shape
            // ROV frames; a BILLBOARD line brings its own height and width.
            const double v = NextDouble(i);
            if (!std::isfinite(v) || v <= 0 || v > 1e7) {
                Messages::RefusePrinted("%s: %s needs a positive size\n", GetFileName() ? GetFileName() : "", fields[0]);
                return 1;
            }
            (index == kDistance ? frameDistance : index == kWidth ? frameWidth : frameHeight) = static_cast<float>(v);
            return 0;
        }
        default:
            return Object::HandleKeyword(index, fields);
    }
}

// With the default w = 2, h = 1.5 and d = 5 the corners are q0 (-1, 5, -0.75), q1 (1, 5, -0.75),
// q2 (-1, 5, 0.75) and q3 (1, 5, 0.75).
void TextureCollection::FrameQuad(float w, float h, float d, float q[12]) {
    const float v[12] = {-w / 2, d, -h / 2, w / 2, d, -h / 2, -w / 2, d, h / 2, w / 2, d, h / 2};
    std::memcpy(q, v, sizeof v);
}

bool TextureCollection::Project(double& x, double& y) {
    if (!projection) return false;
    projection->Activate(false);
    // The results go to temporaries, so x and y keep their values when the projection fails.
    double px = 0, py = 0;
    if (projection->Forward(x, y, &px, &py) != 0) return false;
    x = px;
    y = py;
    return true;
}

int TextureCollection::Load(FILE* stream) {
    if (Object::Load(stream) != 0) return 1;
    // ReadDataLine uses the mode as an index into a table of three, so PlacementUnset must not get
    // past this point.
    if (placementMode == PlacementUnset) {
        Messages::RefusePrinted("Searching for: ROV, BILLBOARD, or HOVER after the BEGIN line\n");
        return 1;
    }
    textures.reset(new (std::nothrow) TextureList(this));
    if (!textures) return 1;
    bool first = true;
    for (;;) {
        char** fields = ReadLine(false, false);
        if (!fields) return 0;
        // Without a given centre, the projection is set up from the longitude of the first data
        // line, before that line is projected. The flag first stays set until a line is accepted,
        // so a skipped opening line leaves the anchor to a later one. The end of the file is a
        // success, even with no picture read.
        if (first && projectData && !centerGiven) {
            const char* lon = Field(reversedXY ? 1 : 0);
            if (SelectProjection(static_cast<float>(LeadingFileNumber(lon ? lon : ""))) != 0) return 1;
        }
        if (ReadDataLine(first)) first = false;
    }
}

// The numbers of a line are taken in the collection's frame (projected ones
// relative to the GeoRef); the first picture's position then becomes the
// anchor, and every coordinate is kept relative to it.  Projected
// coordinates of a million metres keep their precision so: they become
// single floats only once they are small.  The GeoRef stays as the file
// gives it, so a collection loaded first fixes the scene's origin there like
// any object; the pose carries the anchor.
bool TextureCollection::ReadDataLine(bool first) {
    // ROV needs x, y, z, heading and file; BILLBOARD adds height and width before the file; HOVER
    // needs four corner pairs, a level and the file.
    static const int needed[3] = {5, 7, 10};
    const int n = FieldCount();
    if (n < needed[placementMode]) {
        Messages::WarnPrinted("Skipping incomplete line starting with %s\n", Field(0) ? Field(0) : "");
        return false;
    }
    double position[3] = {0, 0, 0}, heading = 0;
    double points[4][2] = {};
    float corners[12];
    int i = 0;
    if (placementMode == PlacementHover) {
        for (auto& p : points) {
            // The two reads are separate declarators, so they run left to right and a is the
            // earlier field. The swap for reversed files follows once both are read.
            const double a = ScanDouble(i), b = ScanDouble(i);
            p[0] = reversedXY ? b : a;
            p[1] = reversedXY ? a : b;
        }
        position[2] = ScanDouble(i);
        // The position is the midpoint of the diagonal from P1 to P3. Corners (0, 0), (0, 3), (4,
        // 3), (4, 0) give (2, 1.5).
        position[0] = (points[0][0] + points[2][0]) / 2;
        position[1] = (points[0][1] + points[2][1]) / 2;
    } else {
        NextDouble3(position, i, reversedXY);
        heading = ScanDouble(i);
        if (placementMode == PlacementRov) {
            FrameQuad(frameWidth, frameHeight, frameDistance, corners);
        } else {
            // Height comes before width on the line. Fields 2 and 3 make a board 2 high and 3
            // wide, standing 1.5 * 3 = 4.5 from its position. The negated comparisons below also
            // reject a size that is not a number.
            const double height = ScanDouble(i), width = ScanDouble(i);
            if (!(width > 0) || !(height > 0) || width > 1e7 || height > 1e7) {
                Messages::WarnPrinted("Skipping line with a board size that is not positive: %s\n", Field(0));
                return false;
            }
            FrameQuad(static_cast<float>(width), static_cast<float>(height), static_cast<float>(1.5 * width), corners);
        }
    }
    const std::string file = Field(i) ? Field(i) : "";
    // Values that a mode does not read stay 0, the heading in HOVER and the points in the others,
    // so one test serves the three modes.
    bool finite = std::isfinite(heading) && !file.empty();
    for (double v : position) finite = finite && std::isfinite(v);
    for (auto& p : points) finite = finite && std::isfinite(p[0]) && std::isfinite(p[1]);
    if (!finite) {
        Messages::WarnPrinted("Skipping line with numbers that are not finite, starting with %s\n", Field(0));
        return false;
    }
    if (projectData) {
        if (placementMode == PlacementHover)
            for (auto& p : points)
                if (!Project(p[0], p[1])) return false;
        // A HOVER position is projected from the midpoint in degrees, not averaged from the
        // projected corners. In that mode it supplies the anchor and the level; the quad is drawn
        // from the corners.
        if (!Project(position[0], position[1])) return false;
        for (int k = 0; k < 2; ++k) {
            position[k] -= geoRef[k];
            if (placementMode == PlacementHover)
                for (auto& p : points) p[k] -= geoRef[k];
        }
    }
    // With a GeoRef x of 500000, a first picture at 500120 sets the anchor to 120 and is itself
    // kept at 0. A second one at 500135 is kept at 15.
    if (first) {
        anchor[0] = position[0];
        anchor[1] = position[1];
    }
    for (int k = 0; k < 2; ++k) {
        position[k] -= anchor[k];
        if (placementMode == PlacementHover)
            for (auto& p : points) p[k] -= anchor[k];
    }
    if (placementMode == PlacementHover) {
        const int order[4] = {0, 2, 3, 1};  // P1 q0, P2 q2, P3 q3, P4 q1
        for (int c = 0; c < 4; ++c) {
            float* q = corners + 3 * order[c];
            q[0] = static_cast<float>(points[c][0]);
            q[1] = static_cast<float>(points[c][1]);
            q[2] = static_cast<float>(position[2]);
        }
    }
    std::string path = (GetDirectory() ? std::string(GetDirectory()) : std::string()) + file;
    if (path.size() > MaxPath) path.resize(MaxPath);
    // The picture keeps plain pointers to the pose and the list, so both must outlive it or be
    // replaced through SetState.
    std::unique_ptr<Texture> t(new (std::nothrow)
                                   Texture(state, position, heading, path, placementMode, corners, textures.get()));
    if (!t) return false;
    textures->Append(std::move(t));
    return true;
}

void TextureCollection::SetGeoRefOrigin(const double origin[3]) {
    // Adds back the anchor that the pictures were reduced by: 500000 + 120 places the collection
    // at 500120. The height has no anchor, so its GeoRef value passes unchanged.
    const double placed[3] = {geoRef[0] + anchor[0], geoRef[1] + anchor[1], geoRef[2]};
    PlaceAt(placed, origin);
}

void TextureCollection::DrawInteractive(float factor, const DrawContext& context) {
    (void)factor;
    (void)context;
    if (textures) textures->DrawAll(0, -1);
    // A full draw resets the stepwise one, so the next progressive pass starts at the first
    // picture again.
    progressivePosition = 0;
    done = false;
}

bool TextureCollection::DrawProgressive(int eye, const DrawContext& context) {
    if (!textures) return true;
    if (!done) {
        textures->DrawAll(progressivePosition, 5);
        // The position moves on only when the context advances or for eye 2, so otherwise the same
        // five are drawn again, as another eye's view needs. With 12 pictures the advancing calls
        // start at 0, 5 and 10; the third reaches 15 and finishes.
        if (context.AdvancesProgress() || eye == 2) {
            progressivePosition += 5;
            if (progressivePosition >= textures->Count()) done = true;
        }
    }
    return done;
}

void TextureCollection::RestartDraw() {
    progressivePosition = 0;
    done = false;
    Object::RestartDraw();
}

bool TextureCollection::GetExtent(double out[6]) {
    Extent box;
    for (int i = 0; textures && i < textures->Count(); ++i) {
        const Texture* t = textures->At(i);
        const float* p = t->Position();
        const float* q = t->Corners();
        // A frame or board turns by its heading about its position; a hovering
        // picture's corners are in the collection's frame already.
        const bool framed = t->Type() == PlacementRov || t->Type() == PlacementBillboard;
        // This must stay the same turn and shift as EnterFrame, or the bounds would not enclose
        // what is drawn. At position (10, 20) with heading 90, a corner at (-1, 5) lands at (5,
        // 19).
        const double a = framed ? t->Heading() * M_PI / 180.0 : 0.0;
        const double c = std::cos(a), s = std::sin(a);
        if (framed) box.Add(p[0], p[1], p[2]);
        for (int k = 0; k < 4; ++k) {
            const float* v = q + 3 * k;
            if (framed)
                box.Add(p[0] + c * v[0] - s * v[1], p[1] + s * v[0] + c * v[1], p[2] + v[2]);
            else
                box.Add(v[0], v[1], v[2]);
        }
    }
    return box.ToBounds(out);
}

int TextureCollection::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    if (argc < 1 || !argv || std::strcmp(Tcl_GetString(argv[0]), "image") != 0) return Object::Tell(argc, argv, interp);
    int index = 0;
    // An index that is no whole number answers the usage.
    const bool indexRead = argc < 3 || ReadWholeNumber(Tcl_GetString(argv[2]), INT_MIN, INT_MAX, index);
    const std::string word = !indexRead ? "" : argc >= 2 ? Tcl_GetString(argv[1]) : "";
    TextureList* list = textures.get();
    auto answer = [&](bool ok, const char* message) {
        // TCL_STATIC makes Tcl keep the pointer without copying, so the messages must be string
        // literals or live as long. A null message leaves the interpreter's result untouched.
        if (!ok && message) Tcl_SetResult(interp, const_cast<char*>(message), TCL_STATIC);
        return ok ? TCL_OK : TCL_ERROR;
    };
    if (word == "activate") return answer(list && list->Activate(index, false), "Unable to load texture file for texture.");
    if (word == "reload") return answer(list && list->Activate(index, true), "Unable to reload texture file for texture.");
    if (word == "deactivate") return answer(list && list->Deactivate(index), nullptr);
    if (word == "pyramid") return answer(list && list->SetPyramid(index, true), nullptr);
    if (word == "nopyramid") return answer(list && list->SetPyramid(index, false), nullptr);
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, "Usage:\n", "image activate <index>\n", "image deactivate <index>\n",
                     "image reload <index>\n", "image pyramid <index>\n", "image nopyramid <index>\n", (char*)nullptr);
    return TCL_ERROR;
}

int TextureCollection::ListCommands(Tcl_Interp* interp) {
    Tcl_AppendResult(interp, "image ", (char*)nullptr);
    return Object::ListCommands(interp);
}
