// The colour-table editor's model: HSV conversion, clicks and drags of its
// controls, and the element edits.
#include "textures/ClutEditModel.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "textures/ClutEditLayout.h"

namespace L = ClutEditLayout;

namespace {

// Converts to a byte by truncation, so 127.5 gives 127. The negated test also sends NaN to 0, and
// both bounds are checked before the cast because casting a double outside the byte's range is
// undefined.
uint8_t Byte(double v) {
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : static_cast<uint8_t>(v);
}

}  // namespace

// The largest component is the value, and the spread between largest and smallest, relative to the
// largest, is the saturation. Black and the greys have no spread, so they leave early with hue -1
// before d could be a zero divisor.
HsvColour RGBtoHSV(uint8_t r, uint8_t g, uint8_t b) {
    const float R = r / 255.0f, G = g / 255.0f, B = b / 255.0f;
    const float max = std::max(R, std::max(G, B)), min = std::min(R, std::min(G, B));
    HsvColour c;
    c.value = max;
    c.saturation = max != 0 ? (max - min) / max : 0;
    if (c.saturation == 0) {
        c.hue = -1;
        return c;
    }
    const float d = max - min;
    // The largest component picks the base 0, 2 or 4 in units of 60 degrees, and the other two
    // shift it by at most one unit. For (255, 0, 128) this is (0 - 0.502) / 1, or -30.1 degrees,
    // which the wrap below turns into 329.9.
    float hue = R == max ? (G - B) / d : G == max ? 2 + (B - R) / d : 4 + (R - G) / d;
    hue *= 60;
    if (hue < 0) hue += 360;
    c.hue = hue;
    return c;
}

void HSVtoRGB(float hue, float saturation, float value, uint8_t rgb[3]) {
    if (saturation == 0) {
        // RGBtoHSV gives greys hue -1, so a grey converted there and back passes through here.
        if (hue < 0) rgb[0] = rgb[1] = rgb[2] = Byte(value * 255.0);
        return;
    }
    const double h = (hue == 360 ? 0 : hue) / 60.0;
    // A NaN or infinite hue has no sector, and its cast to int would be undefined.
    if (!std::isfinite(h)) return;
    // The whole part of h is the sector and f the position within it. Hue 90 with saturation and
    // value 1 gives h = 1.5, i = 1, f = 0.5, q = 127.5 and p = 0, hence (127, 255, 0).
    const int i = static_cast<int>(h);
    const double f = h - i;
    const double v = value * 255.0;
    const double p = (1 - saturation) * value * 255.0;
    const double q = (1 - saturation * f) * value * 255.0;
    const double t = (1 - saturation * (1 - f)) * value * 255.0;
    // Collected here first, so that a sector outside the switch returns with rgb untouched.
    double out[3];
    switch (i) {
    case 0: out[0] = v, out[1] = t, out[2] = p; break;
    case 1: out[0] = q, out[1] = v, out[2] = p; break;
    case 2: out[0] = p, out[1] = v, out[2] = t; break;
    case 3: out[0] = p, out[1] = q, out[2] = v; break;
    case 4: out[0] = t, out[1] = p, out[2] = v; break;
    case 5: out[0] = v, out[1] = p, out[2] = q; break;
    default: return;
    }
    for (int k = 0; k < 3; ++k) rgb[k] = Byte(out[k]);
}

// ---- the model -----------------------------------------------------------

ClutEditModel::ClutEditModel(Clut* table) : clut(table) {
    RefreshBounds();
    viewLow = minValue + 0.4f * range;
    viewHigh = maxValue - 0.4f * range;
    Select(clut ? clut->FindEntryAtOrAbove(0) : nullptr);
    HsvFromSelected();
}

