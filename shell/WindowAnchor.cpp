// The window anchor: drawing, picking and the drag; see WindowAnchor.h.
#include "shell/WindowAnchor.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>

#include "core/DrawContext.h"
#include "core/InputMediator.h"
#include "core/PickInteractor.h"
#include "pose/PoseState.h"
#include "shell/SubWindow.h"
#include "shell/ToglWindow.h"
#include "shell/Window3D.h"

namespace {
// Shows where one view stands inside a host view, and lets the user drag it there. DrawIn copies
// the anchored view's scale, eye point and position into members and draws from them; DrawForPick
// reuses those members, so it depends on an earlier DrawIn. Picked adds the anchor to the host's
// input chain and opens a continuous change, then HandleEvent follows press, motion and release
// until EndDrag closes it. A non-null dragHost means a drag is pending or running; dragging is set
// once the press has arrived.
int anchorPickParity = 0;
constexpr uint32_t parentCouplingBits = PoseForward | PoseReverse;  // 0x3000000
constexpr uint32_t viewSetBits = PoseForward | PoseSubWindowMark;   // 0x6000000

// Grid rows: top-left, top-middle, top-right, middle-left, centre,
// middle-right, bottom-left, bottom-middle, bottom-right.
enum { TopLeft, TopMiddle, TopRight, MiddleLeft, Centre, MiddleRight, BottomLeft, BottomMiddle, BottomRight };

void Average(const double* a, const double* b, double* out) {
    for (int i = 0; i < 3; ++i) out[i] = (a[i] + b[i]) / 2.0;
}

ViewAnchor* MakeAnchor(ViewManager* viewManager, ViewHost* window) { return new WindowAnchor(viewManager, window); }

// Gives null for a null host, for a host that is not a 3-D window and for a 3-D window that is not
// a sub-window.
SubWindow* AsSubWindow(ViewHost* host) {
    Window3D* w = host ? host->AsWindow3D() : nullptr;
    return dynamic_cast<SubWindow*>(w);
}
}  // namespace

WindowAnchor::WindowAnchor(ViewManager* vm, ViewHost* w)
    : Interactor(1), Pickable(PickPress | PickDoubleClick), window(w), viewManager(vm), viewState(vm->GetViewState()) {}

WindowAnchor::~WindowAnchor() {
    // An anchor can go in the middle of a drag. The continuous change opened in Picked is closed,
    // and picking is enabled again if the press had already disabled it.
    if (dragHost) {
        viewState->setContinuousChange(false);
        if (dragging) PickInteractor::Enable();
    }
}

void WindowAnchor::Install() { ViewManager::AnchorFactory = &MakeAnchor; }

// viewState is a kept pointer, so this must run after the view manager changes its state;
// otherwise drawing and dragging would go on using the old one.
void WindowAnchor::RebindState() { viewState = viewManager->GetViewState(); }

// One parity serves all anchors. A flip makes the stamps taken before it stale, and MarkForPick
// then stamps the anchors that are to be drawn for the next pick.
void WindowAnchor::FlipPickParity() { anchorPickParity ^= 1; }
int WindowAnchor::PickParity() { return anchorPickParity; }
void WindowAnchor::MarkForPick() { pickStamp = anchorPickParity; }

// A value of -2 or less changes nothing and so just reads the switch. Since the low byte decides,
// 256 turns it off.
bool WindowAnchor::SetSwitch(bool& field, long value) {
    // The low byte decides: -1 is 255, on; the answer is always 0 or 1.
    if (value > -2) field = (value & 0xFF) != 0;
    return field;
}

// A negative value leaves the field alone and reads it; no upper limit is applied.
float WindowAnchor::SetStrength(float& field, double value) {
    if (value >= 0.0) field = static_cast<float>(value);
    return field;
}

bool WindowAnchor::ProxyShow(long v) { return SetSwitch(proxyShown, v); }
bool WindowAnchor::ProxyPick(long v) { return SetSwitch(proxyPickable, v); }
bool WindowAnchor::TethersShow(long v) { return SetSwitch(tethersShown, v); }
bool WindowAnchor::FlagpoleShow(long v) { return SetSwitch(flagpoleShown, v); }
float WindowAnchor::ProxyStrength(double v) { return SetStrength(proxyStrength, v); }
float WindowAnchor::TethersStrength(double v) { return SetStrength(tethersStrength, v); }
float WindowAnchor::FlagpoleStrength(double v) { return SetStrength(flagpoleStrength, v); }

