// ScaleBarTicks: where the ticks and metric labels of an on-screen scale bar
// go.  A bar of half-length L overlay units shows decades of metres from
// 100 km down to 1 cm; each decade ticks every step = scale x 10^power
// units, coarse decades first, until the ticks would crowd closer than 3
// units.  Pure arithmetic, so the drawer only mirrors and draws.
#ifndef KV_CORE_SCALEBARTICKS_H
#define KV_CORE_SCALEBARTICKS_H

#include <vector>

struct ScaleBarTick {
    int power;           // the decade: 10^power metres per step
    double position;     // distance from the bar's centre (drawn at +/-)
    double halfLength;   // half the tick's length across the bar
    const char* label;   // the decade's label at its first tick, or null
};

// The label of the decade 10^power metres ("100km" ... ".01 m"); null
// outside 5 ... -2.
const char* ScaleBarLabel(int power);

// The ticks of one half of a bar of half-length length, for scale overlay
// units per metre, coarse decades first.  A tick that a coarser decade drew
// (every tenth) is not repeated; a label needs a step of 30 units.
std::vector<ScaleBarTick> ScaleBarTicks(double scale, double length);

// Where a tick's label stands, in pixels from the tick's foot on the bar,
// for text of the given width: beside the bar and outside its tick, so it
// reads as the bar's.  On the horizontal bar just above it, right of a tick
// on the right half and left of one on the left; on the vertical bar right
// of it, its middle at the tick's height.
struct ScaleBarLabelPlace {
    double dx;
    double dy;
};
ScaleBarLabelPlace ScaleBarLabelOffset(bool vertical, bool positiveSide, double textWidth);

#endif
