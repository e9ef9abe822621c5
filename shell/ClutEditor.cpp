// The colour-table editor window: its layout, its clicks and drags, and its
// sub-commands on the scene's textures and the edited table.
#include "shell/ClutEditor.h"

#include <algorithm>
#include <GL/gl.h>
#include <GL/glu.h>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/Persistence.h"
#include "core/TclWords.h"
#include "scene/Scene3D.h"
#include "shell/ToglAdapter.h"
#include "textures/Clut.h"
#include "textures/ClutEditLayout.h"

ClutEditor* ClutEditor::Current = nullptr;

namespace {

const char* const Subcommands[] = {"inittexture",     "loadtexture",       "savetexture",      "deletetexture",
                                   "defaulttexture",  "usedeftexture",     "usecustomtexture", "displaytexture",
                                   "editclut",        "addclutelement",    "deleteclutelement", "setclutelement",
                                   "modifyclutextents", "createclutrange", "clearclut",
                                   "editedtables",    "keeptable"};
bool subcommandsRegistered = false;

// A table of its own for an editor given none.
Clut* DefaultClut() {
    Clut* clut = new Clut();
    clut->LoadOrCreateDefault();
    return clut;
}

// Words each sub-command needs after its name, and how they read.
struct Usage {
    const char* word;
    int words;
    const char* arguments;
};
const Usage Usages[] = {
    {"loadtexture", 1, "file"},
    {"savetexture", 2, "path textureId"},
    {"deletetexture", 1, "textureId"},
    {"defaulttexture", 1, "textureId"},
    {"usedeftexture", 1, "objectId"},
    {"usecustomtexture", 2, "objectId textureId"},
    {"displaytexture", 4, "textureId low high widget"},
    {"editclut", 1, "textureId"},
    {"addclutelement", 1, "value"},
    {"setclutelement", 1, "value"},
    {"modifyclutextents", 2, "newMaximum newMinimum"},
    {"createclutrange", 3, "end start step"},
    {"keeptable", 2, "textureId path"},
};

// The arguments of a sub-command as its usage names them.
const char* UsageOf(const char* word) {
    for (const Usage& u : Usages)
        if (!std::strcmp(u.word, word)) return u.arguments;
    return "";
}

// The sub-command and its arguments, as a refusal's usage line shows them.
std::string UsageLine(const char* word) { return std::string(word) + " " + UsageOf(word); }

// Word i as a texture or object id (a whole number from 0); false after the
// refusal and the sub-command's usage.
bool ReadId(Tcl_Interp* interp, const char* word, int argc, Tcl_Obj* const* objv, int i, int& id) {
    return TclWholeNumber(interp, argc, objv, i, 0, INT_MAX, UsageLine(word).c_str(), id);
}

// Words first..first+count-1 as table values, finite decimal numbers within
// a float's range (the table holds floats); false after a refusal.
bool ReadValues(Tcl_Interp* interp, const char* word, int argc, Tcl_Obj* const* objv, int first, int count,
                double* values) {
    for (int i = 0; i < count; ++i)
        if (!TclDecimal(interp, argc, objv, first + i, -FLT_MAX, FLT_MAX, UsageLine(word).c_str(), values[i]))
            return false;
    return true;
}

// TCL_OK when the words suffice, else TCL_ERROR with the usage.
int CheckWords(Tcl_Interp* interp, const char* word, int argc, Tcl_Obj* const* objv) {
    for (const Usage& u : Usages)
        if (!std::strcmp(u.word, word) && argc < 2 + u.words) {
            SetTclResult(interp, std::string("wrong # args: should be \"") + TclWord(argc, objv, 0) + " " + word +
                                     " " + u.arguments + "\"");
            return TCL_ERROR;
        }
    return TCL_OK;
}

// One filled rectangle, and its outline.
void Rect(float x0, float y0, float x1, float y1) { glRectf(x0, y0, x1, y1); }
void Outline(float x0, float y0, float x1, float y1) {
    glColor3ub(255, 255, 255);
    glBegin(GL_LINE_LOOP);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}
void Triangle(float ax, float ay, float bx, float by, float cx, float cy) {
    glBegin(GL_TRIANGLES);
    glVertex2f(ax, ay);
    glVertex2f(bx, by);
    glVertex2f(cx, cy);
    glEnd();
}

}  // namespace

