// Picking through the OpenGL selection buffer; see PickInteractor.h.
#include "core/PickInteractor.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "core/DrawBaseline.h"
#include "core/DrawContext.h"
#include "core/PickHost.h"
#include "core/TclHost.h"

namespace {
bool pickingEnabled = true;
constexpr uint32_t FarthestDepth = 0xFFFFFFFFu;
}  // namespace

PickInteractor::PickInteractor() : Interactor(1) {}

PickInteractor& PickInteractor::Instance() {
    // Never deleted: pickables unregister during static destruction.
    static PickInteractor* instance = new PickInteractor();
    return *instance;
}

int PickInteractor::ListIndex(int kind) {
    switch (kind) {
        case PickSingleClick: return 0;
        case PickPress: return 1;
        case PickDoubleClick: return 2;
        default: return -1;
    }
}

void PickInteractor::Add(Pickable* pickable, PickMask mask) {
    if (!pickable) return;
    for (int button = 0; button < 3; ++button) {
        int nibble = (mask >> (4 * button)) & 0xF;
        for (int kind : {PickSingleClick, PickPress, PickDoubleClick})
            if (nibble & kind) lists[ListIndex(kind)][button].push_back(pickable);
    }
}

void PickInteractor::Remove(Pickable* pickable) {
    for (auto& byKind : lists)
        for (auto& list : byKind) list.erase(std::remove(list.begin(), list.end(), pickable), list.end());
    // A pickable that goes away while its hit is being told must not be told.
    for (Pickable*& p : nameTable)
        if (p == pickable) p = nullptr;
}

void PickInteractor::Enable() { pickingEnabled = true; }
void PickInteractor::Disable() { pickingEnabled = false; }
bool PickInteractor::IsEnabled() { return pickingEnabled; }

const std::vector<Pickable*>& PickInteractor::List(int kind, int button) const {
    static const std::vector<Pickable*> none;
    int k = ListIndex(kind);
    if (k < 0 || button < 1 || button > 3) return none;
    return lists[k][button - 1];
}

int PickInteractor::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (!pickingEnabled || !event) return 0;

    int kind = 0;
    InteractionEvent* input = nullptr;
    if (code & EV_APPLICATION) {
        if (code == EventCode::ClickEvent())
            kind = PickSingleClick;
        else if (code == EventCode::DoubleClickEvent())
            kind = PickDoubleClick;
        else
            return 0;
        input = reinterpret_cast<InteractionEvent*>(event->datum1);
    } else if ((code & EV_PRESS) && !(code & EV_JOYSTICK)) {
        kind = PickPress;
        input = event;
    } else {
        return 0;
    }
    if (!input) return 0;

    int button = 1;
    if (input->code & EV_BUTTON2)
        button = 2;
    else if (input->code & EV_BUTTON3)
        button = 3;
    int shiftedKind = kind << (4 * (button - 1));

    PickHost* host = dynamic_cast<PickHost*>(input->source);
    if (!host) return 0;
    host->PreparePick(shiftedKind);

    bool handled = false;
    if (Pick(kind, button, input, host)) handled = ProcessHits(shiftedKind, input);
    return (handled && (input->code & EV_BUTTON1)) ? 1 : 0;
}

bool PickInteractor::Pick(int kind, int button, InteractionEvent* input, PickHost* host) {
    const std::vector<Pickable*>& list = List(kind, button);
    if (list.empty()) return false;

    host->MakePickCurrent();

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Clamped first: a coordinate near the int limits would overflow here.
    const double pickX = ClampEventCoordinate(input->x);
    const double pickY = double(viewport[3]) - ClampEventCoordinate(input->y);
    glSelectBuffer(SelectionBufferSize, selectionBuffer);
    glRenderMode(GL_SELECT);
    glInitNames();

    // Copy first: a pickable's drawing may register or remove pickables.
    nameTable.assign(list.begin(), list.end());
    const DrawContext& context = host->PickContext();
    for (size_t i = 0; i < nameTable.size(); ++i) {
        Pickable* p = nameTable[i];
        if (!p) continue;
        // As in the draw pass: each pickable starts from the window's
        // baseline, whatever was drawn or picked before it, and what it
        // changes ends with it.
        DrawStep step(context.baseline);
        bool viewTransform = p->UsesViewTransform();

        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluPickMatrix(pickX, pickY, 5.0, 5.0, viewport);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        bool drawn = true;
        if (viewTransform) {
            glPushMatrix();
            glLoadIdentity();
            drawn = host->BeginPickTransform();
        }
        if (drawn) {
            // The matrix it draws in is the one the pick set up: a pickable
            // of its own frame (an object) moves on from there itself.
            DrawContext own = context;
            own.TakeSceneMatrix();
            own.TakeObjectMatrix();
            glPushName(static_cast<GLuint>(i));
            p->DrawForPick(own);
            glPopName();
        }
        if (viewTransform) {
            if (drawn) host->EndPickTransform();
            glPopMatrix();
        }
        glFlush();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    return true;
}

bool PickInteractor::ProcessHits(int kind, InteractionEvent* input) {
    GLint hits = glRenderMode(GL_RENDER);
    // A negative count means the buffer overflowed: the records it holds are
    // still whole, so walk them up to the buffer's end.
    if (hits < 0) hits = SelectionBufferSize;
    bool handled = ProcessHitRecords(selectionBuffer, SelectionBufferSize, hits, nameTable, kind, input);
    nameTable.clear();
    return handled;
}

bool PickInteractor::ProcessHitRecords(const uint32_t* buffer, int bufferSize, int hitCount,
                                       const std::vector<Pickable*>& table, int kind,
                                       InteractionEvent* input) {
    if (!buffer || hitCount <= 0) return false;

    bool handled = false;
    uint32_t bestDepth = FarthestDepth;
    Pickable* best = nullptr;
    std::vector<uint32_t> bestNames;
    int count = 0;

    auto tell = [&](Pickable* p, const std::vector<uint32_t>& names) {
        // The pickable is looked up again: an earlier Picked may have removed it.
        if (p && std::find(table.begin(), table.end(), p) != table.end())
            if (p->Picked(kind, input, names.data(), count)) handled = true;
    };

    int at = 0;
    for (int record = 0; record < hitCount; ++record) {
        if (at + 3 > bufferSize) break;
        uint32_t nameCount = buffer[at];
        uint32_t zMin = buffer[at + 1];
        uint32_t zMax = buffer[at + 2];
        if (nameCount > static_cast<uint32_t>(bufferSize - at - 3)) break;
        const uint32_t* names = buffer + at + 3;
        at += 3 + static_cast<int>(nameCount);

        uint32_t depth = (zMin == 0 && zMax == 0) ? FarthestDepth : zMin;
        Pickable* named = nullptr;
        if (nameCount > 0 && names[0] < table.size()) named = table[names[0]];
        if (named && depth <= bestDepth) {
            if (depth == bestDepth && best) tell(best, bestNames);
            bestDepth = depth;
            best = named;
            bestNames.assign(1, nameCount - 1);
            bestNames.insert(bestNames.end(), names + 1, names + nameCount);
            count = 0;
        }
        count += 1;
    }
    if (best) tell(best, bestNames);
    return handled;
}
