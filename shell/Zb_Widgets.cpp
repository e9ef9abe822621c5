// The on-screen widgets: drawing, picking and the indicator's drags; see
// Zb_Widgets.h.
#include "shell/Zb_Widgets.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <utility>

#include "core/DrawBaseline.h"
#include "core/DrawContext.h"
#include "core/InputMediator.h"
#include "core/ScaleBarTicks.h"
#include "pose/PoseState.h"
#include "scene/Scene3D.h"
#include "shell/IndicatorWidget.h"
#include "shell/LightDirector.h"
#include "shell/ScaleDrag.h"
#include "shell/ToglWindow.h"
#include "shell/ViewCouplings.h"
#include "shell/ViewManager.h"

// Draws a window's overlay and turns presses on it into heading and pitch changes of the view. A
// press redraws the overlay in GL selection mode, the hit records choose the part, and ButtonEdge
// moves the state on; motion only stores the pointer, and the idle tick turns the stored distance
// into new angles. The indicator holds the view's heading with the sign reversed, so it is negated
// whenever it passes between them. Picking relies on the projection saved by an earlier ordinary
// Draw.
int Zb_Widgets::Compass = 1;
int Zb_Widgets::HScale = 1;
int Zb_Widgets::VScale = 1;
int Zb_Widgets::Lighting = 0;
int Zb_Widgets::Shallow = 0;

namespace {
constexpr uint16_t indicatorName = 733;
constexpr int selectionSize = 1000;
constexpr uint32_t pressEdge = EV_PRESS;      // 0x1000
constexpr uint32_t releaseEdge = EV_RELEASE;  // 0x2000
constexpr uint32_t buttonBits = EV_BUTTON1 | EV_BUTTON2 | EV_BUTTON3;
constexpr PoseMask rotationCouplingBits = 0x2A0000;
// Parts of the overlay, the third GL name of a hit.
enum : int16_t { HandlePart = 2, RingPart = 3, HorizontalBarPart = 5, VerticalBarPart = 6 };

// The shallow-angle compensation: views between 5 and 20 degrees of pitch
// see the indicator and compass as if at 20.
bool ShallowView(float pitch) { return Zb_Widgets::Shallow && pitch > 5.0f && pitch <= 20.0f; }
}  // namespace

// The normal size makes the second argument 11 * 37.6 = 413.6, equal to BarLength; the small one
// gives 384.648, while the scale bars keep their length. Reshape reads GL state, so a context must
// be current here.
Zb_Widgets::Zb_Widgets(Window w, ViewManager* vm, LightDirector* light, uint32_t spin, bool small)
    : Interactor(1), window(std::move(w)), viewManager(vm), viewPose(vm->GetViewState()), lightDirector(light),
      spinButton(spin) {
    const float size = small ? 34.968f : 37.6f;
    indicator = new IndicatorWidget(0.0f, 11.0f * size, 0.0f, 0.0f, 0.0f, -180.0f, 3.0f * size);
    indicator->SetPickNames(indicatorName, 0);
    Reshape(-1, -1);
    const float* angles = viewPose->GetAngles(PoseCurrentOrientation);
    indicator->SetHeading(-angles[1]);
}

Zb_Widgets::~Zb_Widgets() {
    // A drag and a spin each switched continuous change on, so each is switched off separately:
    // EndDrag does it for the drag, the next line for the spin.
    if (state == 0 || state == 2) EndDrag();
    if (spinning) viewPose->setContinuousChange(false);
    delete indicator;
    delete lightDirector;
}

void Zb_Widgets::AddMenuOptions(ToglWindow* window, Scene3D* scene) {
    // The cascade comes first because the options after it name widgets as their menu. The linked
    // switches are static, so flipping one in any window changes it for all of them.
    EvalTcl("addOption {Widget Options} cascade {} widgets");
    EvalTcl("addOption { Compass} checkbutton {redisplay} widgetCompass 1 0 widgets");
    EvalTcl("addOption { Horizontal Scale} checkbutton {redisplay} widgetHScale 1 0 widgets");
    EvalTcl("addOption { Vertical Scale} checkbutton {redisplay} widgetVScale 1 0 widgets");
    EvalTcl("addOption { Lighting Control} checkbutton {redisplay} widgetLighting 1 0 widgets");
    EvalTcl("addOption { Shallow Angle Compensation} checkbutton {redisplay} widgetShallow 1 0 widgets");
    window->LinkVar("widgetCompass", &Compass, TCL_LINK_INT);
    window->LinkVar("widgetHScale", &HScale, TCL_LINK_INT);
    window->LinkVar("widgetVScale", &VScale, TCL_LINK_INT);
    window->LinkVar("widgetLighting", &Lighting, TCL_LINK_INT);
    if (scene) window->LinkVar("widgetVisible", scene->Widgets().Linkable(), TCL_LINK_INT);
    window->LinkVar("widgetShallow", &Shallow, TCL_LINK_INT);
}

