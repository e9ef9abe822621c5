// The program's widget sub-commands: input forwarded by the script as
// events, the idle pass, the background colour and the recorder words.
#include <GL/gl.h>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scene/RelationshipManager.h"
#include "shell/ToglAdapter.h"
#include "shell/ToglWindow.h"
#include "shell/WidgetRecorderHooks.h"

// Turns the words of a widget command into work: forwarded input becomes an InteractionEvent given
// straight to the window event mediator, the idle pass runs a fixed sequence around a flush of
// relationship changes, and the recorder words go to WidgetRecorderCommand. The input and colour
// branches make the window's GL context current first. A missing argument reads as 0 or as an
// empty word, so a short command is still handled. An unknown word leaves an error message in the
// interpreter.
float ToglWindow::BackgroundColour[3] = {0.0f, 0.0f, 0.0f};

namespace {

// Reads a decimal integer from the start of a word; no leading digits read 0.
long ReadInt(int objc, Tcl_Obj* const objv[], int index) {
    if (index >= objc) return 0;
    return std::strtol(Tcl_GetString(objv[index]), nullptr, 10);
}

const char* Word(int objc, Tcl_Obj* const objv[], int index) {
    return index < objc ? Tcl_GetString(objv[index]) : "";
}

// Hands an input event to WindowEventMediator directly (not posted).
void Dispatch(ToglWindow* window, uint32_t code, int x, int y, intptr_t d1, intptr_t d2) {
    InteractionEvent event(code);
    event.source = window;
    event.x = x;
    event.y = y;
    event.datum1 = d1;
    event.datum2 = d2;
    WindowEventMediator().HandleEvent(code, &event);
}

}  // namespace

int ToglWindow::HandleCommand(int objc, Tcl_Obj* const* objv) {
    Tcl_Interp* interp = ToglAdapter::Interp(togl) ? ToglAdapter::Interp(togl) : Interp;
    const char* word = Word(objc, objv, 1);

    if (!std::strcmp(word, "idleCallBack")) {
        InteractionEvent tick(IdleTick);
        tick.source = this;
        // The order counts: IdlePassBegin is posted before the flush, the flush runs before
        // IdleTick is handled, and FrameTick comes last, carrying the interpreter in its first
        // datum.
        WindowEventMediator().PostEvent(IdlePassBegin);
        RelationshipManager::Instance().FlushChanges();
        WindowEventMediator().HandleEvent(IdleTick, &tick);
        WindowEventMediator().PostEvent(FrameTick, reinterpret_cast<intptr_t>(interp), 0);
        return TCL_OK;
    }
    if (!std::strcmp(word, "keyboard")) {
        uint32_t code = ReadInt(objc, objv, 6) == 1 ? (EV_KEYRELEASE | EV_INPUT) : (EV_KEYPRESS | EV_INPUT);
        MakeCurrent(togl);
        long keysym = ReadInt(objc, objv, 7);
        // A keysym above 256 is passed as it is; otherwise the first character of argument 5 is
        // the key, sign-extended, so the byte 0xE9 arrives as -23. A missing argument gives 0.
        intptr_t key = keysym > 256 ? keysym : static_cast<signed char>(Word(objc, objv, 5)[0]);
        Dispatch(this, code, ReadInt(objc, objv, 2), ReadInt(objc, objv, 3), key, ReadInt(objc, objv, 4));
        return TCL_OK;
    }
    if (!std::strcmp(word, "motion")) {
        MakeCurrent(togl);
        long crossing = ReadInt(objc, objv, 5);
        uint32_t code = EV_MOTION | EV_INPUT;
        if (crossing == -1) code |= EV_LEAVE;
        if (crossing == 1) code |= EV_ENTER;
        Dispatch(this, code, ReadInt(objc, objv, 2), ReadInt(objc, objv, 3), 0, ReadInt(objc, objv, 4));
        return TCL_OK;
    }
    if (!std::strcmp(word, "mouse")) {
        MakeCurrent(togl);
        long button = ReadInt(objc, objv, 5);
        long release = ReadInt(objc, objv, 6);
        uint32_t code = EV_INPUT;
        // The shift gives each button its own bit: 0x40, 0x80 and 0x100 for buttons 1 to 3.
        // Another number, such as 4, sets no button bit but still travels in datum1.
        if (button >= 1 && button <= 3) code |= 0x20u << button;
        code |= release == 1 ? EV_RELEASE : EV_PRESS;
        Dispatch(this, code, ReadInt(objc, objv, 2), ReadInt(objc, objv, 3), button, ReadInt(objc, objv, 4));
        return TCL_OK;
    }
    if (!std::strcmp(word, "bgcolor")) {
        const char* colour = Word(objc, objv, 2);
        char* end = nullptr;
        if (colour[0] != '#' || !colour[1]) return TCL_OK;  // no #rrggbb: keep the colour
        unsigned long rgb = std::strtoul(colour + 1, &end, 16);
        if (end == colour + 1 || *end) return TCL_OK;  // not hexadecimal: keep the colour
        MakeCurrent(togl);
        // For #ff8000 the three bytes are 255, 128 and 0, which gives 1.0, about 0.502 and 0.0.
        BackgroundColour[0] = ((rgb >> 16) & 0xff) / 255.0f;
        BackgroundColour[1] = ((rgb >> 8) & 0xff) / 255.0f;
        BackgroundColour[2] = (rgb & 0xff) / 255.0f;
        // BackgroundColour is already updated here even if the context could not be made current;
        // just the GL call is skipped then.
        if (LastMakeCurrentOk())
            glClearColor(BackgroundColour[0], BackgroundColour[1], BackgroundColour[2], 0.0f);
        return TCL_OK;
    }
    if (!std::strcmp(word, "setPointerForRetrieval")) return TCL_OK;
    if (!std::strncmp(word, "record", 6)) {
        // Another word that begins with "record" matches none of these and falls through to the
        // error below.
        if (!std::strcmp(word, "recordCommand") || !std::strcmp(word, "recordTimestamp") ||
            !std::strcmp(word, "recordBookmark") || !std::strcmp(word, "recorder"))
            return WidgetRecorderCommand(this, interp, objc, objv);
    }
    std::string msg = std::string("Togl: Unknown option: ") + word + "\n" + Word(objc, objv, 0) +
                      " (an instance of " + ClassName() + ") does not support this option.";
    Tcl_SetObjResult(interp, Tcl_NewStringObj(msg.c_str(), -1));
    return TCL_ERROR;
}