// Turns the ratio of anchored scale to host scale into a depth offset for the frustum grid. It
// grows ever more slowly: ratio 1 gives 0.1314 and ratio 100 about 0.60. The double logarithm is
// undefined for a ratio of 1 or less, and the linear branch keeps such values away from it.
double WindowAnchor::Lift(double ratio) {
    // The two forms meet at a ratio of 5 (about 0.257).
    if (ratio < 5.0) return 0.0314 * ratio + 0.1;
    return 0.33 * std::log(std::log(ratio)) + 0.1;
}

// ---- drawing ----

void WindowAnchor::DrawIn(ViewHost* host) {
    if (!enabled || !host) return;
    ViewManager* H = host->GetViewManager();
    if (!H) return;
    // The anchored view's queries may compute its geometry in this context.
    GLint readBuffer = GL_BACK;
    // Saved here and put back after the last query, since computing that geometry may select
    // another read buffer.
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    H->GetViewport(true);
    const float hostScale = H->GetViewState()->GetScale(PoseCurrentScale);
    scale = viewState->GetScale(PoseCurrentScale);
    const double* eye = viewManager->GetEyePoint();
    // Without an eye point the old coordinates stay in eyePoint, and this flag keeps the box and
    // the fins from using them.
    hasEyePoint = eye != nullptr;
    if (eye)
        for (int i = 0; i < 3; ++i) eyePoint[i] = eye[i];
    const double* position = viewManager->GetViewPosition();
    for (int i = 0; i < 3; ++i) viewPosition[i] = position[i];
    hasViewPosition = true;

    // The eye box, cross and fins are drawn here just when the anchored view has a larger scale
    // than the host; the marker does not depend on it.
    const bool zoomedIn = scale > hostScale;
    if (zoomedIn && !minimized) ComputeFrustumGrid(Lift(double(scale) / hostScale));
    double t1[3], t2[3];
    SubWindow* sub = AsSubWindow(window);
    // sub is tested first because ComputeTetherEnds uses it without a null check.
    const bool tethers = sub && ComputeTetherEnds(H, t1, t2);
    glReadBuffer(readBuffer);

    glDisable(GL_LIGHTING);
    if (zoomedIn && proxyShown && !minimized) DrawEyeBox();
    // The blended parts from here on write no depth, so they cannot hide one another. The opaque
    // eye box is drawn before this.
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (zoomedIn && !minimized) DrawPositionCross();
    if (tethers && sub->IsShown() && tethersShown) {
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 0) {
                glColor4f(0.5f, 0.5f, 0.5f, tethersStrength);
                glLineWidth(4.0f);
            } else {
                glColor4f(1, 1, 1, tethersStrength * 1.25f);
                glLineWidth(2.0f);
            }
            glBegin(GL_LINE_STRIP);
            glVertex3dv(t1);
            glVertex3dv(viewPosition);
            glVertex3dv(t2);
            glEnd();
        }
    }
    DrawMarker(H);
    glColor4f(1, 1, 1, proxyStrength);
    if (zoomedIn && proxyShown && !minimized) DrawProxyFins();
}

void WindowAnchor::ComputeFrustumGrid(double lift) {
    double q[3];
    if (!viewManager->Project(viewPosition, q)) return;
    // Pushes the grid behind the view position by lift, capped at 1.0, the farthest window depth:
    // 0.9 with a lift of 0.257 gives 1.0.
    const double d = std::min(1.0, q[2] + lift);
    const int* vp = viewManager->GetViewport(true);
    const double W = vp ? vp[2] : 0, Ht = vp ? vp[3] : 0;
    const struct {
        double x, y;
        int slot;
    } corners[4] = {{0, 0, TopLeft}, {W, 0, TopRight}, {W, Ht, BottomRight}, {0, Ht, BottomLeft}};
    // A failed unprojection keeps the previous point.
    for (const auto& c : corners) {
        double p[3] = {c.x, c.y, d};
        double out[3];
        if (viewManager->Unproject(p, out))
            for (int i = 0; i < 3; ++i) frustumGrid[c.slot][i] = out[i];
    }
    double(*g)[3] = frustumGrid;
    // These points are averages of the corners, so they must follow the loop. The centre is the
    // middle of one diagonal.
    Average(g[TopLeft], g[TopRight], g[TopMiddle]);
    Average(g[TopLeft], g[BottomLeft], g[MiddleLeft]);
    Average(g[TopLeft], g[BottomRight], g[Centre]);
    Average(g[TopRight], g[BottomRight], g[MiddleRight]);
    Average(g[BottomRight], g[BottomLeft], g[BottomMiddle]);
}