// The old selection is replaced without being looked at, since it belongs to the previous table.
// Bounds come first because the zoomed strip is computed from them.
void ClutEditModel::EditClut(Clut* table) {
    clut = table;
    RefreshBounds();
    Select(clut ? clut->FindEntryAtOrAbove(0) : nullptr);
    HsvFromSelected();
    // A fifth of the table about the selected entry, within the overview's
    // margins: the zoomed strip shows this table's colours, and the
    // selection pointer points into it.
    const float half = 0.1f * range;
    // For a table from 0 to 1000, half is 100 and the centre is held within 0 to 1000. Selecting
    // the entry at 0 therefore shows -100 to 100, just reaching the overview's lower margin.
    const float centre = std::clamp(selectedValue, minValue - L::OverviewMargin * range + half,
                                    maxValue + L::OverviewMargin * range - half);
    viewLow = centre - half;
    viewHigh = centre + half;
}

// The bounds are copies, so every edit that can move the table's range has to call this
// afterwards. Without a table the previous bounds stay.
void ClutEditModel::RefreshBounds() {
    if (!clut) return;
    minValue = clut->GetMin();
    maxValue = clut->GetMax();
    range = clut->GetRange();
}

// Compares addresses and does not read through entry, which may already have been freed by an edit
// of the table.
bool ClutEditModel::InTable(const ClutEntry* entry) const {
    for (ClutEntry* e = clut ? clut->FirstEntry() : nullptr; e; e = e->next)
        if (e == entry) return true;
    return false;
}

void ClutEditModel::KeepSelectionValid() {
    if (selected && InTable(selected)) {
        Select(selected);
        return;
    }
    Select(clut ? clut->FindEntryAtOrAbove(selectedValue) : nullptr);
}

// A null entry leaves selectedValue as it was, so KeepSelectionValid can still search by the last
// selected value.
void ClutEditModel::Select(ClutEntry* entry) {
    selected = entry;
    if (selected) selectedValue = static_cast<float>(selected->value);
}

void ClutEditModel::HsvFromSelected() {
    if (selected) hsv = RGBtoHSV(selected->rgba[0], selected->rgba[1], selected->rgba[2]);
}

void ClutEditModel::SelectedFromHsv() {
    if (selected) HSVtoRGB(hsv.hue, hsv.saturation, hsv.value, selected->rgba);
}

bool ClutEditModel::AnyDrag() const {
    for (int32_t d : drags)
        if (d) return true;
    return false;
}

// With a range of 0 to 1000 and a height of 600, y = 0 gives -100, y = 300 gives 500 and y = 600
// gives 1100.
float ClutEditModel::OverviewValue(float y, float height) const {
    return y / height * L::OverviewSpan * range + minValue - L::OverviewMargin * range;
}

ClutEditModel::Outcome ClutEditModel::Press() {
    for (int32_t& d : drags) d = 0;
    return NOTHING;
}