ClutEditor::ClutEditor(Tcl_Interp* interp, Clut* clut)
    : ownClut(clut ? nullptr : DefaultClut()), model(clut ? clut : ownClut.get()) {
    Current = this;
    if (interp) Interp = interp;
    EvalTclWords({"cluteditor", ".cluted"});
}

ClutEditor::~ClutEditor() {
    if (Current == this) Current = nullptr;
}

void ClutEditor::DestroyWidget() { delete this; }

void ClutEditor::Run(int argc, char** argv) {
    ToglWindow::Run(argc, argv);
    if (subcommandsRegistered) return;
    subcommandsRegistered = true;
    for (const char* word : Subcommands) ToglAdapter::RegisterSubcommand(word);
}

void ClutEditor::Reshape() {
    ToglWindow::Reshape();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, width, 0, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ClutEditor::EditClut(Clut* clut) {
    model.EditClut(clut);
    UpdateLabel(".cluted.elementheight", "Height: %f", model.SelectedValue());
    Redisplay();
}

// ---- events --------------------------------------------------------------

int ClutEditor::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (code & EV_APPLICATION) return 0;
    if (!event) return 0;
    if (code & EV_KEYPRESS) {
        if (event->datum1 != 'q') return 0;
        // The editor closes its window and stays, ready to be shown again:
        // the main window and the widget's callbacks keep reaching it.
        EvalTclWords({"wm", "withdraw", ".cluted"});
        return 1;
    }
    const float x = static_cast<float>(event->x), y = static_cast<float>(height - event->y);
    if (code & EV_BUTTON1) {
        Act((code & EV_RELEASE) ? model.Release(x, y, static_cast<float>(width), static_cast<float>(height))
                                : model.Press());
        return 1;
    }
    if ((code & EV_MOTION) && model.AnyDrag()) {
        Act(model.Drag(x, y, static_cast<float>(width), static_cast<float>(height)));
        return 1;
    }
    return 0;
}

void ClutEditor::Act(ClutEditModel::Outcome outcome) {
    if (outcome == ClutEditModel::COMMIT) Commit();
    if (outcome == ClutEditModel::REDISPLAY) ToglAdapter::PostRedisplay(togl);
}

void ClutEditor::MakeMainCurrent() { EvalTclWords({".glwindow", "makecurrent"}); }

void ClutEditor::Commit() {
    MakeMainCurrent();
    if (Clut* clut = model.GetClut()) {
        clut->SetEdited(true);
        clut->Build();
    }
    Redisplay();
}

void ClutEditor::Redisplay() {
    ToglAdapter::PostRedisplay(mainWidget);
    if (togl) {
        EvalTclWords({WidgetPath(), "makecurrent"});
        ToglAdapter::PostRedisplay(togl);
    }
}

void ClutEditor::UpdateLabel(const char* widget, const char* format, double value) {
    EvalTclWords({widget, "configure", "-text", FormatNumbers(format, value)});
}

// ---- sub-commands --------------------------------------------------------

int ClutEditor::HandleCommand(int argc, Tcl_Obj* const* objv) {
    Tcl_Interp* interp = ToglAdapter::Interp(togl) ? ToglAdapter::Interp(togl) : Interp;
    const char* word = TclWord(argc, objv, 1);
    bool known = false;
    for (const char* name : Subcommands) known = known || !std::strcmp(name, word);
    if (!known) return ToglWindow::HandleCommand(argc, objv);
    if (CheckWords(interp, word, argc, objv) != TCL_OK) return TCL_ERROR;
    Tcl_ResetResult(interp);
    int code = EditedTablesCommand(word, argc, objv, interp);
    if (code < 0) code = TextureCommand(word, argc, objv, interp);
    if (code < 0) code = ElementCommand(word, argc, objv, interp);
    return code;
}

