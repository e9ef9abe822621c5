// LabelLayout: where a frame's labels stand on the screen, so that a label
// that would cover another one already there is left out.  A window keeps
// one, empties it at each full redraw, and hands it to the objects in the
// draw context; the progressive steps after the redraw draw the same labels
// again, which find their own places taken by themselves and are drawn.
// Pure arithmetic in window pixels, so it can be checked without drawing.
#ifndef KV_CORE_LABELLAYOUT_H
#define KV_CORE_LABELLAYOUT_H

#include <string>
#include <vector>

struct LabelBox {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;  // pixels, x0 <= x1, y0 <= y1
};

class LabelLayout {
public:
    // Pixels kept free between two labels.
    static constexpr double Gap = 2.0;

    // Forgets every label (a new frame).
    void Clear() { placed.clear(); }
    // True when the text may stand in box: it covers no label placed so far
    // (with Gap around), or it is that same text in that same place again.
    // A label that may stand is placed.
    bool Claim(const LabelBox& box, const std::string& text);
    size_t Count() const { return placed.size(); }

    // The horizontal offset, in pixels from its anchor, of a label of the
    // given width that reads away from a centre (the middle of what it
    // labels, on the screen): to the right of an anchor right of the
    // centre, ending left of one left of it; gap pixels from the anchor.
    static double AwayFrom(double anchorX, double centreX, double width, double gap);

private:
    struct Placed {
        LabelBox box;
        std::string text;
    };
    std::vector<Placed> placed;
};

#endif
