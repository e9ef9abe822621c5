// The GUTM terrain object; see Gutm.h.
#include "geodata/Gutm.h"
#include "core/NumberReaders.h"

#include <climits>
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/CoordinateText.h"
#include "core/DrawContext.h"
#include "core/InputMediator.h"
#include "core/KeywordTable.h"
#include "core/Messages.h"
#include "core/TclHost.h"
#include "geodata/ConversionGrid.h"
#include "geodata/ConversionMethod.h"
#include "geodata/GutmConversionTarget.h"
#include "geodata/GutmLodGl.h"
#include "pose/AddressGroups.h"
#include "pose/DottedAddress.h"
#include "pose/PoseState.h"
#include "pose/ProjectionSpec.h"
#include "scene/Scene3D.h"
#include "scene/VerticalScale.h"

// Reads a terrain height grid, or has it converted from a grid section in the same file, and draws
// it at a level of detail that suits the view. Header words set up the grid; a PROJECT line may
// fill it at once, and Load otherwise reads the nodes, then finishes either kind with its box and
// normals. Drawing sends strips of the grid through level-of-detail state kept for each window,
// and does nothing until the grid has heights. The high-resolution switch is shared by all
// terrains, while the window size that goes with it belongs to one grid.
bool Gutm::HighResFlag = false;


namespace {
// Looked up in the keyword table at compile time, so the case labels below follow the table if its
// rows move.
enum {
    kProject = KeywordIndex(Gutm::Keywords, "PROJECT"),
    kColsRows = KeywordIndex(Gutm::Keywords, "COLS_ROWS"),
    kCellSize = KeywordIndex(Gutm::Keywords, "CELLSIZE"),
    kShape = KeywordIndex(Gutm::Keywords, "SHAPE"),
    kUseAlternateData = KeywordIndex(Gutm::Keywords, "USE_ALTERNATE_DATA")
};
static_assert(OpensWithObjectWords(Gutm::Keywords), "the object's own words first");
// A SHAPE word's index is the grid's shape.
static_assert(KeywordIndex(Gutm::Keywords, "FULLGRID") == GutmGrid::FullGrid &&
                  KeywordIndex(Gutm::Keywords, "PARTIAL") == GutmGrid::Partial,
              "shape words at the shapes' indices");
}  // namespace

Gutm::Gutm() : Object(true, ObjectPickMask) {
    SetFileType("GUTM", 1, 1);
    SetKeywords(Keywords);
}

Gutm::~Gutm() = default;

Object* Gutm::Create() { return new (std::nothrow) Gutm(); }

const ObjectTypeRecord* Gutm::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::Gutm);
    return record;
}

// ---- reading ----

int Gutm::HandleKeyword(int index, char** fields) {
    int i = 1;
    switch (index) {
        case kProject:
            return HandleProject(fields);
        case kColsRows:
            // Columns come first on the line: COLS_ROWS 200 300 gives 200 columns and 300 rows.
            // The counts are stored unchecked; CountsUsable tests them before arrays are made.
            grid.cols = NextInt(i);
            grid.rows = NextInt(i);
            return 0;
        case kCellSize:
            grid.cellSize = float(NextDouble(i));
            return 0;
        case kShape: {
            int shape = FieldCount() > 1 ? LookupKeyword(fields[1], false) : -1;
            if (shape != GutmGrid::FullGrid && shape != GutmGrid::Partial) {
                Messages::RefusePrinted("Unknown SHAPE %s in %s; should be FULLGRID or PARTIAL\n",
                                FieldCount() > 1 ? fields[1] : "", GetFileName() ? GetFileName() : "");
                return 1;
            }
            grid.shape = shape;
            return 0;
        }
        case kUseAlternateData:
            grid.useAlternateData = true;
            return 0;
        default:
            return Object::HandleKeyword(index, fields);
    }
}

