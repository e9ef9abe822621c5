// "kv posable": reads, sets, offsets and clears pose components through a
// value descriptor, lists, types, creates, substitutes and deletes pose
// states in the naming tree, and couples two pose states.
#include "shell/KvSubcommands.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/NumberReaders.h"
#include "pose/Addressable.h"
#include "pose/PosableStateBase.h"
#include "pose/PosableStateLock.h"
#include "pose/PosableStateUser.h"
#include "pose/PosableStateWrapper.h"
#include "pose/PoseState.h"
#include "pose/RelationshipManager.h"
#include "pose/TranslatableState.h"
#include "shell/KvCommand.h"

namespace {

// Carries out one pose command per call. KvPosable checks the operation word against the word
// count, resolves the name through KvCommand::LookupPosable, then branches on the operation. Get,
// set, offset and unset go through PoseOperation, where ParseDescriptor turns the descriptor into
// a PoseInfo and a PoseMask, and the state is touched only after the whole descriptor has parsed.
// The other branches work on the state or its tree node directly. Results and errors travel in the
// Tcl result, which is cleared before messages are appended and after a successful change.
const char usageText[] =
    "Incorrect use of posable subcommand.  Usage options:\n"
    "kv posable get <name> <value-descriptor>\n"
    "kv posable unset <name> <value-descriptor>\n"
    "kv posable set <name> <value-descriptor> [<value>...]\n"
    "kv posable offset <name> <value-descriptor> [<value>...]\n"
    "kv posable list [<name>]\n"
    "kv posable substitute <name> <posable-type>\n"
    "kv posable create <parent> <newname> <posable-type>\n"
    "kv posable delete <name>\n"
    "kv posable type <name>\n"
    "kv posable couple <name> to <source-name> <coupling-type>\n";

const char badDescriptorText[] =
    "Bad value descriptor string.  Must consist of the following:\n"
    "    x - X position\n"
    "    y - Y position\n"
    "    z - Z position\n"
    "    h - Heading\n"
    "    p - Pitch\n"
    "    r - Roll\n"
    "    s - Scale\n"
    "an optional class character is also allowed:\n"
    "    C - Current value (default, if no class char is present)\n"
    "    m - Minimum (lower limit on current value)\n"
    "    M - Maximum (upper limit on current value)\n"
    "    P - Preferred value (not implemented)\n"
    "    H - \"Home\" value\n";

int Usage(Tcl_Interp* interp) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(usageText, -1));
    return TCL_ERROR;
}

// OpSet and OpOffset consume value words after the descriptor; OpGet and OpUnset use the letters
// alone.
enum Operation { OpGet, OpSet, OpOffset, OpUnset };

// One descriptor letter and the mask bits it stands for; the same shape serves the component table
// and the class table.
struct Component {
    char letter;
    PoseMask bits;
};

// The component letters and the class letters of a value descriptor.
const Component components[] = {{'x', PoseX}, {'y', PoseY}, {'z', PoseZ},
                                {'h', PoseHeading}, {'p', PosePitch}, {'r', PoseRoll},
                                {'s', PoseScale}};
// Case tells the two tables apart: 'p' is pitch but 'P' preferred, 'h' heading but 'H' home, and
// 'm' and 'M' are minimum and maximum. No letter stands in both tables, so a character matches at
// most one entry.
const Component classes[] = {{'C', PoseCurrent}, {'H', PoseHome}, {'M', PoseMaximum},
                             {'m', PoseMinimum}, {'P', PosePreferred}};

// Maps a component letter to its slot inside info, so the pointer lives only as long as info does.
// The Euler vector is stored pitch, heading, roll, not in the usual h, p, r writing order: "hpr"
// with 10 20 30 fills the vector with 20, 10, 30. The default case serves 's'; callers pass only
// letters found in components, so no other letter reaches it.
float* Field(PoseInfo& info, char letter) {
    switch (letter) {
    case 'x': return &info.position[0];
    case 'y': return &info.position[1];
    case 'z': return &info.position[2];
    case 'p': return &info.orientation.vector[0];
    case 'h': return &info.orientation.vector[1];
    case 'r': return &info.orientation.vector[2];
    default: return &info.scale;
    }
}