// editedtables: the scene's colour tables that edits changed since they
// were read or saved, as a list of {id file name}.  keeptable id path: writes
// that table to path (safely: the old file stays on failure) and names it
// the table's file, so that a scene saved next lists it; the table counts
// as unedited again.  -1 for another word.
int ClutEditor::EditedTablesCommand(const char* word, int argc, Tcl_Obj* const* objv, Tcl_Interp* interp) {
    const bool list = !std::strcmp(word, "editedtables"), keep = !std::strcmp(word, "keeptable");
    if (!list && !keep) return -1;
    Scene3D* scene = textureManager;
    if (!scene) return TCL_OK;
    if (list) {
        Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
        for (int i = 0; TextureMap* texture = scene->GetTextureAt(i); ++i) {
            Clut* clut = dynamic_cast<Clut*>(texture);
            if (!clut || !clut->Edited()) continue;
            // A table made without a file (the built-in one, one fitted to an
            // object's heights) has only its name, or neither.
            Tcl_Obj* row[3] = {Tcl_NewIntObj(clut->GetSerialId()), Tcl_NewStringObj(clut->GetFullPath().c_str(), -1),
                               Tcl_NewStringObj(clut->GetName() ? clut->GetName() : "", -1)};
            Tcl_ListObjAppendElement(interp, result, Tcl_NewListObj(3, row));
        }
        Tcl_SetObjResult(interp, result);
        return TCL_OK;
    }
    int id = 0;
    if (!ReadId(interp, word, argc, objv, 2, id)) return TCL_ERROR;
    const char* path = TclWord(argc, objv, 3);
    Clut* clut = dynamic_cast<Clut*>(scene->GetTexture(id));
    if (!clut) {
        SetTclResult(interp, std::string("No colour table ") + TclWord(argc, objv, 2));
        return TCL_ERROR;
    }
    if (clut->Save(path) != 0) {
        SetTclResult(interp, std::string("The colour table was not saved to ") + path);
        return TCL_ERROR;
    }
    // The Textures row names the file the scene now refers to.
    scene->RefileTexture(clut, path);
    clut->SetEdited(false);
    return TCL_OK;
}