bool WindowAnchor::ComputeTetherEnds(ViewManager* H, double t1[3], double t2[3]) {
    SubWindow* sub = AsSubWindow(window);
    const double X = sub->ScreenX(false), Y = sub->ScreenY(false);
    const double Wp = sub->PlacedWidth(), Hp = sub->PlacedHeight();
    double q[3];
    if (!H->Project(viewPosition, q)) return false;
    const float dx = static_cast<float>(q[0] - X - Wp / 2), dy = static_cast<float>(q[1] - Y - Hp / 2);
    // k is dx scaled by the window's height over its width, so comparing dy with k and -k tells
    // which side of the sub-window faces the position; the tethers go to that side's two corners.
    // For a 200 by 100 window with dx 300 and dy 0, k is 150, neither test holds and the right
    // corners stay. With dx -300 both hold and the left corners are taken.
    const float k = Wp != 0.0 ? static_cast<float>(Hp * dx / Wp) : 0.0f;
    // Depth 0.01 puts the tether ends close to the host's near plane.
    double first[3] = {X + Wp, Y, 0.01}, second[3] = {X + Wp, Y + Hp, 0.01};
    if (dy > k) {
        first[0] = X;
        first[1] = Y + Hp;
    }
    if (dy < -k) {
        second[0] = X;
        second[1] = Y;
    }
    return H->Unproject(first, t1) && H->Unproject(second, t2);
}

void WindowAnchor::DrawPositionCross() {
    if (!hasViewPosition || scale == 0.0f) return;
    // Dividing by the anchored view's scale shortens the arms as that view zooms in: at scale 200
    // they reach 2 scene units each way. The zero test above protects the division.
    const double s = 400.0 / scale;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(viewPosition[0], viewPosition[1], viewPosition[2]);
    // Just the angle about the vertical axis is applied, so one bar stays upright whatever the
    // view's pitch.
    glRotatef(-viewState->GetAngles(PoseCurrentOrientation)[1], 0, 0, 1);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            glColor4f(0.5f, 0.5f, 0.5f, tethersStrength);
        else
            glColor4f(1, 1, 1, flagpoleStrength);
        glLineWidth(2.0f);
        glBegin(GL_LINES);
        glVertex3d(0, 0, s);
        glVertex3d(0, 0, -s);
        glVertex3d(s, 0, 0);
        glVertex3d(-s, 0, 0);
        glEnd();
    }
    glPopMatrix();
}

void WindowAnchor::DrawEyeBox() {
    if (!hasEyePoint || scale == 0.0f) return;
    const double h = 50.0 / viewState->GetScale(PoseCurrentScale);
    const float* angles = viewState->GetAngles(PoseCurrentOrientation);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(eyePoint[0], eyePoint[1], eyePoint[2]);
    // OpenGL applies the later rotation to the vertices first, so the box is tilted about x and
    // then turned about z. Swapping the two calls would tilt it about the wrong axis.
    glRotatef(-angles[1], 0, 0, 1);
    glRotatef(-angles[0], 1, 0, 0);
    static const double square[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Black outlines come first and filled faces second, which also leaves the polygon mode at
    // GL_FILL for the quads and triangles drawn later.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) {
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glColor4f(0, 0, 0, 1);
        } else {
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glColor4f(1, 1, 0.5f, 1);
        }
        glBegin(GL_QUADS);
        // Each turn draws three faces at one sign of h, so the two turns make the six faces of the
        // box.
        for (double c : {-h, h}) {
            for (const auto& s : square) glVertex3d(s[0] * h, s[1] * h, c);  // face z = c
            for (const auto& s : square) glVertex3d(s[0] * h, c, s[1] * h);  // face y = c
            for (const auto& s : square) glVertex3d(c, s[0] * h, s[1] * h);  // face x = c
        }
        glEnd();
    }
    glPopMatrix();
    glColor4f(1, 1, 0.5f, 1);
    glBegin(GL_LINES);  // the drop line to height 0
    glVertex3dv(eyePoint);
    glVertex3d(eyePoint[0], eyePoint[1], 0.0);
    glEnd();
}