ClutEditModel::Outcome ClutEditModel::Release(float x, float y, float W, float H) {
    if (!(W > 0) || !(H > 0)) return NOTHING;
    KeepSelectionValid();
    auto between = [](float q, float low, float high) { return low < q && q < high; };
    const bool sliderHeight = between(y, L::SliderBottom * H, L::SliderTop * H);
    if (between(x, 0, L::OverviewRight * W)) {
        // The click collapses the zoomed range to a single value; Drag then opens it between this
        // anchor and the pointer.
        viewLow = viewHigh = OverviewValue(y, H);
        dragAnchorY = dragCurrentY = static_cast<int32_t>(y);
        drags[OVERVIEW] = 1;
        return REDISPLAY;
    }
    if (between(x, L::ZoomedLeft * W, L::ZoomedRight * W)) {
        // The search follows the table's stepped rule, so a click on a band selects the entry that
        // colours it. With a view of 400 to 600, a click a quarter of the way up looks up 450.
        Select(clut ? clut->FindEntryAtOrAbove(y / H * (viewHigh - viewLow) + viewLow) : nullptr);
        HsvFromSelected();
        return REDISPLAY;
    }
    if (!selected) return NOTHING;
    int component = -1;
    for (int k = 0; k < 3 && component < 0; ++k)
        if (between(x, L::ChannelLeft[k] * W, L::ChannelRight[k] * W)) component = k;
    if (component >= 0 && sliderHeight) {
        // In an editor 400 pixels high the track runs from 180 to 380, so y = 280 gives 100 * 255
        // / 200 = 127.5, stored as 127.
        selected->rgba[component] = Byte((y - L::SliderBottom * H) * 255 / (L::SliderHeight * H));
        HsvFromSelected();
        // Relies on RED, GREEN and BLUE being consecutive in Control, in the order of the rgba
        // bytes.
        drags[RED + component] = 1;
        return COMMIT;
    }
    // This column overlaps the hue-saturation field in x, but the button rows end below the
    // sliders' bottom, so a click that misses the rows falls through to the field. Copying changes
    // only the swatch and needs a redraw; swap and take change the table and need a commit.
    if (between(x, L::ButtonLeft * W, L::ButtonRight * W)) {
        if (between(y, L::CopyBottom * H, L::CopyTop * H)) {
            for (int k = 0; k < 3; ++k) newColour[k] = selected->rgba[k];
            return REDISPLAY;
        }
        if (between(y, L::SwapBottom * H, L::SwapTop * H)) {
            for (int k = 0; k < 3; ++k) std::swap(newColour[k], selected->rgba[k]);
            HsvFromSelected();
            return COMMIT;
        }
        if (between(y, L::TakeBottom * H, L::TakeTop * H)) {
            for (int k = 0; k < 3; ++k) selected->rgba[k] = newColour[k];
            HsvFromSelected();
            return COMMIT;
        }
    }
    if (between(x, L::HueSaturationLeft * W, L::HueSaturationRight * W) && sliderHeight) {
        hsv.hue = (y - L::SliderBottom * H) * 360 / (L::SliderHeight * H);
        hsv.saturation = (x - L::HueSaturationLeft * W) / (L::HueSaturationWidth * W);
        if (hsv.saturation == 0) hsv.hue = -1;
        SelectedFromHsv();
        drags[HUE_SATURATION] = 1;
        return COMMIT;
    }
    if (between(x, L::ValueLeft * W, L::ValueRight * W) && sliderHeight) {
        hsv.value = (y - L::SliderBottom * H) / (L::SliderHeight * H);
        SelectedFromHsv();
        drags[VALUE] = 1;
        return COMMIT;
    }
    return NOTHING;
}

ClutEditModel::Outcome ClutEditModel::Drag(float x, float y, float W, float H) {
    if (!AnyDrag() || !(W > 0) || !(H > 0)) return NOTHING;
    KeepSelectionValid();
    if (drags[OVERVIEW]) {
        dragCurrentY = static_cast<int32_t>(y);
        // Ordering the two positions keeps viewLow at or below viewHigh whether the drag goes up
        // or down.
        viewLow = OverviewValue(static_cast<float>(std::min(dragCurrentY, dragAnchorY)), H);
        viewHigh = OverviewValue(static_cast<float>(std::max(dragCurrentY, dragAnchorY)), H);
        return REDISPLAY;
    }
    if (!selected) return NOTHING;
    if (drags[RED] || drags[GREEN] || drags[BLUE]) {
        // A drag may leave the track, unlike the click that began it; Byte clamps the result.
        const double n = (y - L::SliderBottom * H) * 255 / (L::SliderHeight * H);
        for (int k = 0; k < 3; ++k)
            if (drags[RED + k]) selected->rgba[k] = Byte(n);
        HsvFromSelected();
        return COMMIT;
    }
    if (drags[HUE_SATURATION]) {
        hsv.hue = (y - L::SliderBottom * H) * 360 / (L::SliderHeight * H);
        if (!(hsv.hue >= 0 && hsv.hue < 360)) hsv.hue = 0;
        hsv.saturation = (x - L::HueSaturationLeft * W) / (L::HueSaturationWidth * W);
        if (hsv.saturation <= 0) {
            hsv.saturation = 0;
            // HSVtoRGB writes a grey only when the hue is negative; with a hue left in place the
            // entry would keep its old colour.
            hsv.hue = -1;
        } else if (hsv.saturation > 1) {
            hsv.saturation = 1;
        }
    }
    if (drags[VALUE]) hsv.value = std::min(1.0f, std::max(0.0f, (y - L::SliderBottom * H) / (L::SliderHeight * H)));
    // The entry is written from hsv and hsv is not read back from it. Dragging the value to 0
    // makes the entry black, yet hue and saturation survive and the colour returns when the value
    // rises.
    SelectedFromHsv();
    return COMMIT;
}