// Runs a whole conversion from one header line: the projection part goes to Object, the named
// method gets its arguments, the section after the line is loaded, and the method turns it into
// this grid. Answers 1 on failure and -1 on success, when the grid already has its heights and
// Load reads no nodes.
int Gutm::HandleProject(char** fields) {
    const int n = FieldCount();
    if (n < 3) {
        Messages::RefusePrinted(
            "Wrong format for PROJECT line.  Should be\n"
            "PROJECT <projection> <conversion-method> <args...>\n");
        std::fflush(stderr);
        return 1;
    }
    // The projection part (and a CENTER point); its answer does not end this
    // line.  A projection it cannot find leaves the conversion to choose
    // one, which the warning below names.
    std::vector<Messages::Message> projectSaid;
    {
        // Messages of the projection part are held back here. They are passed on unless the
        // projection is missing, in which case the warning after the conversion takes their place.
        // AUTO without a projection is not missing, as the choice was left open on purpose.
        Messages::Scope project("");
        Object::HandleKeyword(kProject, fields);
        projectSaid = project.Take();
    }
    const bool projectionMissing = !projection && std::strcmp(fields[1], "AUTO") != 0 && !FindProjection(fields[1]);
    if (!projectionMissing) Messages::Pass(projectSaid);
    const bool center = std::strcmp(fields[2], "CENTER") == 0;
    // CENTER and its point take fields 2 to 5, which moves the method from field 2 to field 6. A
    // line that stops before that field gives an empty name instead of a read past the fields.
    const int methodField = center ? 6 : 2;
    const char* name = methodField < n ? fields[methodField] : "";
    // The one method is made during static initialisation; naming it here
    // also keeps it in every program that reads GUTM files.
    BilinearInterpolation::Instance();
    // The conversion group is searched first, then the whole address tree; the cast turns a found
    // object of another kind into null, which is refused like an unknown name.
    ConversionMethod* method = dynamic_cast<ConversionMethod*>(ConversionGroup()->FindAddressable(name));
    if (!method) method = dynamic_cast<ConversionMethod*>(AddressRoot()->FindAddressable(name));
    if (!method) {
        Messages::RefusePrinted("Cannot find conversion method %s\n", name);
        std::fflush(stderr);
        return 1;
    }
    for (int i = methodField + 1; i < n; ++i) method->SetArgument(fields[i]);
    // Arrays are made here only if COLS_ROWS came before this line. A line of 0 columns and 300
    // rows gets past the first test and is refused by CountsUsable.
    if (grid.rows > 0 && (!CountsUsable() || AllocateArrays() != 0)) return 1;

    // The section follows in this file: lend it our open input.
    ConversionGrid section;
    section.CopyFileInfo(*this);
    const int loaded = section.Load();
    // Done before the result is tested, so that the open input returns to this object's sole use
    // after a failed load too.
    section.ForgetFileInfo();
    // The conversion's messages and progress name this file (only the name:
    // the section holds no file of its own now).
    section.SetFilePath(GetFileName());
    if (loaded != 0) return 1;
    std::fputs("Converting to GUTM...\n", stderr);
    std::fflush(stderr);
    GutmConversionTarget target(*this);
    if (method->Convert(target, section, projection) != 0) return 1;
    if (projectionMissing) {
        Scene3D* scene = Scene3D::Instance();
        ProjectionSpec* used = scene ? scene->GetProjection() : nullptr;
        std::string name = used && used->AddressName() ? used->AddressName() : "another projection";
        // Its name as a PROJECT line gives it, without the group's.
        for (const char* group : {".PROJECTION.", "PROJECTION."})
            if (name.compare(0, std::strlen(group), group) == 0) name.erase(0, std::strlen(group));
        Messages::Warn("", std::string("Cannot find projection ") + fields[1] + "; the grid was converted with " +
                               name + " instead");
    }
    return -1;
}

int Gutm::AllocateArrays() { return grid.AllocateArrays(); }

// Counts that no grid can have are named as such, not as a lack of memory.
bool Gutm::CountsUsable() {
    if (grid.cols > 0 && grid.rows > 0) return true;
    Messages::RefusePrinted("Bad grid size %d x %d in %s; COLS_ROWS needs two positive counts\n", grid.cols,
                    grid.rows, GetFileName() ? GetFileName() : "");
    std::fflush(stderr);
    return false;
}

void Gutm::ComputeNormals(float v) { grid.ComputeNormals(v); }

// Object::Load runs the header words, which may already fill the grid. Otherwise the order of
// checks matters: usable counts, then a block that fits the input, and only then memory for it.
int Gutm::Load(FILE* stream) {
    if (Object::Load(stream) != 0) return 1;
    // Heights a conversion already gave the grid are not read again.
    if (!grid.HasHeights()) {
        if (!CountsUsable() || grid.CheckBlockFits(input, GetFileName() ? GetFileName() : "") != 0 ||
            AllocateArrays() != 0)
            return 1;
        // Opposite extremes, so that a first height of 250 replaces both. They must be set before
        // the nodes are read, as FinishGrid takes the box from them.
        grid.maxHeight = -1e8f;
        grid.minHeight = 1e8f;
        if (grid.ReadNodeData(input, GetFileName() ? GetFileName() : "") != 0) return 1;
        // Nodes of no spacing would all stand on one spot.
        if (!(grid.cellSize > 0.0f) || !std::isfinite(grid.cellSize)) {
            // Zero, negative, infinite and NaN sizes all end here; a plain test for size <= 0
            // would let NaN through.
            Messages::RefusePrinted("Bad CELLSIZE %g in %s; it must be a positive number of metres\n",
                            double(grid.cellSize), GetFileName() ? GetFileName() : "");
            std::fflush(stderr);
            return 1;
        }
        std::printf("\nDone loading.\n");
    }
    FinishGrid();
    return 0;
}