void Zb_Widgets::Reshape(int width, int height) {
    // A single -1 is enough to measure; with two real sizes nothing happens.
    if (width != -1 && height != -1) return;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    viewportHeight = viewport[3];
    // An 800 x 400 viewport gives 2. One without height gives -1, which Draw takes as not yet
    // measured and tries again.
    aspect = viewport[3] > 0 ? float(viewport[2]) / float(viewport[3]) : -1.0f;
}

void Zb_Widgets::HomeView() {
    viewPose->setPoseInfoFromTo(PoseHome | PoseAllComponents, PoseCurrent | PoseAllComponents);
    indicator->SetHeading(-viewPose->GetAngles(PoseCurrentOrientation)[1]);
}

void Zb_Widgets::RefreshViewState() { viewPose = viewManager->GetViewState(); }

// ---- events ----

int Zb_Widgets::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (code == IdleTick) {
        IdleStep();
        return 0;
    }
    if (code & EV_APPLICATION) {
        if (code == ResetInteraction) {
            // A reset acts as a release, which ends a drag under way. The -1 coordinates go
            // unused, since a release never leaves the state at 0.
            ButtonEdge(releaseEdge, -1, -1);
        } else if (code == EventCode::ViewChanged() && event &&
                   event->datum1 == reinterpret_cast<intptr_t>(viewManager)) {
            const float* angles = viewPose->GetAngles(PoseCurrentOrientation);
            // Only the angles named in the event's mask are copied to the indicator.
            if (event->datum2 & PoseHeading) indicator->SetHeading(-angles[1]);
            if (event->datum2 & PosePitch) indicator->SetPitch(angles[0]);
        }
        return 0;
    }
    if (!(code & EV_INPUT) || !event) return 0;
    if (code & buttonBits) {
        if (code & EV_BUTTON2) return 0;  // the zoom's button
        const int16_t before = state;
        ButtonEvent(code & buttonBits, code & (pressEdge | releaseEdge), event->x, event->y);
        // Tested on the state after the event. A press that misses while a spin runs (3 before and
        // after) passes on, and so does the release that ends a drag (now 1). The last release
        // after a spin was started goes from 1 to 3 and is kept.
        if (state == 4 || (state == 3 && before == 3) || state == 1 || (state == 0 && pickedPart < 0)) return 0;
        return 1;
    }
    if (code & EV_MOTION) {
        if (state == 4 || state == 3 || state == 1 || (state == 0 && pickedPart < 0)) return 0;
        // Only stored: several motions between two idle ticks become one drag step.
        curX = event->x;
        curY = event->y;
        return 1;
    }
    return 0;
}

void Zb_Widgets::IdleStep() {
    // Polled on each tick, because the script can change the linked variable without a call to
    // this class.
    FollowLightingSwitch();
    // A spin goes on with no button down. The release edge is passed so that an idle step cannot
    // start a spin, which takes a press edge in Drag.
    if ((lastButtonEdge == pressEdge && (state == 2 || pickedPart >= 0)) || spinning)
        DragStep(curX, curY, releaseEdge);
}

void Zb_Widgets::FollowLightingSwitch() {
    if (!lightDirector) return;
    const bool on = Lighting == 1;
    if (on == lightDirector->IsVisible()) return;
    lightDirector->SetVisible(on);
    window.redraw();
}

void Zb_Widgets::ButtonEvent(uint32_t buttons, uint32_t edge, int x, int y) {
    curX = x;
    curY = y;
    // Runs before ButtonEdge, while the state is still that of the drag; the press edge is what
    // lets Drag start the spin.
    if (edge == pressEdge && (buttons & spinButton)) DragStep(x, y, pressEdge);
    ButtonEdge(edge, x, y);
}