// ---- element edits -------------------------------------------------------

bool ClutEditModel::Showable(double low, double high) {
    // Both ends can be finite while the span is not: -3e38 and 3e38 fit a float, but their
    // difference of 6e38 overflows to infinity.
    const float span = static_cast<float>(high) - static_cast<float>(low);
    return std::isfinite(span) && std::isfinite(L::OverviewSpan * span) &&
           std::isfinite(static_cast<float>(low) - L::OverviewMargin * span) &&
           std::isfinite(static_cast<float>(high) + L::OverviewMargin * span);
}

// Reads one value of v for adding or setting and two for the other words; the step is not used. An
// unknown word answers false after low and high were already overwritten with the table's bounds.
bool ClutEditModel::ExtentsAfter(const char* word, const double* v, double& low, double& high) const {
    if (!clut || !clut->FirstEntry()) return false;
    const std::string w = word ? word : "";
    // A value set or added joins the table's; the old one's place may go,
    // which can only narrow the span.
    low = clut->GetMin();
    high = clut->GetMax();
    if (w == "addclutelement" || w == "setclutelement") {
        low = std::min(low, v[0]);
        high = std::max(high, v[0]);
    } else if (w == "modifyclutextents") {
        // These replace the table's bounds instead of widening them, because every value is moved;
        // either order of the two is accepted.
        low = std::min(v[0], v[1]);
        high = std::max(v[0], v[1]);
    } else if (w == "createclutrange") {
        low = std::min({low, v[0], v[1]});
        high = std::max({high, v[0], v[1]});
    } else {
        return false;
    }
    return true;
}

void ClutEditModel::AddElement(float value) {
    if (!clut || !std::isfinite(value)) return;
    ClutEntry* entry = new (std::nothrow) ClutEntry(value, 0, 0, 0, 0);
    if (entry) clut->Insert(entry);
    KeepSelectionValid();  // an entry of the selected value replaces it
    RefreshBounds();
    clut->Build();
}

void ClutEditModel::SetElement(float value) {
    KeepSelectionValid();
    if (!clut || !selected || !std::isfinite(value)) return;
    selected->value = value;
    selectedValue = value;
    clut->Reinsert(selected);
    // Reinsert does nothing for a table of one entry, so the range is updated here in every case,
    // before the bounds are copied and the texture is built.
    clut->UpdateRange();
    RefreshBounds();
    clut->Build();
}

void ClutEditModel::DeleteElement() {
    KeepSelectionValid();
    if (!clut) return;
    // Remove answers the first entry, so the selection moves to the lowest one. With nothing
    // selected no entry is deleted and the lowest is selected instead.
    Select(selected ? clut->Remove(selected) : clut->FirstEntry());
    HsvFromSelected();
    RefreshBounds();
    clut->Build();
}

void ClutEditModel::ModifyExtents(double newMaximum, double newMinimum) {
    if (!clut) return;
    // The argument order is reversed between the two methods. MoveExtents updates the range and
    // builds, so only the model's own copies are refreshed afterwards.
    clut->MoveExtents(newMinimum, newMaximum);
    KeepSelectionValid();
    if (selected) selectedValue = static_cast<float>(selected->value);
    RefreshBounds();
}

void ClutEditModel::CreateRange(float end, float start, float step) {
    if (!clut) return;
    clut->AddRamp(end, start, step);
    KeepSelectionValid();
    RefreshBounds();
}

void ClutEditModel::Clear() {
    if (!clut) return;
    clut->ResetToSingle();
    // The lookup falls back to the last entry when all lie below the selected value, so the single
    // entry at 0 is found even after a selection at 500.
    KeepSelectionValid();
    RefreshBounds();
}