// The sub-commands on the scene's textures; -1 for another word.
int ClutEditor::TextureCommand(const char* word, int argc, Tcl_Obj* const* objv, Tcl_Interp* interp) {
    const bool textureWord = !std::strcmp(word, "inittexture") || !std::strcmp(word, "loadtexture") ||
                             !std::strcmp(word, "savetexture") || !std::strcmp(word, "deletetexture") ||
                             !std::strcmp(word, "defaulttexture") || !std::strcmp(word, "usedeftexture") ||
                             !std::strcmp(word, "usecustomtexture") || !std::strcmp(word, "displaytexture") ||
                             !std::strcmp(word, "editclut");
    if (!textureWord) return -1;
    Scene3D* scene = textureManager;
    if (!scene) {
        SetTclResult(interp, "The colour-table editor has no scene");
        return TCL_ERROR;
    }
    // Textures are named and built in the main window's context.
    MakeMainCurrent();
    int id = 0;
    if (!std::strcmp(word, "inittexture")) {
        scene->CreateDefaultClut(interp);
    } else if (!std::strcmp(word, "loadtexture")) {
        const char* file = TclWord(argc, objv, 2);
        // The editor's own box says why, with the reader's first reason.
        Messages::Scope load(file ? file : "");
        if (!scene->LoadTexture(file, interp)) {
            const std::vector<Messages::Message> why = Messages::FirstRefusals(load.Take());
            SetTclResult(interp, std::string("Texture file ") + file + " was not loaded" +
                                     (why.empty() ? "" : ": " + why.front().text));
            return TCL_ERROR;
        }
    } else if (!std::strcmp(word, "savetexture")) {
        const char* path = TclWord(argc, objv, 2);
        const char* id = TclWord(argc, objv, 3);
        int number = 0;
        if (!ReadId(interp, word, argc, objv, 3, number)) return TCL_ERROR;
        if (scene->SaveTexture(path, id) != 0) {
            SetTclResult(interp, std::string("Texture ") + id + " was not saved to " + path);
            return TCL_ERROR;
        }
    } else if (!std::strcmp(word, "deletetexture")) {
        if (!ReadId(interp, word, argc, objv, 2, id)) return TCL_ERROR;
        if (scene->RemoveTexture(id) != 0) {
            SetTclResult(interp, std::string("No texture ") + TclWord(argc, objv, 2) + " to delete");
            return TCL_ERROR;
        }
    } else if (!std::strcmp(word, "defaulttexture")) {
        if (!ReadId(interp, word, argc, objv, 2, id)) return TCL_ERROR;
        scene->SetCurrentTexture(id);
    } else if (!std::strcmp(word, "usedeftexture")) {
        if (!ReadId(interp, word, argc, objv, 2, id)) return TCL_ERROR;
        scene->ClearObjectTexture(id);
    } else if (!std::strcmp(word, "usecustomtexture")) {
        int texture = 0;
        if (!ReadId(interp, word, argc, objv, 2, id) || !ReadId(interp, word, argc, objv, 3, texture))
            return TCL_ERROR;
        scene->SetObjectTexture(id, texture);
    } else if (!std::strcmp(word, "displaytexture")) {
        double range[2] = {0.0, 0.0};
        if (!ReadId(interp, word, argc, objv, 2, id) || !ReadValues(interp, word, argc, objv, 3, 2, range))
            return TCL_ERROR;
        TextureMap* texture = scene->GetTexture(id);
        if (texture && texture->GetKind() != TEXTURE_CLUT)
            std::fprintf(stderr, "Only CLUT textures can be displayed\n");
        else if (const Clut* clut = texture ? dynamic_cast<const Clut*>(texture) : nullptr)
            DrawTableCanvas(*clut, static_cast<float>(range[0]), static_cast<float>(range[1]),
                            TclWord(argc, objv, 5));
    } else {  // editclut
        if (!ReadId(interp, word, argc, objv, 2, id)) return TCL_ERROR;
        TextureMap* texture = scene->GetTexture(id);
        Clut* clut = texture && texture->GetKind() == TEXTURE_CLUT ? dynamic_cast<Clut*>(texture) : nullptr;
        if (!clut) {
            SetTclResult(interp, std::string("Texture ") + TclWord(argc, objv, 2) + " is no colour table");
            return TCL_ERROR;
        }
        EditClut(clut);
        return TCL_OK;
    }
    Redisplay();
    return TCL_OK;
}

// The edits of the table's entries.
int ClutEditor::ElementCommand(const char* word, int argc, Tcl_Obj* const* objv, Tcl_Interp* interp) {
    // Every value is read before anything changes: a refused word edits
    // nothing.
    const int count = !std::strcmp(word, "addclutelement") || !std::strcmp(word, "setclutelement") ? 1
                      : !std::strcmp(word, "modifyclutextents")                                   ? 2
                      : !std::strcmp(word, "createclutrange")                                     ? 3
                                                                                                  : 0;
    double v[3] = {0.0, 0.0, 0.0};
    if (!ReadValues(interp, word, argc, objv, 2, count, v)) return TCL_ERROR;
    if (!std::strcmp(word, "createclutrange") &&
        Clut::RampLength(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])) >
            Clut::MaxRampEntries) {
        SetTclResult(interp, std::string("A ramp from ") + TclWord(argc, objv, 3) + " to " + TclWord(argc, objv, 2) +
                                 " by " + TclWord(argc, objv, 4) + " makes more than " +
                                 std::to_string(Clut::MaxRampEntries) + " entries: take a larger step\nusage: " +
                                 TclWord(argc, objv, 0) + " " + UsageLine(word));
        return TCL_ERROR;
    }
    if (!std::strcmp(word, "createclutrange") && model.GetClut() &&
        model.GetClut()->EntryCount() +
                Clut::RampLength(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])) >
            Clut::MaxEntries) {
        SetTclResult(interp, "The table would hold more than " + std::to_string(Clut::MaxEntries) +
                                 " entries: take a larger step\nusage: " + TclWord(argc, objv, 0) + " " +
                                 UsageLine(word));
        return TCL_ERROR;
    }
    // Values each within a float's range can still span more than one
    // (3.4e38 to -3.4e38): the editor could not place them.
    double low = 0, high = 0;
    if (model.ExtentsAfter(word, v, low, high) && !ClutEditModel::Showable(low, high)) {
        SetTclResult(interp, "The table's values would run from " + FormatNumbers("%g", low) + " to " +
                                 FormatNumbers("%g", high) + ", a span too wide to show\nusage: " +
                                 TclWord(argc, objv, 0) + " " + UsageLine(word));
        return TCL_ERROR;
    }
    // Every edit rebuilds the table where the scene draws it.
    MakeMainCurrent();
    if (!std::strcmp(word, "addclutelement"))
        model.AddElement(static_cast<float>(v[0]));
    else if (!std::strcmp(word, "setclutelement"))
        model.SetElement(static_cast<float>(v[0]));
    else if (!std::strcmp(word, "deleteclutelement"))
        model.DeleteElement();
    else if (!std::strcmp(word, "modifyclutextents"))
        model.ModifyExtents(v[0], v[1]);
    else if (!std::strcmp(word, "createclutrange"))
        model.CreateRange(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
    else if (!std::strcmp(word, "clearclut"))
        model.Clear();
    if (Clut* clut = model.GetClut()) clut->SetEdited(true);
    Redisplay();
    return TCL_OK;
}