// The states are 4 at rest, 0 dragging, 2 dragging with a further press, 1 just released and 3
// spinning freely. Pressing the handle goes from 4 to 0, the spin button then to 2, the first
// release to 1 and the second to 3; without a spin that last step gives 4.
void Zb_Widgets::ButtonEdge(uint32_t edge, int x, int y) {
    const int16_t afterRelease = spinning ? 3 : 4;
    if (edge == pressEdge) {
        if (lastButtonEdge == releaseEdge) {
            // A miss leaves state 3 alone, so a spin survives presses elsewhere.
            if (Pick(x, y))
                state = 0;
            else if (state != 3)
                state = 4;
        } else if (state == 1) {
            state = afterRelease;
        } else if (state == 0) {
            state = 2;  // a second button during a drag
        }
        lastButtonEdge = pressEdge;
    } else if (edge == releaseEdge) {
        if (lastButtonEdge == pressEdge) {
            if (state == 0 || state == 2) {
                state = 1;
                EndDrag();
            } else if (state == 1) {
                state = afterRelease;
            }
        } else if (state == 1) {
            state = afterRelease;
        }
        lastButtonEdge = releaseEdge;
    }
    // The drag's starting point, with y counted from the bottom as in DragStep, so that the first
    // step covers only the movement since the press.
    if (state == 0) {
        lastX = x;
        lastY = viewportHeight - y;
    }
}

