// Labels kept apart on the screen; see LabelLayout.h.
#include "core/LabelLayout.h"

#include <cmath>

namespace {
bool Overlap(const LabelBox& a, const LabelBox& b, double gap) {
    // Boxes must meet in both directions. With gap 2, one ending at x 10 and one starting at 12 do
    // not overlap, as 12 < 12 fails.
    return a.x0 < b.x1 + gap && b.x0 < a.x1 + gap && a.y0 < b.y1 + gap && b.y0 < a.y1 + gap;
}

bool SamePlace(const LabelBox& a, const LabelBox& b) {
    return std::fabs(a.x0 - b.x0) < 0.5 && std::fabs(a.y0 - b.y0) < 0.5 && std::fabs(a.x1 - b.x1) < 0.5 &&
           std::fabs(a.y1 - b.y1) < 0.5;
}
}  // namespace

bool LabelLayout::Claim(const LabelBox& box, const std::string& text) {
    // A box that is not a finite number stands nowhere.
    if (!std::isfinite(box.x0) || !std::isfinite(box.y0) || !std::isfinite(box.x1) || !std::isfinite(box.y1))
        return false;
    for (const Placed& p : placed) {
        // Tested before Overlap, since a label drawn again overlaps its own box; it is not placed
        // twice.
        if (p.text == text && SamePlace(p.box, box)) return true;
        if (Overlap(p.box, box, Gap)) return false;
    }
    placed.push_back({box, text});
    return true;
}

double LabelLayout::AwayFrom(double anchorX, double centreX, double width, double gap) {
    // Anchor 100, centre 200, width 30 and gap 4 give -34, so the label spans 66 to 96.
    return anchorX < centreX ? -width - gap : gap;
}
