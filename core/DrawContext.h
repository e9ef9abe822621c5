// DrawContext: what an object may know of the window it is drawn, picked or
// refined in.  The window fills one before each pass; objects never see the
// window itself.  The host pointer also names the window, so objects that
// keep state per window (a terrain's level of detail) key it by the host.
#ifndef KV_CORE_DRAWCONTEXT_H
#define KV_CORE_DRAWCONTEXT_H

class DrawBaseline;
class LabelLayout;
class TclHost;

// The geometry of a window's view volume, in world units.
struct ViewGeometry {
    double pixelSize = 1.0;     // world size of one pixel at the centre of interest
    double ratioB = 2100.0;     // view length: 2100 / view scale
    // The far-plane rays of the volume: 0 bottom-left near, 1 bottom-left
    // far, 2 top-left near, 3 top-left far, 4 bottom-right near, 5
    // bottom-right far, 6 top-right near, 7 top-right far.
    double corners[8][3] = {};
    double determinantA = 0.0;  // orientation of corners 0, 1, 5 in x-y
    double determinantB = 0.0;  // orientation of corners 2, 6, 3 in x-y
    double eye[3] = {};         // the eye point
    double position[3] = {};    // the centre of interest
    double pitch = 0.0;         // degrees
    double heading = 0.0;       // degrees
    // Pixels across the volume, from the left corners to the right ones;
    // 0 when unknown (the pixel size at a depth is then not worked out).
    int widthPixels = 0;
};

class DrawContext {
public:
    // The window's Tcl host; null for a pass without a window (tests).
    TclHost* host = nullptr;
    // The eye drawn: 0 left, 1 right, 2 mono.
    int eye = 2;
    // The dominant eye: progressive passes advance only for it or for mono.
    int dominantEye = 0;
    // The scene's interactivity factor in [0.001, 1]; larger means coarser.
    float factor = 1.0f;
    // False until the window has a view; objects then draw without one.
    bool hasView = false;
    ViewGeometry view;
    int width = 0;   // pixels
    int height = 0;
    // Counts the window's passes (each eye of a frame, each progressive
    // step); 0 for a pass that no window numbered.  Objects that share one
    // drawing (the streams' common surface) draw it once per host and pass.
    unsigned long pass = 0;
    // Where this eye's labels of the frame stand, for labels that keep
    // apart (LabelLayout.h); null when they need not (a pick, a test).
    LabelLayout* labels = nullptr;

    // The state the window declares for every object and overlay; null
    // for a pass without a window (the state is then left as found).
    const DrawBaseline* baseline = nullptr;
    // The model-view matrices an object draws in, filled by the pass for
    // each object: the scene's (world coordinates, before the object's pose)
    // and the object's own (its pose applied).  Identity until filled.
    double sceneMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double objectMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // True when this pass should advance a progressive refinement.
    bool AdvancesProgress() const { return eye == dominantEye || eye == 2; }
    // Takes the current model-view matrix as the scene's (TakeSceneMatrix)
    // or the object's (TakeObjectMatrix).
    void TakeSceneMatrix();
    void TakeObjectMatrix();
    // Makes the model-view matrix current and loads the scene's matrix
    // (for what an object draws in world coordinates: a trail, a surface)
    // or the object's own.
    void EnterScene() const;
    void EnterObject() const;
};

// Draws text at a world point in the labels' Helvetica 10 (LabelFont.h), optionally with a
// dark halo; nothing when the point is clipped.
void DrawLabel(float x, float y, float z, const char* text, bool halo);
// The same, moved dx pixels right and dy up from the point on the screen; the
// text keeps the point's depth.
void DrawLabelAt(float x, float y, float z, float dx, float dy, const char* text, bool halo);
// The width in pixels of text as the labels draw it.
int LabelTextWidth(const char* text);
// The window position in pixels (y up) of a world point, through the current
// matrices; false when the point is clipped.
bool LabelAnchor(double x, double y, double z, double out[2]);

#endif