bool Zb_Widgets::Pick(int x, int y) {
    Scene3D* scene = window.scene;
    if (!scene || !scene->Widgets().Shown()) return ProcessHits(nullptr, 0, 0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Clamped: coordinates from a script may be anywhere.
    gluPickMatrix(ClampEventCoordinate(x), viewport[3] - ClampEventCoordinate(y), 1.0, 1.0, viewport);
    // Multiplied onto the pick matrix, so that the one-pixel region is cut out of the view as it
    // was last drawn.
    glMultMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    GLuint buffer[selectionSize];
    // GL wants the buffer before selection mode is entered, and ignores name calls outside that
    // mode, so glInitNames follows the switch.
    glSelectBuffer(selectionSize, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    picking = true;
    Draw();
    picking = false;
    GLint hits = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // An overflow (negative count) still leaves whole records to walk.
    if (hits < 0) hits = selectionSize;
    return ProcessHits(buffer, hits, selectionSize);
}

bool Zb_Widgets::ProcessHits(const uint32_t* records, int count, int size) {
    pickedId = pickedPart = -1;
    bool barHanded = false;
    int at = 0;
    for (int i = 0; i < count && records; ++i) {
        // A record is a name count, two depths and then the names. Both tests keep the walk inside
        // the buffer: after an overflow count is 1000, but with at least 3 entries a record no
        // more than 333 fit, so the size ends the loop.
        if (at + 3 > size) break;
        const uint32_t names = records[at];
        if (names > static_cast<uint32_t>(size - at - 3)) break;
        const uint32_t* name = records + at + 3;
        at += 3 + static_cast<int>(names);
        if (names < 3 || name[0] != indicatorName || pickedPart == 0) continue;
        pickedId = static_cast<int16_t>(name[1]);
        pickedPart = static_cast<int16_t>(name[2]);
        // A bar does not count as a hit here: its part is reset and the walk goes on, so an
        // indicator part under the same pixel is still found. With a bar alone the result is false
        // and the press passes on.
        if (pickedPart == HorizontalBarPart || pickedPart == VerticalBarPart) {
            // Where the bars cross both are hit: one drag, the first bar's.
            if (!barHanded) {
                window.mediator.Add(new ScaleDrag(false, pickedPart == VerticalBarPart), -1);
                barHanded = true;
            }
            pickedPart = 0;
        }
        // Selection records come in drawing order, not by depth, so the part drawn first wins.
        if (pickedPart >= 1) break;
        pickedId = pickedPart = -1;
    }
    if (pickedPart < 1) {
        pickedId = pickedPart = -1;
        return false;
    }
    // Switched on for the new drag, before a running spin is stopped and its own switch is taken
    // back.
    viewPose->setContinuousChange(true);
    if (spinning) {
        indicator->StopSpin();
        indicator->Unhighlight();
        spinning = 0;
        viewPose->setContinuousChange(false);
    }
    return true;
}

void Zb_Widgets::DragStep(int x, int y, uint32_t edge) {
    // Event rows count from the top; flipped, an upward move gives a positive dy.
    const int y2 = viewportHeight - y;
    Drag(x - lastX, y2 - lastY, edge);
    lastX = x;
    lastY = y2;
}

void Zb_Widgets::Drag(int dx, int dy, uint32_t edge) {
    // Read before Spin takes this step's dx, so the heading set below does not yet contain it.
    // With no part picked, as in a free spin, this is the only change.
    const float heading = indicator->AdvanceHeading();
    float pitch = indicator->GetPitch();
    if (pickedPart == HandlePart) {
        indicator->Spin(static_cast<float>(dx));
        indicator->Highlight();
    } else if (pickedPart == RingPart) {
        pitch = indicator->PitchBy(static_cast<float>(dy));
        indicator->Unhighlight();
    }
    SetViewAngles(pitch, heading);
    // Only the handle can start a spin; pressing the spin button during a ring drag starts none.
    if ((state == 0 || state == 2) && edge == pressEdge && pickedPart == HandlePart && !spinning) {
        spinning = 1;
        viewPose->setContinuousChange(true);
        indicator->Highlight();
    }
}

void Zb_Widgets::EndDrag() {
    // While spinning, the indicator keeps its turn and highlight, and only the drag's own
    // continuous change ends below.
    if (!spinning) {
        indicator->StopSpin();
        indicator->Unhighlight();
    }
    if (pickedPart >= 1) viewPose->setContinuousChange(false);
    pickedId = pickedPart = -1;
}

void Zb_Widgets::SetViewAngles(float pitch, float heading) {
    ViewCouplings couplings;
    // The couplings are suspended around the one change and restored after it. Pitch is held to
    // -30 to 90, so 95 becomes 90.
    couplings.Take(viewPose, rotationCouplingBits);
    couplings.Suspend(viewPose, rotationCouplingBits);
    pitch = std::max(-30.0f, std::min(90.0f, pitch));
    viewPose->SetPitchHeading(pitch, -heading, PoseCurrentOrientation);
    couplings.Restore();
}

// ---- drawing ----

void Zb_Widgets::Draw() {
    Scene3D* scene = window.scene;
    if (!scene || !scene->Widgets().Shown()) return;
    // Skipped while picking, when the current projection includes the pick matrix and would spoil
    // the saved one.
    if (!picking) glGetFloatv(GL_PROJECTION_MATRIX, projection);
    if (aspect < 0.0f) Reshape(-1, -1);
    const DrawBaseline* baseline = &window.baseline;

    const float* angles = viewPose->GetAngles(PoseCurrentOrientation);
    const float pitch = angles[0], heading = angles[1], roll = angles[2];
    // Each widget is a step of its own: it starts from the window's
    // baseline in the widgets' frame (identity turned by the roll), and
    // what it sets ends with it.
    auto enterFrame = [roll]() {
        glLoadIdentity();
        glRotatef(roll, 0, 0, 1);
    };
    {
        DrawStep step(baseline);
        enterFrame();
        // With the compensation on, a pitch of 12 is drawn as 20, while 5 and 21 stay as they are.
        glRotatef(ShallowView(pitch) ? 20.0f : pitch, 1, 0, 0);
        indicator->Draw(picking);
    }
    {
        DrawStep step(baseline);
        enterFrame();
        glDisable(GL_LIGHTING);
        glFlush();
        glColor4ub(200, 200, 200, 255);
        if (HScale) DrawScaleBar(false);
        // Near a pitch of 90 the vertical bar points along the line of sight and would be seen
        // end-on, so it is left out from 85 to 95.
        if (VScale && !(pitch >= 85.0f && pitch <= 95.0f)) {
            glPushMatrix();
            glRotatef(pitch, 1, 0, 0);
            DrawScaleBar(true);
            glPopMatrix();
        }

        glPushName(0);
        glBegin(GL_LINES);  // the guide lines
        glVertex3f(-BarLength, 0, 0);
        glVertex3f(BarLength, 0, 0);
        glEnd();
        // The first guide line lies on the x axis, which pitch does not move; only the second
        // needs the tilt.
        glRotatef(pitch, 1, 0, 0);
        glColor3ub(200, 200, 200);
        glBegin(GL_LINES);
        glVertex3f(0, BarLength, 0);
        glVertex3f(0, -BarLength, 0);
        glEnd();
    }
    if (Compass) {
        DrawStep step(baseline);
        enterFrame();
        glDisable(GL_LIGHTING);
        // At a pitch of 90 the turn is 0 and the compass faces the viewer; the compensated view
        // uses 20 - 90 = -70. The shift that follows is along the compass's own axis, as it comes
        // after the turn.
        glRotatef(ShallowView(pitch) ? -70.0f : pitch - 90.0f, 1, 0, 0);
        glTranslatef(0, 0, 376.0f);
        DrawCompass(heading);
    }

    if (!lightDirector) return;
    lightDirector->SetVisible(Lighting == 1);
    if (Lighting != 1) return;
    DrawStep step(baseline);
    // No roll here, unlike the other widgets' frame.
    glLoadIdentity();
    lightDirector->Draw(picking);
}

void Zb_Widgets::DrawCompass(float heading) {
    glRotatef(heading, 0, 0, 1);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int m = std::min(viewport[2], viewport[3]);
    // Shaft and two head strokes, the three strokes of the letter N, then a tick on either side.
    static const float segments[][4] = {{0, -113, 0, 113},   {-15, 80, 0, 113}, {15, 80, 0, 113},
                                        {-5, 130, -5, 147}, {-5, 147, 5, 130}, {5, 130, 5, 148},
                                        {113, 0, 97, 0},    {-113, 0, -97, 0}};
    // Grey lines first, then wider black ones: the depth test keeps the grey
    // where it was drawn and leaves a black rim around it.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) {
            glLineWidth(m > 600 ? 2.0f : 1.0f);
            glColor3ub(200, 200, 200);
        } else {
            glLineWidth(m > 600 ? 4.0f : 3.0f);
            glColor3ub(0, 0, 0);
        }
        glBegin(GL_LINES);
        for (const auto& s : segments) {
            glVertex3f(s[0], s[1], 38.0f);
            glVertex3f(s[2], s[3], 38.0f);
        }
        glEnd();
    }
}