// Reads the descriptor (word 4) and, for set and offset, its values (words
// 5 on) into info and mask.  Answers TCL_OK, or TCL_ERROR with the
// descriptor text or the usage text in the result.
int ParseDescriptor(Tcl_Interp* interp, Operation op, int objc, Tcl_Obj* const objv[],
                    PoseInfo& info, PoseMask& mask) {
    info.orientation.kind = OrientationEuler;
    mask = PoseCurrent;
    // Index of the next unread value word; words 0 to 4 are kv, posable, the operation, the name
    // and the descriptor.
    int next = 5;
    bool missing = false, tooFew = false;
    const bool takesValues = op == OpSet || op == OpOffset;
    // The pending value word is read before the character is classified, but only a component
    // letter moves on to the next word. With "Mxy" and 1 2, M looks at 1 and leaves it, x takes 1
    // and y takes 2.
    for (const char* c = Tcl_GetString(objv[4]); *c; ++c) {
        float value = 0.0f;
        if (takesValues) {
            double number = 0.0;
            // Running out of words is no error yet, because the character may be a blank or a
            // class letter that needs no value.
            if (next >= objc) {
                missing = true;
            } else if (ReadDecimalInRange(Tcl_GetString(objv[next]), -FLT_MAX, FLT_MAX, number)) {
                // The reader is given the limits of float, which keeps this narrowing from double
                // within range.
                value = static_cast<float>(number);
            } else {
                // A value word that is no number changes nothing.
                Tcl_SetObjResult(interp, Tcl_ObjPrintf("expected a finite decimal number but got \"%s\"\n%s",
                                                       Tcl_GetString(objv[next]), usageText));
                return TCL_ERROR;
            }
        }
        if (*c == ' ' || *c == '\t' || *c == '\n') continue;
        bool known = false;
        for (const Component& k : classes)
            if (*c == k.letter) {
                // A class letter replaces the class chosen before it, so one class holds for the
                // whole descriptor and the last letter wins: "mxMy" addresses the maximum of both
                // x and y.
                mask &= ~PoseAllClassBits;
                mask |= k.bits;
                known = true;
            }
        for (const Component& k : components)
            if (*c == k.letter) {
                // Component bits accumulate. A repeated letter consumes another word and
                // overwrites the field, so "xx" with 1 2 leaves x at 2.
                mask |= k.bits;
                *Field(info, *c) = value;
                // The shortage is only noted here and reported after the loop, so an unknown
                // letter further on still gets the descriptor text instead of the usage text.
                if (missing) tooFew = true;
                ++next;
                known = true;
            }
        if (!known) {
            Tcl_SetObjResult(interp, Tcl_NewStringObj(badDescriptorText, -1));
            return TCL_ERROR;
        }
    }
    if (tooFew) return Usage(interp);
    return TCL_OK;
}

// Formats the descriptor's components of info, in descriptor order.
std::string FormatComponents(const char* descriptor, PoseInfo& info) {
    // Walking the descriptor, not the table, keeps the numbers in the order the script asked for.
    // Class letters and blanks match no component and print nothing, so "yMx" gives two numbers, y
    // then x.
    std::string out;
    for (const char* c = descriptor; *c; ++c)
        for (const Component& k : components)
            if (*c == k.letter) {
                // Room enough for the largest float: a blank, a sign, 39 digits, the point and six
                // decimals make 48 characters before the terminator.
                char buf[64];
                std::snprintf(buf, sizeof buf, out.empty() ? "%f" : " %f", *Field(info, *c));
                out += buf;
            }
    return out;
}

// Names the state's type by the first cast that succeeds. The order matters: a class derived from
// another one tested here must come before it, or it would be reported under its base's word.
const char* KindWord(PosableStateBase* state) {
    if (dynamic_cast<ExaggeratableState*>(state)) return "exaggerate";
    if (dynamic_cast<ObjectPoseState*>(state)) return "object";
    if (dynamic_cast<TranslatableWrapper*>(state)) return "translate_wrapper";
    if (dynamic_cast<TranslatableState*>(state)) return "translate";
    if (dynamic_cast<WindowPoseState*>(state)) return "window";
    return "unknown";
}

// Builds the error for an unknown type word. withWrapper is true for create, which accepts
// translate_wrapper, and false for substitute, which does not.
int BadKind(Tcl_Interp* interp, const char* word, bool withWrapper) {
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, "Invalid <posable-type>: ", word, ".  Should be one of\n", "object\n",
                     "translate\n", withWrapper ? "translate_wrapper\n" : "", "exaggerate\n",
                     nullptr);
    return TCL_ERROR;
}

int PoseOperation(Tcl_Interp* interp, Operation op, PosableStateBase* state, int objc,
                  Tcl_Obj* const objv[]) {
    PoseInfo info;
    PoseMask mask = PoseCurrent;
    // An empty descriptor skips parsing and leaves the mask at PoseCurrent with no component bits;
    // get then answers with an empty result.
    if (*Tcl_GetString(objv[4]) && ParseDescriptor(interp, op, objc, objv, info, mask) != TCL_OK)
        return TCL_ERROR;
    switch (op) {
    case OpGet: {
        // The values come back in a fresh record; info is filled by the parser and matters only to
        // set and offset.
        PoseInfo record = state->getPoseInfo(mask);
        std::string out = FormatComponents(Tcl_GetString(objv[4]), record);
        Tcl_SetObjResult(interp, Tcl_NewStringObj(out.c_str(), int(out.size())));
        return TCL_OK;
    }
    case OpSet: state->setPoseInfo(info, mask); break;
    case OpOffset: state->offsetPoseInfoBy(info, mask); break;
    case OpUnset: state->unsetPoseInfo(mask); break;
    }
    Tcl_ResetResult(interp);
    return TCL_OK;
}

}  // namespace

