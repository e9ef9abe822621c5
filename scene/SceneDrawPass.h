// SceneDrawPass: the scene's passes over its objects in a window: the
// interactive pass at the governor's factor and the progressive step, each
// object in a step of its own from the window's baseline; the restart of
// progressive drawing; the high-resolution slot that one window holds at a
// time; and the two marks of the idle pass the frame tick reads (an
// interactive pass drew, a progressive step ran).
#ifndef KV_SCENE_SCENEDRAWPASS_H
#define KV_SCENE_SCENEDRAWPASS_H

#include <functional>
#include <tcl.h>

#include "scene/SceneObjectList.h"

class DrawContext;
class FrameGovernor;
class Object;
class SceneTextureList;
class TclHost;

class SceneDrawPass {
public:
    using Node = SceneObjectList::Node;

    SceneDrawPass(SceneObjectList& objects, SceneTextureList& textures, FrameGovernor& governor)
        : objects(objects), textures(textures), governor(governor) {}
    SceneDrawPass(const SceneDrawPass&) = delete;
    SceneDrawPass& operator=(const SceneDrawPass&) = delete;

    // The interactive pass with the governor's factor, in context; marks
    // that it drew.
    void Interactive(const DrawContext& context);
    // One progressive step in context; true when every object is refined.
    // Marks that a step ran.
    bool Progressive(int eye, const DrawContext& context);
    // Object::RestartDraw from start (the first object when null).
    void Restart(Node* start = nullptr);
    // The high-resolution slot, held by one window (named by its host):
    // true when window holds it now, or gave it back.  Giving it back
    // restarts the objects added since the restart mark.
    bool AcquireHighRes(TclHost* window);
    bool ReleaseHighRes(TclHost* window);

    // The idle pass begins: neither mark is set.
    void BeginIdlePass() { drewLowRes = progressiveRan = 0; }
    bool DrewLowRes() const { return drewLowRes != 0; }
    bool ProgressiveRan() const { return progressiveRan != 0; }
    // What the script's variables are linked to: highResMutexHolder and
    // drewLowRes.
    Tcl_WideInt* HolderValue() { return &highResHolderValue; }
    int* DrewLowResMark() { return &drewLowRes; }

private:
    // Every visible object not marked for deletion, each in a step of its
    // own from the context's baseline, in its own transform, and handed the
    // context with the matrices it draws in.
    void Each(const DrawContext& context, const std::function<void(Object*, const DrawContext&)>& draw);

    SceneObjectList& objects;
    SceneTextureList& textures;
    FrameGovernor& governor;
    int drewLowRes = 0;
    int progressiveRan = 0;
    TclHost* highResHolder = nullptr;
    Tcl_WideInt highResHolderValue = 0;  // linked as highResMutexHolder
};

#endif