// ---- the script's table canvas --------------------------------------------

void ClutEditor::DrawTableCanvas(const Clut& clut, float low, float high, const char* widget) {
    if (!widget) return;
    if (low == 0 && high == 0) {
        low = clut.GetMin() - 0.1f * clut.GetRange();
        high = clut.GetMax() + 0.1f * clut.GetRange();
    }
    const std::string base = std::string(".cluted.") + widget;
    EvalTclWordsIfDefined({base + ".max", "configure", "-text", FormatNumbers("%f", high)});
    EvalTclWordsIfDefined({base + ".min", "configure", "-text", FormatNumbers("%f", low)});
    if (clut.EntryCount() < 2 || high == low) return;

    auto y = [low, high](double v) { return 500.0 - (v - low) / (high - low) * 500.0; };
    const std::string canvas = base + ".clut";
    for (const ClutEntry *e = clut.FirstEntry(), *previous = nullptr; e; previous = e, e = e->next) {
        double y1, y2;
        if (!previous) {
            y1 = y(e->value);
            y2 = 500.0;
        } else if (e->next) {
            y1 = y(e->value);
            y2 = y(previous->value);
        } else {
            y1 = 0.0;
            y2 = y(previous->value);
        }
        char colour[8];
        std::snprintf(colour, sizeof colour, "%02x%02x%02x", e->rgba[0], e->rgba[1], e->rgba[2]);
        EvalTclWordsIfDefined({canvas, "create", "rectangle", "0", FormatNumbers("%f", y1), "50",
                               FormatNumbers("%f", y2), "-fill", std::string("#") + colour, "-tags",
                               FormatNumbers("t%f", e->value)});
    }
}

// ---- drawing -------------------------------------------------------------

void ClutEditor::Display() {
    if (!togl) return;
    MakeCurrent(togl);
    model.KeepSelectionValid();
    model.RefreshBounds();
    glDrawBuffer(GL_BACK);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glLineWidth(1);
    UpdateLabel(".cluted.elementheight", "Height: %f", model.SelectedValue());
    UpdateLabel(".cluted.clutmaxcurrent", "Max: %f", model.MaxValue());
    UpdateLabel(".cluted.clutmincurrent", "Min: %f", model.MinValue());
    MakeCurrent(togl);
    if (model.GetClut()) {
        DrawStrips();
        if (model.Selected()) DrawControls();
    }
    ToglAdapter::SwapBuffers(togl);
}

// Where the hit areas lie is the model's layout; the swatches, the button
// arrows and the marks are drawn about them here.
namespace L = ClutEditLayout;