// Sets the box as maximum then minimum for x, y and z. Rows run along x and columns along y: 300
// rows and 200 columns of 10 m give 3000 by 2000. The floor is the lowest height if above 0, else
// 0, so 120 stays 120 and -35 gives 0. Normals need the heights, so they come last.
void Gutm::FinishGrid() {
    const double bottom = grid.minHeight > 0.0f ? grid.minHeight : 0.0;
    localBounds[0] = double(grid.rows) * grid.cellSize;
    localBounds[1] = 0.0;
    localBounds[2] = double(grid.cols) * grid.cellSize;
    localBounds[3] = 0.0;
    localBounds[4] = grid.maxHeight;
    localBounds[5] = bottom;
    std::printf("Bottom  :%s\n", CoordinateText(bottom).c_str());
    std::printf("Calculating normals...");
    std::fflush(stdout);
    ComputeNormals(VerticalScale);
    std::printf("Done.\n");
    std::fflush(stdout);
}

void Gutm::SetLocalBounds(const double bounds[6]) {
    for (int i = 0; i < 6; ++i) localBounds[i] = bounds[i];
}

// ---- pose ----

// ---- holes and heights ----

void Gutm::Fuse(Object* other) {
    // Null, an object of another kind and this terrain itself are all ignored. Both positions go
    // along because each grid counts from its own origin. Unlike Restore, this posts no
    // SceneChanged itself.
    Gutm* finer = dynamic_cast<Gutm*>(other);
    if (!finer || finer == this) return;
    double P[3], Q[3];
    GetPosePosition(P);
    finer->GetPosePosition(Q);
    grid.Fuse(finer->grid, P, Q);
}

void Gutm::Restore() {
    grid.Restore();
    WindowEventMediator().PostEvent(EventCode::SceneChanged());
}

float Gutm::HeightAt(float x, float y, float z) {
    (void)z;
    double P[3];
    GetPosePosition(P);
    return grid.HeightAt(x, y, P, GetPoseScale());
}

void Gutm::SetVerticalScale(float value) {
    Object::SetVerticalScale(value);
    // Normals depend on the vertical scale. Without heights there is nothing to compute yet;
    // FinishGrid does it after loading.
    if (grid.HasHeights()) ComputeNormals(value);
}

// Both resets are needed: while progress is 1, DrawProgressive returns before it reaches any
// window's state.
void Gutm::RestartDraw() {
    for (auto& entry : lods) entry.second.Restart();
    progress = 0;
}

// ---- information and commands ----

namespace {

// The cell size as a user computes node places from it: every digit the
// stored value holds (the shortest text that reads back as it), and at
// least two decimals, as a round size has always been shown ("10.00").
std::string CellSizeText(float size) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", size);
    // 10 gives "10.00", which reads back exactly and is kept. 0.125 gives "0.12", which does not,
    // so the loop tries 3 significant digits and stops at "0.125". Nine digits are enough for any
    // finite float, so the loop needs no fallback.
    if (std::strtof(text, nullptr) == size) return text;
    for (int digits = 3; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, size);
        if (std::strtof(text, nullptr) == size) break;
    }
    return text;
}

}  // namespace

void Gutm::Explain(const uint32_t* hits, int hitCount) {
    (void)hits;
    (void)hitCount;
    Scene3D* scene = Scene3D::Instance();
    if (!scene) return;
    char line[512];
    scene->AppendObjectInfo(ExplainHeader(ClassNameOfRecord()).c_str(), false);
    scene->AppendObjectInfo(ExplainGeoRef().c_str(), false);
    // Rows come first here, the reverse of the header line: COLS_ROWS 200 300 shows as 300 x 200.
    std::snprintf(line, sizeof line, "Row x Col:  %i x %i\n", grid.rows, grid.cols);
    scene->AppendObjectInfo(line, false);
    std::snprintf(line, sizeof line, "Resolution: %s m\n", CellSizeText(grid.cellSize).c_str());
    scene->AppendObjectInfo(line, false);
    std::snprintf(line, sizeof line, "Area:\t%.2f sq.km\n", grid.AreaSqKm());
    scene->AppendObjectInfo(line, false);
    const std::string text = "Texture:" + ExplainTextureName() + "\n";
    scene->AppendObjectInfo(text.c_str(), false);
    scene->AppendObjectInfo("--------------------\n", false);
}

