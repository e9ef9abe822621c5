// WidgetsFlag: whether the on-screen widgets (the indicator, the lamp, the
// scale bar) show, one flag for every window.  It is the user's to set from
// scripts, linked as widgetVisible: the widgets show while it is positive
// (the program writes 1, scripts write 0 or -1 to hide them), and the 'w'
// key flips between 1 and -1 from whatever it holds.
#ifndef KV_SCENE_WIDGETSFLAG_H
#define KV_SCENE_WIDGETSFLAG_H

class WidgetsFlag {
public:
    // True while the widgets show.
    bool Shown() const { return value > 0; }
    // Flips the flag between 1 and -1 (-1 from any value that shows).
    void Toggle() { value = value > 0 ? -1 : 1; }
    // The flag's address, for linking it as a Tcl variable.
    int* Linkable() { return &value; }

private:
    int value = 1;
};

#endif
