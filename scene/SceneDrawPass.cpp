// The scene's passes over its objects; see SceneDrawPass.h.
#include "scene/SceneDrawPass.h"

#include <GL/gl.h>

#include <cstdint>

#include "core/DrawContext.h"
#include "core/DrawBaseline.h"
#include "scene/FrameGovernor.h"
#include "scene/Object.h"
#include "scene/SceneTextureList.h"

// Walks the visible objects for both kinds of drawing, handing each to a callback with a context
// set to its own frame. The walk uses the list's shared cursor, so a removal during a draw is
// noticed and ends the pass. Both passes first delete retired textures and finally set a mark that
// lasts until the next idle pass begins. The high-resolution slot is kept beside them, and giving
// it up can restart refinement.
void SceneDrawPass::Each(const DrawContext& context, const std::function<void(Object*, const DrawContext&)>& draw) {
    DrawContext own = context;
    Node*& cursor = objects.PassCursor();
    for (cursor = objects.Head(); cursor;) {
        Node* node = cursor;
        Object* o = node->object;
        if (o && !o->IsMarkedForDeletion() && o->IsVisible()) {
            // Each object starts from the window's baseline, and whatever it
            // changes ends with its drawing, its pose's matrix too.
            DrawStep step(context.baseline);
            o->EnterOwnFrame(own);
            if (o->GetWireframe()) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            draw(o, own);
        }
        // A draw that removed the node moved the cursor on, or ended the pass.
        cursor = (cursor == node) ? node->next : nullptr;
    }
}

void SceneDrawPass::Interactive(const DrawContext& context) {
    // Stands before the empty test, so that retired textures go even when no object is left.
    textures.DeleteRetired();
    if (!objects.Head()) {
        drewLowRes = 1;
        return;
    }
    const float factor = governor.ClampedFactor();
    Each(context, [&](Object* o, const DrawContext& own) { o->DrawInteractive(factor, own); });
    drewLowRes = 1;
}

bool SceneDrawPass::Progressive(int eye, const DrawContext& context) {
    textures.DeleteRetired();
    if (!objects.Head()) {
        progressiveRan = 1;
        return true;
    }
    bool done = true;
    Each(context, [&](Object* o, const DrawContext& own) {
        // Drawn before the results are combined: inside the && an unfinished first object would
        // keep all later ones from being drawn.
        bool finished = o->DrawProgressive(eye, own);
        done = done && finished;
    });
    progressiveRan = 1;
    return done;
}

void SceneDrawPass::Restart(Node* start) {
    for (Node* p = start ? start : objects.Head(); p; p = p->next)
        if (p->object) p->object->RestartDraw();
}

bool SceneDrawPass::AcquireHighRes(TclHost* window) {
    // The holder may ask again and still gets true; nothing is counted, so one release frees the
    // slot.
    if (!highResHolder || highResHolder == window) {
        highResHolder = window;
        // The script sees the holder as an integer, so both fields must change together.
        highResHolderValue = reinterpret_cast<intptr_t>(window);
        return true;
    }
    return false;
}

bool SceneDrawPass::ReleaseHighRes(TclHost* window) {
    if (!window || window != highResHolder) return false;
    highResHolder = nullptr;
    highResHolderValue = 0;
    // Without a restart mark nothing restarts; passing null on would restart every object.
    if (objects.RestartNode()) Restart(objects.RestartNode());
    return true;
}
