// The widget switches and their menu entries.
#include "shell/Zb_Widgets.h"

#include "scene/Scene3D.h"
#include "shell/ToglWindow.h"

int Zb_Widgets::Compass = 1;
int Zb_Widgets::HScale = 1;
int Zb_Widgets::VScale = 1;
int Zb_Widgets::Lighting = 0;
int Zb_Widgets::Shallow = 0;

void Zb_Widgets::AddMenuOptions(ToglWindow* window, Scene3D* scene) {
    // Only the widgets that exist get a menu entry: a switch that changes
    // nothing on the screen would mislead.
    EvalTcl("addOption {Widget Options} cascade {} widgets");
    EvalTcl("addOption { Lighting Control} checkbutton {redisplay} widgetLighting 1 0 widgets");
    window->LinkVar("widgetCompass", &Compass, TCL_LINK_INT);
    window->LinkVar("widgetHScale", &HScale, TCL_LINK_INT);
    window->LinkVar("widgetVScale", &VScale, TCL_LINK_INT);
    window->LinkVar("widgetLighting", &Lighting, TCL_LINK_INT);
    if (scene) window->LinkVar("widgetVisible", scene->WidgetsVisibleFlag(), TCL_LINK_INT);
    window->LinkVar("widgetShallow", &Shallow, TCL_LINK_INT);
}
