// Zb_Widgets: the switches of the on-screen widgets, shared by all windows
// and linked to the script.  Of the widgets themselves only the light's
// handle is built; the others' switches are kept so scripts can set them.
#ifndef KV_SHELL_ZB_WIDGETS_H
#define KV_SHELL_ZB_WIDGETS_H

class Scene3D;
class ToglWindow;

class Zb_Widgets {
public:
    // Adds the "Widget Options" menu entries of the built widgets and links
    // widgetCompass, widgetHScale, widgetVScale, widgetLighting,
    // widgetVisible (the scene's flag itself) and widgetShallow.
    static void AddMenuOptions(ToglWindow* window, Scene3D* scene);

    static int Compass;   // widgetCompass, 1
    static int HScale;    // widgetHScale, 1
    static int VScale;    // widgetVScale, 1
    static int Lighting;  // widgetLighting, 0: the light's handle
    static int Shallow;   // widgetShallow, 0
};

#endif
