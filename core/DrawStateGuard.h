// DrawStateGuard: the OpenGL state one object's drawing may change, saved
// when the guard is made and put back when it goes.  The draw pass wraps
// every object in one, so an object starts from the state the window set up
// whatever the objects before it did (line width, point size, enables,
// colour material, polygon mode, blending, depth, the current colour, the
// texture binding, the matrix mode and the three matrices, the client
// arrays).  Objects need not undo what they set.
#ifndef KV_CORE_DRAWSTATEGUARD_H
#define KV_CORE_DRAWSTATEGUARD_H

class DrawStateGuard {
public:
    DrawStateGuard();
    ~DrawStateGuard();
    DrawStateGuard(const DrawStateGuard&) = delete;
    DrawStateGuard& operator=(const DrawStateGuard&) = delete;

private:
    // Model-view, projection and texture: each one's stack depth and top.
    int depths[3] = {0, 0, 0};
    double matrices[3][16] = {};
    int attribDepth = 0;
    int clientAttribDepth = 0;
};

#endif