void ClutEditor::DrawStrips() {
    const Clut& clut = *model.GetClut();
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    const float minValue = model.MinValue(), range = model.Range();
    const float low = model.ViewLow(), high = model.ViewHigh();
    // One pixel row at a time, integer vertices.
    for (int y = 0; y < height; ++y) {
        const float v = minValue - L::OverviewMargin * range + y / H * L::OverviewSpan * range;
        glColor4ub(clut.Lookup(v, 0), clut.Lookup(v, 1), clut.Lookup(v, 2), clut.Lookup(v, 3));
        glRecti(0, y, static_cast<int>(L::OverviewRight * W), y + 1);
        const float z = low + y / H * (high - low);
        glColor3ub(clut.Lookup(z, 0), clut.Lookup(z, 1), clut.Lookup(z, 2));
        glRecti(static_cast<int>(L::ZoomedLeft * W), y, static_cast<int>(L::ZoomedRight * W), y + 1);
    }
    // A table of one value has no margin to place the view in; one read
    // from a file may span more than a float can place (the edits refuse it).
    if (range == 0 || !ClutEditModel::Showable(minValue, minValue + static_cast<double>(range))) return;
    // The view may lie far outside a table narrowed since it was chosen
    // (modifyclutextents keeps it): its rows are kept to a few heights of
    // the window either side, which draws the same lines, before they
    // become integers.
    auto row = [H](double y) { return static_cast<int>(std::max(-4.0 * H, std::min(5.0 * H, y))); };
    const double span = static_cast<double>(L::OverviewSpan) * range;
    const int yLow = row((L::OverviewMargin * static_cast<double>(range) + low - minValue) / span * H);
    const int yHigh = row((L::OverviewMargin * static_cast<double>(range) + high - minValue) / span * H);
    glColor3ub(200, 200, 200);
    glBegin(GL_LINES);
    glVertex2i(static_cast<int>(L::OverviewRight * W), yLow);
    glVertex2i(static_cast<int>(L::ZoomedLeft * W), 0);
    glVertex2i(static_cast<int>(L::OverviewRight * W), yHigh);
    glVertex2i(static_cast<int>(L::ZoomedLeft * W), static_cast<int>(H));
    glEnd();
}

