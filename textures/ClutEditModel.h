// ClutEditModel: what the colour-table editor knows and does apart from its
// window: the table edited and its selected entry, the value range of the
// zoomed strip, the second colour swatch, the editor's colour in HSV, the
// drags of its controls, and the element edits.  Pointer positions come in
// pixels from the lower-left corner of a W x H editor; the window draws the
// layout and carries out what each call answers (a redraw of the editor, or
// a commit that rebuilds the table in the main window's context and redraws
// both windows).
#ifndef KV_TEXTURES_CLUTEDITMODEL_H
#define KV_TEXTURES_CLUTEDITMODEL_H

#include <cstdint>
#include "textures/Clut.h"

// A colour in HSV: hue in degrees (-1 when undefined), saturation and value
// 0 .. 1.
struct HsvColour {
    float hue = -1;
    float saturation = 0;
    float value = 0;
};

// The HSV form of a byte colour.
HsvColour RGBtoHSV(uint8_t r, uint8_t g, uint8_t b);
// Writes the bytes of an HSV colour into rgb; where the conversion defines
// no colour (saturation 0 with a hue, a sector beyond the sixth) rgb stays.
void HSVtoRGB(float hue, float saturation, float value, uint8_t rgb[3]);

class ClutEditModel {
public:
    enum Outcome { NOTHING = 0, REDISPLAY = 1, COMMIT = 2 };
    enum Control { OVERVIEW, RED, GREEN, BLUE, HUE_SATURATION, VALUE, CONTROL_COUNT };

    // Edits clut (not owned; may be null): the middle fifth of its range in
    // the zoomed strip, the entry at or above 0 selected, its colour in HSV.
    explicit ClutEditModel(Clut* clut);

    // Edits another table: the entry at or above 0 selected, its colour in
    // HSV, and a fifth of the table's range about it in the zoomed strip
    // (within the overview's margins).
    void EditClut(Clut* clut);

    // A button-1 press: releases every control.
    Outcome Press();
    // A button-1 release, the click: acts on the control under (x, y) and
    // grabs it when it can be dragged.
    Outcome Release(float x, float y, float width, float height);
    // Pointer motion: moves the grabbed control.
    Outcome Drag(float x, float y, float width, float height);

    // Element edits; each rebuilds the table in the current context.
    void AddElement(float value);
    void SetElement(float value);
    void DeleteElement();
    // Moves the table's minimum and maximum to the new ones (a table of one
    // value moves to the new minimum).
    void ModifyExtents(double newMaximum, double newMinimum);
    void CreateRange(float end, float start, float step);
    void Clear();

    // Whether a table whose values run from low to high can be shown: its
    // span, with the overview's margins about it, stays a finite float (a
    // span of inf would turn the strips' positions into NaN).
    static bool Showable(double low, double high);
    // The lowest and highest value the table would hold after one of the
    // element edits with its values v (as the editor's sub-command takes
    // them: "addclutelement" value, "setclutelement" value,
    // "modifyclutextents" newMaximum newMinimum, "createclutrange" end start
    // step); false for any other word or without a table.
    bool ExtentsAfter(const char* word, const double* v, double& low, double& high) const;

    // minValue, maxValue and range := the table's.
    void RefreshBounds();
    // Keeps the selection an entry of the table: when the selected entry is
    // no longer there, the entry at or above the selected value.
    void KeepSelectionValid();

    Clut* GetClut() const { return clut; }
    ClutEntry* Selected() const { return selected; }
    float SelectedValue() const { return selectedValue; }
    float ViewLow() const { return viewLow; }
    float ViewHigh() const { return viewHigh; }
    float MinValue() const { return minValue; }
    float MaxValue() const { return maxValue; }
    float Range() const { return range; }
    const HsvColour& Hsv() const { return hsv; }
    const uint8_t* NewColour() const { return newColour; }
    bool Dragging(Control c) const { return drags[c] != 0; }
    bool AnyDrag() const;
    // The value at height y of the overview strip (its margins included).
    float OverviewValue(float y, float height) const;

private:
    void Select(ClutEntry* entry);
    void HsvFromSelected();
    // The selected entry's colour := HSVtoRGB of the editor's colour.
    void SelectedFromHsv();
    // Whether entry is one of the table's.
    bool InTable(const ClutEntry* entry) const;

    Clut* clut = nullptr;
    float viewLow = 0, viewHigh = 0;
    float minValue = 0, maxValue = 0, range = 0;
    ClutEntry* selected = nullptr;
    float selectedValue = 0;
    int32_t dragAnchorY = 0, dragCurrentY = 0;
    int32_t drags[CONTROL_COUNT] = {0, 0, 0, 0, 0, 0};
    uint8_t newColour[3] = {0, 0, 0};
    HsvColour hsv;
};

#endif
