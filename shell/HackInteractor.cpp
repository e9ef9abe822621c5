// User notices as userEvent calls of the script.
#include "shell/HackInteractor.h"

#include "pose/DottedAddress.h"
#include "scene/Object.h"
#include "shell/ToglWindow.h"

namespace {

// The full dotted name of the object a notice carries, or "".
std::string NameOf(intptr_t datum) {
    Object* object = reinterpret_cast<Object*>(datum);
    if (!object) return "";
    DottedAddress* node = object->GetAddress();
    const char* name = node ? node->FullName() : nullptr;
    return name ? name : "";
}

// The full dotted name of a named thing a proximity notice carries (the
// highlighter's operand states), or "".  Objects are such things too: their
// TellableInterface part comes first.
std::string NameOfTellable(intptr_t datum) {
    TellableInterface* thing = reinterpret_cast<TellableInterface*>(datum);
    if (!thing) return "";
    DottedAddress* node = thing->GetAddress();
    const char* name = node ? node->FullName() : nullptr;
    return name ? name : "";
}

}  // namespace

std::vector<std::string> HackInteractor::EventWords(uint32_t code, InteractionEvent* event) {
    if (!event) return {};
    struct Pair {
        uint32_t code;
        const char* word;
    };
    const Pair pairs[] = {{EventCode::InProximity(), "inProximity"},
                          {EventCode::InCloseProximity(), "inCloseProximity"},
                          {EventCode::OutOfProximity(), "outOfProximity"},
                          {EventCode::OutOfCloseProximity(), "outOfCloseProximity"}};
    if (code == EventCode::ObjectSelected()) {
        std::string name = NameOf(event->datum1);
        if (name.empty()) return {};
        return {"objectSelected", name, std::to_string(static_cast<long>(event->datum2))};
    }
    for (const Pair& p : pairs) {
        if (code != p.code) continue;
        std::string first = NameOfTellable(event->datum1), second = NameOfTellable(event->datum2);
        if (first.empty() || second.empty()) return {};
        return {p.word, first, second};
    }
    if (code == EventCode::InterpolationBounds()) {
        // The notice carries the wrapper, a pose state, as the thing that
        // answers to a name (not as an object).
        TellableInterface* wrapper = reinterpret_cast<TellableInterface*>(event->datum1);
        std::string name = wrapper ? wrapper->AddressName() : "";
        if (name.empty()) return {};
        return {"interpolationBounds", name};
    }
    if (code == EventCode::MovieStateChanged()) {
        std::string name = NameOf(event->datum1);
        const char* text = reinterpret_cast<const char*>(event->datum2);
        if (name.empty() || !text) return {};
        return {"textureScreen", name, text};
    }
    return {};
}

int HackInteractor::HandleEvent(uint32_t code, InteractionEvent* event) {
    std::vector<std::string> words = EventWords(code, event);
    if (words.empty()) return 0;
    // The call is built as a list, so names reach the script as one word
    // each whatever they hold; it runs only when userEvent is defined.
    Tcl_Obj* call = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(call);
    Tcl_ListObjAppendElement(nullptr, call, Tcl_NewStringObj("userEvent", -1));
    for (const std::string& w : words) Tcl_ListObjAppendElement(nullptr, call, Tcl_NewStringObj(w.c_str(), -1));
    std::string script = std::string("if {[info procs userEvent] == \"userEvent\"} {") + Tcl_GetString(call) + "}";
    Tcl_DecrRefCount(call);
    EvalTcl(script);
    return 1;
}
