// ClutEditor: the colour-table editor window, the widget ".cluted.gl" inside
// the toplevel ".cluted" that the script's cluteditor procedure builds.  It
// draws the edited table (an overview strip, a zoomed strip and the selected
// entry with RGB sliders, a hue-saturation field, a value slider and a second
// swatch), turns clicks and drags into edits that recolour the main window at
// once, answers the widget sub-commands through which the script manages
// the scene's textures, and draws a table into the script's own table canvas
// (the textures draw nothing of the editor).  What it edits lives in a
// ClutEditModel.
#ifndef KV_SHELL_CLUTEDITOR_H
#define KV_SHELL_CLUTEDITOR_H

#include <memory>
#include "shell/ToglWindow.h"
#include "textures/ClutEditModel.h"

class Scene3D;

class ClutEditor : public ToglWindow {
public:
    // Edits clut (or, when null, a table of its own read from default.clut)
    // and has the script build the editor's window; its widget's creation
    // binds it as the pending window.
    ClutEditor(Tcl_Interp* interp, Clut* clut);
    ~ClutEditor() override;

    void SetTextureManager(Scene3D* scene) { textureManager = scene; }
    void SetMainTogl(Togl* widget) { mainWidget = widget; }

    // Registers the editor's sub-commands, once per process.
    void Run(int argc, char** argv) override;
    void Reshape() override;
    void Display() override;
    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    int HandleCommand(int argc, Tcl_Obj* const* objv) override;
    const char* ClassName() const override { return "ClutEditor"; }
    // A window whose widget goes away takes the editor with it.
    void DestroyWidget() override;

    // Edits another table; the view and the HSV colour stay.
    void EditClut(Clut* clut);
    // Draws clut into the script's canvas .cluted.<widget>.clut, one
    // rectangle an entry from low (the bottom, y 500) to high (the top, y 0),
    // and writes the two ends into the labels .max and .min; low and high
    // both 0 take the table's range and a tenth beyond each end.  A table of
    // fewer than two entries, or an empty span, draws only the labels.
    // Changes only those widgets (nothing when they do not exist).
    static void DrawTableCanvas(const Clut& clut, float low, float high, const char* widget);

    // The editor while it exists, else null.
    static ClutEditor* Current;

private:
    // Carries out what a click or drag answered.
    void Act(ClutEditModel::Outcome outcome);
    // Rebuilds the table in the main window's context and redraws both.
    void Commit();
    void MakeMainCurrent();
    void Redisplay();
    void UpdateLabel(const char* widget, const char* format, double value);

    int EditedTablesCommand(const char* word, int argc, Tcl_Obj* const* objv, Tcl_Interp* interp);
    int TextureCommand(const char* word, int argc, Tcl_Obj* const* objv, Tcl_Interp* interp);
    int ElementCommand(const char* word, int argc, Tcl_Obj* const* objv, Tcl_Interp* interp);

    void DrawStrips();
    void DrawControls();

    std::unique_ptr<Clut> ownClut;
    ClutEditModel model;
    Togl* mainWidget = nullptr;
    Scene3D* textureManager = nullptr;
};

#endif