void ClutEditor::DrawControls() {
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    const uint8_t* c = model.Selected()->rgba;
    const HsvColour& hsv = model.Hsv();
    const float low = model.ViewLow(), high = model.ViewHigh();

    // The selection pointer.
    if (high != low) {
        const float ySel = (model.SelectedValue() - low) * H / (high - low);
        glColor3ub(255, 255, 255);
        glBegin(GL_LINES);
        glVertex2f(L::ZoomedRight * W, ySel);
        glVertex2f(0.4f * W, 0.3f * H);
        glEnd();
    }
    // The selected and the second swatch.
    glColor4ubv(c);
    Rect(0.4f * W, 0.1f * H, 0.6f * W, 0.3f * H);
    Outline(0.4f * W, 0.1f * H, 0.6f * W, 0.3f * H);
    glColor3ubv(model.NewColour());
    Rect(0.7f * W, 0.1f * H, 0.9f * W, 0.3f * H);
    Outline(0.7f * W, 0.1f * H, 0.9f * W, 0.3f * H);

    // Marks on both sides of a track from x0 to x1 at height y.
    auto marks = [W, H](float x0, float x1, float y) {
        glColor3ub(255, 255, 255);
        Triangle(x0, y, x0 - 0.0125f * W, y - 0.0125f * H, x0 - 0.0125f * W, y + 0.0125f * H);
        Triangle(x1, y, x1 + 0.0125f * W, y - 0.0125f * H, x1 + 0.0125f * W, y + 0.0125f * H);
    };
    // The component swatches and sliders.
    glShadeModel(GL_SMOOTH);
    for (int k = 0; k < 3; ++k) {
        const float x0 = L::ChannelLeft[k] * W, x1 = L::ChannelRight[k] * W;
        uint8_t full[3] = {0, 0, 0};
        full[k] = c[k];
        glColor4ub(full[0], full[1], full[2], 0);
        Rect(x0, 0.35f * H, x1, 0.4f * H);
        Outline(x0, 0.35f * H, x1, 0.4f * H);
        uint8_t top[3] = {0, 0, 0};
        top[k] = 255;
        glBegin(GL_QUADS);
        glColor3ub(0, 0, 0);
        glVertex2f(x0, L::SliderBottom * H);
        glVertex2f(x1, L::SliderBottom * H);
        glColor3ubv(top);
        glVertex2f(x1, L::SliderTop * H);
        glVertex2f(x0, L::SliderTop * H);
        glEnd();
        Outline(x0, L::SliderBottom * H, x1, L::SliderTop * H);
        marks(x0, x1, (L::SliderBottom + L::SliderHeight * c[k] / 255.0f) * H);
    }
    // The copy, swap and take buttons.
    glColor3ub(255, 255, 255);
    Outline(L::ButtonLeft * W, L::CopyBottom * H, L::ButtonRight * W, L::CopyTop * H);
    Triangle(0.67f * W, 0.125f * H, 0.655f * W, 0.145f * H, 0.655f * W, 0.105f * H);
    Outline(L::ButtonLeft * W, L::SwapBottom * H, L::ButtonRight * W, L::SwapTop * H);
    Triangle(0.63f * W, 0.2f * H, 0.645f * W, 0.22f * H, 0.645f * W, 0.18f * H);
    Triangle(0.67f * W, 0.2f * H, 0.655f * W, 0.22f * H, 0.655f * W, 0.18f * H);
    Outline(L::ButtonLeft * W, L::TakeBottom * H, L::ButtonRight * W, L::TakeTop * H);
    Triangle(0.63f * W, 0.275f * H, 0.645f * W, 0.295f * H, 0.645f * W, 0.255f * H);

    // The hue-saturation field: rows from the grey of the value to full
    // saturation at the row's hue.
    const float value = hsv.value;
    const uint8_t grey = static_cast<uint8_t>(value * 255);
    for (int i = 0; i < L::SliderHeight * H; ++i) {
        uint8_t lowRow[3] = {0, 0, 0}, highRow[3] = {0, 0, 0};
        HSVtoRGB(360.0f * i / (L::SliderHeight * H), 1, value, lowRow);
        HSVtoRGB(360.0f * (i + 1) / (L::SliderHeight * H), 1, value, highRow);
        glBegin(GL_QUADS);
        glColor3ub(grey, grey, grey);
        glVertex2f(L::HueSaturationLeft * W, L::SliderBottom * H + i);
        glColor3ubv(lowRow);
        glVertex2f(L::HueSaturationRight * W, L::SliderBottom * H + i);
        glColor3ubv(highRow);
        glVertex2f(L::HueSaturationRight * W, L::SliderBottom * H + i + 1);
        glColor3ub(grey, grey, grey);
        glVertex2f(L::HueSaturationLeft * W, L::SliderBottom * H + i + 1);
        glEnd();
    }
    glColor3ub(255, 255, 255);
    glBegin(GL_LINES);
    const float yHue = L::SliderBottom * H + hsv.hue * L::SliderHeight * H / 360;
    glVertex2f(0.625f * W, yHue);
    glVertex2f(0.875f * W, yHue);
    const float xSat = L::HueSaturationLeft * W + hsv.saturation * L::HueSaturationWidth * W;
    glVertex2f(xSat, 0.425f * H);
    glVertex2f(xSat, 0.975f * H);
    glEnd();

    // The value slider.
    uint8_t dark[3] = {0, 0, 0}, bright[3] = {255, 255, 255};
    HSVtoRGB(hsv.hue, hsv.saturation, 0, dark);
    HSVtoRGB(hsv.hue, hsv.saturation, 1, bright);
    glBegin(GL_QUADS);
    glColor3ubv(dark);
    glVertex2f(L::ValueLeft * W, L::SliderBottom * H);
    glVertex2f(L::ValueRight * W, L::SliderBottom * H);
    glColor3ubv(bright);
    glVertex2f(L::ValueRight * W, L::SliderTop * H);
    glVertex2f(L::ValueLeft * W, L::SliderTop * H);
    glEnd();
    glShadeModel(GL_FLAT);
    Outline(L::ValueLeft * W, L::SliderBottom * H, L::ValueRight * W, L::SliderTop * H);
    marks(L::ValueLeft * W, L::ValueRight * W, (L::SliderBottom + L::SliderHeight * value) * H);
}
