// PickHost: what the pick interactor needs of the window a click came from.
// The 3-D window implements it; picking never names the window class.
#ifndef KV_CORE_PICKHOST_H
#define KV_CORE_PICKHOST_H

class DrawContext;
class Pickable;

class PickHost {
public:
    virtual ~PickHost() = default;
    // Makes the window's OpenGL context current; false when that failed.
    virtual bool MakePickCurrent() = 0;
    // Lets the window prepare for a pick of the shifted kind (an anchor
    // marks itself, a lock pick names the objects).
    virtual void PreparePick(int kind) = 0;
    // Multiplies the window's view transform onto the pick matrix; false
    // when the window has no view yet.
    virtual bool BeginPickTransform() = 0;
    virtual void EndPickTransform() = 0;
    // The context that pickables draw their shapes for selection with.
    virtual const DrawContext& PickContext() = 0;
    // Locks the window's view to a picked object (the lock pick).
    virtual void LockViewTo(Pickable* picked) = 0;
};

#endif