int KvPosable(KvCommand&, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return Usage(interp);
    const std::string op = Tcl_GetString(objv[2]);
    bool known;
    // With three or four words only list, type and delete are possible, and type and delete need
    // the name. From five words on, couple also needs its source and coupling type, seven words in
    // all.
    if (objc <= 4) known = op == "list" || (objc == 4 && (op == "type" || op == "delete"));
    else
        known = op == "set" || op == "get" || op == "offset" || op == "unset" || op == "substitute" ||
                op == "create" || op == "delete" || (op == "couple" && objc >= 7);
    if (!known) return Usage(interp);

    // LookupPosable reports into the kv interpreter.
    if (!KvCommand::KvInterp) KvCommand::KvInterp = interp;
    Addressable* found = nullptr;
    PosableStateBase* state = nullptr;
    if (objc >= 4) {
        // List and create need only a node of the naming tree, which may be a plain group. The
        // other operations use the state, and required makes the lookup fail when there is none,
        // so state is not null in their branches.
        const bool required = op != "list" && op != "create";
        Tcl_ResetResult(interp);
        if (KvCommand::LookupPosable(Tcl_GetString(objv[3]), &found, &state, required))
            return TCL_ERROR;
    }

    // Without a name the children of the posable group are listed.
    if (op == "list") return KvCommand::ListChildren(objc == 4 ? found->GetAddress() : PosableGroup());
    if (op == "type") {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(KindWord(state), -1));
        return TCL_OK;
    }
    if (op == "delete") {
        // A state with an owner is still referred to by it, so it is refused here; only an unowned
        // state is deleted.
        if (state->GetOwner()) {
            Tcl_ResetResult(interp);
            Tcl_AppendResult(interp, "Cannot delete ", Tcl_GetString(objv[3]),
                             " because it is in use.\n",
                             "Either destroy its user or substitute it to delete it.", nullptr);
            return TCL_ERROR;
        }
        delete state;
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    if (op == "get") return PoseOperation(interp, OpGet, state, objc, objv);
    if (op == "set") return PoseOperation(interp, OpSet, state, objc, objv);
    if (op == "offset") return PoseOperation(interp, OpOffset, state, objc, objv);
    if (op == "unset") return PoseOperation(interp, OpUnset, state, objc, objv);
    if (op == "substitute") {
        const std::string kind = Tcl_GetString(objv[4]);
        // The substitute is handed to the owner as its one state.  A window's
        // view keeps its state as a window pose state, and an owner that
        // holds this state beside another cannot take it back: substituting
        // either would leave the owner with a deleted state.
        PosableStateUser* owner = state->GetOwner();
        if (dynamic_cast<WindowPoseState*>(state) || (owner && owner->GetPosableState() != state)) {
            Tcl_ResetResult(interp);
            Tcl_AppendResult(interp, "Cannot substitute ", Tcl_GetString(objv[3]),
                             ": its user keeps it in a form that a substitute cannot take.",
                             nullptr);
            return TCL_ERROR;
        }
        // Each substitute takes the old state's place and deletes it.
        if (kind == "object") new ObjectPoseState(state);
        else if (kind == "translate") new TranslatableState(state);
        else if (kind == "exaggerate") new ExaggeratableState(state);
        else return BadKind(interp, kind.c_str(), false);
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    if (op == "create") {
        // The type word is optional: with five words the new state is an object pose.
        const std::string kind = objc >= 6 ? Tcl_GetString(objv[5]) : "object";
        PosableStateBase* created = nullptr;
        if (kind == "object") created = new ObjectPoseState(nullptr, nullptr, OrientationEuler);
        else if (kind == "translate") created = new TranslatableState(nullptr, nullptr);
        else if (kind == "exaggerate") created = new ExaggeratableState(nullptr, nullptr);
        else if (kind == "translate_wrapper") created = new TranslatableWrapper(nullptr, nullptr);
        if (!created) return BadKind(interp, kind.c_str(), true);
        created->SetAddress(Tcl_GetString(objv[4]), false);
        // The new node is hung below the parent only if SetAddress gave the state one.
        if (DottedAddress* node = created->GetAddress()) found->GetAddress()->AddChild(node);
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    // couple A <word> B <type>: A follows B by default.
    PosableStateBase* source = nullptr;
    // From here state is the follower, word 3, and source the state it follows, word 5. Word 4 is
    // not checked.
    Tcl_ResetResult(interp);
    if (KvCommand::LookupPosable(Tcl_GetString(objv[5]), nullptr, &source, true)) return TCL_ERROR;
    const long flags = PosableStateLock::ParseCouplingType(Tcl_GetString(objv[6]), interp);
    if (flags < 0) return TCL_ERROR;
    // An existing lock from source to state is reconfigured with the new flags instead of adding a
    // second one to the same pair.
    RelationshipList locks = RelationshipManager::Instance().FindLocksBetween(source, state);
    if (!locks.empty()) {
        static_cast<PosableStateLock*>(locks.front())->Configure(CouplingFlags(flags), nullptr);
    } else {
        PosableStateLock* lock =
            new PosableStateLock(source->GetOwner(), source, state, CouplingFlags(flags));
        // Only a new lock draws a number, so coupling an already coupled pair again leaves the
        // counter alone.
        lock->NameAsCoupling(KvCommand::NextCouplingNumber());
    }
    Tcl_ResetResult(interp);
    return TCL_OK;
}
