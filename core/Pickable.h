// Pickable: anything the user can click in a 3-D window.  It registers with
// the pick interactor for the buttons and kinds of click it wants, draws its
// shape for OpenGL selection and hears when it was the nearest hit.
#ifndef KV_CORE_PICKABLE_H
#define KV_CORE_PICKABLE_H

#include <cstdint>

struct InteractionEvent;
class DrawContext;

// One nibble per mouse button (button 1 in bits 0-3, 2 in 4-7, 3 in 8-11);
// in each nibble 1 = single click, 2 = press, 4 = double click.
using PickMask = int;

enum : PickMask {
    PickSingleClick = 0x1,
    PickPress = 0x2,
    PickDoubleClick = 0x4
};

// The kinds of click in the nibble of button (1, 2 or 3).
constexpr PickMask PickOnButton(int button, PickMask kinds) { return kinds << (4 * (button - 1)); }

// What most objects take (0x221): a single click of button 1 explains the
// object, a press of button 2 locks the view to it, and a press of button 3
// selects it for its menu.
constexpr PickMask ObjectPickMask =
    PickOnButton(1, PickSingleClick) | PickOnButton(2, PickPress) | PickOnButton(3, PickPress);

class Pickable {
public:
    // Registers with PickInteractor::Instance under mask.
    explicit Pickable(PickMask mask);
    // Unregisters.
    virtual ~Pickable();

    // kind: the pick-mask bit of the click (button nibble included); hits:
    // the count of further names of the pickable's selection record followed
    // by those names; hitIndex: records seen since this one became nearest.
    // Answers true when the pick was handled.
    virtual bool Picked(int kind, InteractionEvent* event, const uint32_t* hits,
                        int hitIndex) = 0;
    // Draws the pickable's shape for selection.
    virtual void DrawForPick(const DrawContext& context) = 0;
    // False: drawn in window coordinates, without the view transform.
    virtual bool UsesViewTransform() { return true; }

    Pickable(const Pickable&) = delete;
    Pickable& operator=(const Pickable&) = delete;
};

#endif
