// The program's widget sub-commands: input forwarded by the script as
// events, the idle pass, the background colour and the recorder words.
#include <GL/gl.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/InputMediator.h"
#include "core/InteractionEvent.h"
#include "pose/RelationshipManager.h"
#include "shell/ToglAdapter.h"
#include "core/TclWords.h"
#include "shell/ToglWindow.h"
#include "shell/WidgetRecorderHooks.h"
#include "shell/WidgetWords.h"

float ToglWindow::BackgroundColour[3] = {0.0f, 0.0f, 0.0f};

namespace {

// Reads a decimal integer from the start of word index into value; a word
// without leading digits, or a missing word, reads 0.  Returns false, with
// the word named in the interpreter, when the number does not fit an int.
bool ReadInt(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int index, long& value) {
    value = 0;
    if (index >= objc) return true;
    const char* text = Tcl_GetString(objv[index]);
    errno = 0;
    value = std::strtol(text, nullptr, 10);
    if (errno != ERANGE && value >= INT_MIN && value <= INT_MAX) return true;
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("number out of range: %s", text));
    return false;
}

// Reads words first..first+count-1 as ints; on a word that does not fit,
// leaves the out-of-range message and the sub-command's usage line.
bool ReadInts(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int first, int count, long* values,
              const char* usage) {
    for (int i = 0; i < count; ++i) {
        if (ReadInt(interp, objc, objv, first + i, values[i])) continue;
        Tcl_AppendResult(interp, "\nusage: ", Tcl_GetString(objv[0]), " ", usage, nullptr);
        return false;
    }
    return true;
}

// Hands an input event to WindowEventMediator directly (not posted), its
// coordinates clamped so that no interactor's arithmetic on them overflows.
void Dispatch(ToglWindow* window, uint32_t code, long x, long y, intptr_t d1, intptr_t d2) {
    InteractionEvent event(code);
    event.source = window;
    event.x = ClampEventCoordinate(x);
    event.y = ClampEventCoordinate(y);
    event.datum1 = d1;
    event.datum2 = d2;
    WindowEventMediator().HandleEvent(code, &event);
}

const char* const KeyboardUsage = "keyboard <x> <y> <state> <text> <release> <keysym>";
const char* const MouseUsage = "mouse <x> <y> <state> <button> <release>";
const char* const MotionUsage = "motion <x> <y> <state> <crossing>";

}  // namespace

int ToglWindow::HandleCommand(int objc, Tcl_Obj* const* objv) {
    Tcl_Interp* interp = ToglAdapter::Interp(togl) ? ToglAdapter::Interp(togl) : Interp;
    const char* word = TclWord(objc, objv, 1);
    if (const WidgetWordRow* row = FindWidgetWord(word)) {
        switch (row->id) {
            case WidgetWord::IdleCallBack: {
                InteractionEvent tick(IdleTick);
                tick.source = this;
                WindowEventMediator().PostEvent(IdlePassBegin);
                RelationshipManager::Instance().FlushChanges();
                WindowEventMediator().HandleEvent(IdleTick, &tick);
                WindowEventMediator().PostEvent(FrameTick, reinterpret_cast<intptr_t>(interp), 0);
                return TCL_OK;
            }
            case WidgetWord::Keyboard: {
                // x y state release keysym; the text word is read for its first character.
                long n[7];
                if (!ReadInts(interp, objc, objv, 2, 3, n, KeyboardUsage) ||
                    !ReadInts(interp, objc, objv, 6, 2, n + 4, KeyboardUsage))
                    return TCL_ERROR;
                uint32_t code = n[4] == 1 ? (EV_KEYRELEASE | EV_INPUT) : (EV_KEYPRESS | EV_INPUT);
                MakeCurrent(togl);
                long keysym = n[5];
                // Tk gives no text with a release: a Latin-1 key is then known
                // by its keysym, which is its character.
                const char* text = TclWord(objc, objv, 5);
                intptr_t key = keysym > 256             ? keysym
                               : text[0]                ? static_cast<signed char>(text[0])
                               : keysym > 0 && keysym < 256 ? keysym
                                                        : 0;
                Dispatch(this, code, n[0], n[1], key, n[2]);
                return TCL_OK;
            }
            case WidgetWord::Motion: {
                long n[4];  // x y state crossing
                if (!ReadInts(interp, objc, objv, 2, 4, n, MotionUsage)) return TCL_ERROR;
                MakeCurrent(togl);
                uint32_t code = EV_MOTION | EV_INPUT;
                if (n[3] == -1) code |= EV_LEAVE;
                if (n[3] == 1) code |= EV_ENTER;
                Dispatch(this, code, n[0], n[1], 0, n[2]);
                return TCL_OK;
            }
            case WidgetWord::Mouse: {
                long n[5];  // x y state button release
                if (!ReadInts(interp, objc, objv, 2, 5, n, MouseUsage)) return TCL_ERROR;
                MakeCurrent(togl);
                long button = n[3];
                uint32_t code = EV_INPUT;
                if (button >= 1 && button <= 3) code |= 0x20u << button;
                code |= n[4] == 1 ? EV_RELEASE : EV_PRESS;
                Dispatch(this, code, n[0], n[1], button, n[2]);
                return TCL_OK;
            }
            case WidgetWord::BgColor: {
                const char* colour = TclWord(objc, objv, 2);
                char* end = nullptr;
                if (colour[0] != '#' || !colour[1]) return TCL_OK;  // no #rrggbb: keep the colour
                unsigned long rgb = std::strtoul(colour + 1, &end, 16);
                if (end == colour + 1 || *end) return TCL_OK;  // not hexadecimal: keep the colour
                MakeCurrent(togl);
                BackgroundColour[0] = ((rgb >> 16) & 0xff) / 255.0f;
                BackgroundColour[1] = ((rgb >> 8) & 0xff) / 255.0f;
                BackgroundColour[2] = (rgb & 0xff) / 255.0f;
                if (LastMakeCurrentOk())
                    glClearColor(BackgroundColour[0], BackgroundColour[1], BackgroundColour[2], 0.0f);
                // A refined view is not drawn again by itself: every window
                // redraws whole at its next idle tick, in the new colour.
                WindowEventMediator().PostEvent(EventCode::PosableChanged());
                return TCL_OK;
            }
            case WidgetWord::SetPointerForRetrieval:
                return TCL_OK;
            case WidgetWord::RecordCommand:
            case WidgetWord::RecordTimestamp:
            case WidgetWord::Recorder:
            case WidgetWord::RecordBookmark:
                return WidgetRecorderCommand(this, interp, objc, objv);
        }
    }
    std::string msg = std::string("Togl: Unknown option: ") + word + "\n" + TclWord(objc, objv, 0) +
                      " (an instance of " + ClassName() + ") does not support this option.";
    Tcl_SetObjResult(interp, Tcl_NewStringObj(msg.c_str(), -1));
    return TCL_ERROR;
}