void Zb_Widgets::DrawScaleBar(bool vertical) {
    double scale = viewPose->GetScale(PoseCurrentScale);
    if (vertical) {
        glPushMatrix();
        glRotatef(-90, 0, 0, 1);
        // Heights are drawn exaggerated, so the vertical bar's ticks are worked out from the scale
        // times that factor.
        scale *= ViewManager::GetHeightExaggeration();
        glPushName(VerticalBarPart);
    } else {
        glPushName(HorizontalBarPart);
    }
    // While picking, each tick is drawn five times, from 4 units left to 4 right, to make the thin
    // lines easier to hit.
    static const float wide[5] = {-4, -2, 0, 2, 4};
    static const float narrow[1] = {0};
    const float* offsets = picking ? wide : narrow;
    const int offsetCount = picking ? 5 : 1;
    for (const ScaleBarTick& tick : ScaleBarTicks(scale, BarLength)) {
        const double pos = tick.position, half = tick.halfLength;
        if (tick.label) {
            const double width = LabelTextWidth(tick.label) + 2.0;  // with the halo
            for (const bool positive : {true, false}) {
                const ScaleBarLabelPlace place = ScaleBarLabelOffset(vertical, positive, width);
                DrawLabelAt(static_cast<float>(positive ? pos : -pos), 0.0f, 0.0f, static_cast<float>(place.dx),
                            static_cast<float>(place.dy), tick.label, true);
            }
        }
        glBegin(GL_LINES);
        for (int i = 0; i < offsetCount; ++i) {
            // Ticks are given for one half of the bar and mirrored to the other.
            for (double x : {pos + offsets[i], -pos + offsets[i]}) {
                glVertex3d(x, -half, 0.0);
                glVertex3d(x, half, 0.0);
            }
        }
        glEnd();
    }
    // Taken off so that the next bar's part is not stacked above this one.
    glPopName();
    if (vertical) glPopMatrix();
}