void WindowAnchor::DrawProxyFins() {
    if (!hasEyePoint) return;
    const double(*g)[3] = frustumGrid;
    // Three triangles share the eye point as their tip. The upright plane is split at Centre so
    // that its upper half has full strength, while its lower half and the level plane get 0.625 of
    // it.
    glBegin(GL_TRIANGLES);
    glColor4f(1, 1, 1, proxyStrength);
    glVertex3dv(eyePoint);
    glVertex3dv(g[TopMiddle]);
    glVertex3dv(g[Centre]);
    glColor4f(1, 1, 1, 0.625f * proxyStrength);
    glVertex3dv(eyePoint);
    glVertex3dv(g[MiddleLeft]);
    glVertex3dv(g[MiddleRight]);
    glVertex3dv(eyePoint);
    glVertex3dv(g[BottomMiddle]);
    glVertex3dv(g[Centre]);
    glEnd();
}

void WindowAnchor::DrawMarker(ViewManager* H) {
    const int* V = H->GetViewport(true);
    double q[3];
    if (!V || !H->Project(viewManager->GetViewPosition(), q)) return;
    // The pick column: 7 pixels wide, from 3.5 below the point to 43.5 above.
    double a[3] = {q[0] - 3.5, q[1] + 3.5, q[2]}, b[3] = {q[0] + 3.5, q[1] - 43.5, q[2]};
    // The column is kept in scene coordinates together with the host it was computed for.
    // markerHost changes just when both corners could be unprojected.
    if (H->Unproject(a, markerA) && H->Unproject(b, markerB)) markerHost = H;

    glColor4f(1, 1, 1, flagpoleStrength);
    glLineWidth(2.0f);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Gives one unit per pixel, so the marker keeps its size at any zoom. The near and far planes
    // are -1 and 1, so z = 1 - 2q lands at window depth q: for q 0.25, z is 0.5 and the depth is
    // 0.25 again. Projected y counts down from the top and is turned over for OpenGL.
    gluOrtho2D(0, V[2], 0, V[3]);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Depth-tested at the depth of the view position.
    const double px = q[0], py = V[3] - q[1], pz = 1.0 - 2.0 * q[2];
    // Governs the pole and flag alone; the square at the foot is drawn either way.
    if (flagpoleShown) {
        glBegin(GL_LINES);  // the pole
        glVertex3d(px, py, pz);
        glVertex3d(px, py + 36.5, pz);
        glEnd();
        glBegin(GL_LINE_STRIP);  // the flag
        glVertex3d(px - 3.5, py + 43.5, pz);
        glVertex3d(px + 3.5, py + 43.5, pz);
        glVertex3d(px - 3.5, py + 36.5, pz);
        glVertex3d(px + 3.5, py + 36.5, pz);
        glEnd();
    }
    glBegin(GL_QUADS);
    glVertex3d(px + 3.5, py + 3.5, pz);
    glVertex3d(px + 3.5, py - 3.5, pz);
    glVertex3d(px - 3.5, py - 3.5, pz);
    glVertex3d(px - 3.5, py + 3.5, pz);
    glEnd();
    glFlush();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void WindowAnchor::DrawForPick(const DrawContext& context) {
    if (pickStamp == anchorPickParity && enabled && proxyPickable) {
        if (minimized) {
            ViewHost* host = dynamic_cast<ViewHost*>(context.host);
            // The column's corners suit the projection they were made from, so a minimized anchor
            // can be picked just in the view that last stored them.
            if (host && host->GetViewManager() == markerHost) {
                glBegin(GL_QUADS);
                glVertex3dv(markerA);
                glVertex3d(markerA[0], markerB[1], markerB[2]);
                glVertex3dv(markerB);
                glVertex3d(markerB[0], markerA[1], markerA[2]);
                glEnd();
            }
        } else {
            DrawPositionCross();
            if (proxyShown) DrawProxyFins();
        }
    }
    // Stamped even when nothing was drawn. With two parity values, a stamp left at 0 while the
    // parity went to 1 and back to 0 would match again by accident.
    pickStamp = anchorPickParity;
}

// ---- the drag ----

bool WindowAnchor::Picked(int kind, InteractionEvent* event, const uint32_t*, int) {
    // A minimized anchor cannot be dragged; a double click shows its sub-window again and is
    // consumed.
    if (minimized) {
        SubWindow* sub = AsSubWindow(window);
        if ((kind & PickDoubleClick) && sub) {
            sub->SetShown(true);
            return true;
        }
        return false;
    }
    ViewHost* source = event ? dynamic_cast<ViewHost*>(event->source) : nullptr;
    // The test of dragHost lets one drag start at a time, so the continuous change begun here is
    // matched by one end.
    if ((kind & PickPress) && source && source->GetViewManager() && !dragHost) {
        dragHost = source->GetViewManager();
        source->ViewMediator().Add(this, -1);
        viewState->setContinuousChange(true);
        dragging = false;
    }
    // The press goes on and reaches the window's mediator, where the anchor
    // now sits at the head of the chain.
    return false;
}

int WindowAnchor::EndDrag() {
    if (dragHost) viewState->setContinuousChange(false);
    // In the top hex digit each mask clears the bits that are then set: 9 drops 0x6000000 and C
    // drops 0x3000000. The second line reads the flags anew, and its C lets the 0x4000000 of the
    // first pass through.
    viewManager->ParentLockAdd((viewManager->ParentLockFlags() & 0x93F3F3F) | viewSetBits);
    viewManager->ParentLockAdd((viewManager->ParentLockFlags() & 0xC3F3F3F) | parentCouplingBits);
    PickInteractor::Enable();
    dragHost = nullptr;
    dragging = false;
    return -1;
}

int WindowAnchor::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (code & EV_APPLICATION) {
        // A reset ends the drag much as EndDrag does, but leaves out the viewSetBits step, and it
        // acts even when no drag is open. Other application events are ignored.
        if (code != ResetInteraction) return 0;
        if (dragHost) viewState->setContinuousChange(false);
        viewManager->ParentLockAdd((viewManager->ParentLockFlags() & 0xC3F3F3F) | parentCouplingBits);
        PickInteractor::Enable();
        dragHost = nullptr;
        dragging = false;
        return -1;
    }
    if (!event || !(code & EV_INPUT) || !dragHost) return 0;
    // The press that picked the anchor is expected as the first input event. Any other input
    // arriving before it ends the pending drag.
    if (!dragging) {
        if ((code & EV_BUTTON1) && (code & EV_PRESS)) {
            dragging = true;
            // Picking stays off during the drag; EndDrag, a reset or the destructor turns it on
            // again.
            PickInteractor::Disable();
            double w[3] = {0, 0, 0};
            dragHost->Project(viewPosition, w);
            // The coupling bits are off while the position is dragged and are put back when the
            // drag ends.
            viewManager->ParentLockRemove(parentCouplingBits);
            // Moves the pointer to the view position, one pixel lower, so the first motion
            // continues from there instead of making the view jump to where the anchor was
            // grabbed.
            if (ToglWindow* source = ToglWindow::Of(event))
                source->WarpPointer(ClampEventCoordinate(static_cast<long>(w[0])),
                                    ClampEventCoordinate(static_cast<long>(w[1]) + 1));
            return 1;
        }
        return EndDrag();
    }
    if ((code & EV_BUTTON1) && (code & EV_RELEASE)) return EndDrag();
    if (code & EV_MOTION) {
        Window3D* win = Window3D::FromToglWindow(ToglWindow::Of(event));
        if (!win) return 1;
        double p[3];
        if (!win->PointUnderPointer(event, p, nullptr)) {
            // Nothing under the pointer: follow it at the present depth.
            double s[3];
            if (!win->GetView()->Project(viewPosition, s)) return 1;
            s[0] = event->x;
            s[1] = event->y;
            if (!win->GetView()->Unproject(s, p)) return 1;
        }
        viewState->SetPosition(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
                               PoseCurrentPosition);
        // Keeps the member in step with the state, since the next motion may project it to find
        // the present depth.
        for (int i = 0; i < 3; ++i) viewPosition[i] = p[i];
        // The anchored window is drawn before the host, so that the host's picture comes from the
        // view as already moved.
        if (Window3D* anchored = window ? window->AsWindow3D() : nullptr) anchored->Display();
        win->Display();
        return 1;
    }
    // While dragging, an event with any of the bits 0x40 to 0x4000 set answers 1, and the rest
    // answer 0.
    return (code & 0x7FC0) ? 1 : 0;
}