int Gutm::ListCommands(Tcl_Interp* interp) {
    Tcl_AppendResult(interp, "fuse restore highres getat ", (char*)nullptr);
    return Object::ListCommands(interp);
}

int Gutm::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    if (argc < 1 || !argv) return Object::Tell(argc, argv, interp);
    const std::string word = Tcl_GetString(argv[0]);
    if (word == "fuse") {
        if (Scene3D* scene = Scene3D::Instance()) scene->FuseGutms(this);
        return TCL_OK;
    }
    if (word == "restore") {
        Restore();
        return TCL_OK;
    }
    if (word == "getat") return AnswerGetAt(argc, argv, interp);
    if (word == "highres" && argc >= 2) {
        const std::string what = Tcl_GetString(argv[1]);
        int n = 0;
        if (what == "on") {
            HighResFlag = true;
        } else if (what == "off") {
            HighResFlag = false;
        } else if (ReadWholeNumber(Tcl_GetString(argv[1]), 1, INT_MAX, n)) {
            // A number sets this grid's window and turns on the switch for every terrain; "on"
            // leaves the window as it was. "highres 0" is below the range and gets the usage
            // message.
            grid.highResWindow = n;
            HighResFlag = true;
        } else {
            Tcl_SetObjResult(interp, Tcl_NewStringObj("usage: highres on|off|<window size in nodes>", -1));
            return TCL_ERROR;
        }
        WindowEventMediator().PostEvent(EventCode::SceneChanged());
        return TCL_OK;
    }
    return Object::Tell(argc, argv, interp);
}

// ---- drawing ----

bool Gutm::ViewOf(const DrawContext& context, GutmLodView& v) {
    if (!context.hasView) return false;
    v = context.view;
    return true;
}

int64_t Gutm::DrawWithView(float factor, const GutmLodView& view, const double position[3],
                           const TclHost* window) {
    GutmGlStrips strips(grid, [this](float value, uint8_t rgba[4]) { ColourOfValue(value, rgba); });
    // Indexing makes a window's entry on its first draw, so windows showing the same terrain
    // refine independently of each other.
    lods[window].DrawInteractive(grid, strips, view, position, factor, InteractivityHint, HighResFlag);
    return strips.VertexCount();
}

void Gutm::DrawWithoutView(float factor) {
    GutmGlStrips strips(grid, [this](float value, uint8_t rgba[4]) { ColourOfValue(value, rgba); });
    const double nodes = double(grid.rows) * grid.cols;
    // Thins the grid to about 250000 nodes at factor 0: 1000 x 1000 nodes give sqrt(4) = 2, and
    // factor 1 makes that 8. The node count is a double because the product of two large counts
    // can overflow an int.
    int step = int(std::sqrt(nodes / 250000.0) * (1.0 + 3.0 * factor));
    // A small grid gives 0, with which the loop below would never advance.
    if (step < 1) step = 1;
    for (int r = 0; r < grid.rows - 1; r += step) strips.DrawStrip(r, 0, grid.cols, step);
}

void Gutm::DrawInteractive(float factor, const DrawContext& context) {
    if (!grid.HasHeights()) return;
    BindTexture(false);
    GutmLodView view;
    if (ViewOf(context, view)) {
        double P[3];
        GetPosePosition(P);
        DrawWithView(factor, view, P, context.host);
    } else {
        DrawWithoutView(factor);
    }
    UnbindTexture();
}

bool Gutm::DrawProgressive(int eye, const DrawContext& context) {
    // A hidden, finished or empty terrain must answer true, or the caller would go on asking for
    // passes. RestartDraw opens the work again.
    if (!visible || progress == 1 || !grid.HasHeights()) {
        progress = 1;
        return true;
    }
    GutmLodView view;
    if (!ViewOf(context, view)) {
        progress = 1;  // nothing to refine without a view to plan with
        return true;
    }
    // Bound only after the early returns, so that each bind meets its unbind below.
    BindTexture(false);
    double P[3];
    GetPosePosition(P);
    GutmGlStrips strips(grid, [this](float value, uint8_t rgba[4]) { ColourOfValue(value, rgba); });
    // Answers false while refinement is left; the window's entry carries the state from one pass
    // to the next.
    bool done = lods[context.host].DrawProgressive(grid, strips, view, P, eye, context.dominantEye, InteractivityHint,
                                    HighResFlag);
    UnbindTexture();
    if (done) progress = 1;
    return done;
}
