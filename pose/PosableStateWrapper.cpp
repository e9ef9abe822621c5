// Pose-state wrappers: the index, the text commands and the change path
// through the data object that supports the wrapper.
#include "pose/PosableStateWrapper.h"
#include "core/NumberReaders.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/Persistence.h"
#include "core/Recorder.h"
#include "pose/AddressGroups.h"
#include "pose/DottedAddress.h"
#include "pose/PosableStateUser.h"
#include "pose/PosableWrapperSupport.h"

// The table is indexed by the type value, so its order must follow that of the types. The words
// are also part of the text protocol: StoreEntry records them after "as" and TellIndex compares
// against them, so a renamed word stops old recordings from playing back.
const char* IndexEntry::TypeName(int type) {
    static const char* const names[] = {"Invalid", "Integer", "Float", "String", "Pointer"};
    return type >= 0 && type <= 4 ? names[type] : "Invalid";
}

// The index starts with one entry and SetDimensions refuses to go below one, so entry 0 exists
// when a text command names no dimension.
PosableStateWrapper::PosableStateWrapper() : index(1) {}

// A support holds the wrapper in two roles, as an attached wrapper and as a client. Both are given
// up here, so that it keeps no pointer to a destroyed wrapper.
PosableStateWrapper::~PosableStateWrapper() {
    if (support) {
        support->DetachWrapper(this);
        support->RemoveClient(this);
    }
}

// Answers an empty string when there is no node or the node has no name, so callers can put the
// result straight into a command line.
std::string PosableStateWrapper::FullName() {
    DottedAddress* node = GetAddress();
    const char* name = node ? node->FullName() : nullptr;
    return name ? name : "";
}

void PosableStateWrapper::RecordWords(const std::vector<std::string>& words) {
    Recorder& recorder = Recorder::Instance();
    if (recorder.GetState() != Recorder::Recording) return;
    // Built as a list: a text index or a name with blanks or brackets plays
    // back as the one word it was.
    std::vector<const char*> argv;
    // argv only borrows the characters of words, which must stay unchanged until JoinAsLine has
    // built the line.
    for (const std::string& w : words) argv.push_back(w.c_str());
    recorder.RecordCommand(Recorder::JoinAsLine(int(argv.size()), argv.data()).c_str());
}

// ---- index entries ----

int PosableStateWrapper::GetIndexType(int i) const {
    if (i < 0 || i >= int(index.size())) return IndexEntry::Invalid;
    return index[size_t(i)].type;
}

int PosableStateWrapper::GetIndexInt(int i) const {
    if (i < 0 || i >= int(index.size())) return 0;
    const IndexEntry& e = index[size_t(i)];
    switch (e.type) {
        case IndexEntry::Integer: return e.integer;
        case IndexEntry::Pointer: return int(e.pointer);
        // NaN fails both comparisons and so answers 0 too. Within the range the fraction is cut
        // towards zero: 2.9 gives 2 and -2.9 gives -2.
        case IndexEntry::Float:
            // Truncated, within int: a float beyond it has no integer value.
            if (!(e.real > -2147483648.0f && e.real < 2147483648.0f)) return 0;
            return int(e.real);
        case IndexEntry::String: return LeadingFileInteger(e.text.c_str());
        default: return 0;
    }
}

// Integers beyond 24 bits are rounded to the nearest float: 16777217 comes back as 16777216.
float PosableStateWrapper::GetIndexFloat(int i) const {
    if (i < 0 || i >= int(index.size())) return 0.0f;
    const IndexEntry& e = index[size_t(i)];
    switch (e.type) {
        case IndexEntry::Integer: return float(e.integer);
        case IndexEntry::Pointer: return float(e.pointer);
        case IndexEntry::Float: return e.real;
        case IndexEntry::String: return float(LeadingFileNumber(e.text.c_str()));
        default: return 0.0f;
    }
}

// Clears out first, so a false answer leaves it empty. A float 0.5 reads "0.500000" and a pointer
// value of 255 reads "@ff".
bool PosableStateWrapper::GetIndexString(int i, std::string& out) const {
    out.clear();
    if (i < 0 || i >= int(index.size())) return false;
    const IndexEntry& e = index[size_t(i)];
    // The longest text is that of the largest negative float under %f: a sign, 39 digits, the
    // point and 6 decimals, 47 characters in all.
    char buf[64];
    switch (e.type) {
        case IndexEntry::Integer: std::snprintf(buf, sizeof buf, "%i", e.integer); break;
        case IndexEntry::Float: std::snprintf(buf, sizeof buf, "%f", double(e.real)); break;
        case IndexEntry::Pointer: std::snprintf(buf, sizeof buf, "@%x", unsigned(e.pointer)); break;
        case IndexEntry::String: out = e.text; return true;
        default: return false;
    }
    out = buf;
    return true;
}

// Matches String entries only: an Integer entry holding 3 is not "3". text must not be null.
bool PosableStateWrapper::IndexIs(int i, const char* text) const {
    return i >= 0 && i < int(index.size()) && index[size_t(i)].type == IndexEntry::String &&
           index[size_t(i)].text == text;
}

// The common end of the three setters. A bad position answers 1 with nothing stored, recorded or
// announced. The entry is stored before recording because the recorded value is read back through
// GetIndexString: 0.5 at position 1 gives "index 1 set 0.500000 as Float", the form TellIndex
// parses. IndexChanged comes last, once the line is recorded.
int PosableStateWrapper::StoreEntry(const IndexEntry& entry, int i) {
    if (i < 0 || i >= int(index.size())) return 1;
    index[size_t(i)] = entry;
    std::string value;
    GetIndexString(i, value);
    RecordWords({"kv", "tellObject", FullName(), "index", std::to_string(i), "set", value, "as",
                 IndexEntry::TypeName(entry.type)});
    IndexChanged();
    return 0;
}

int PosableStateWrapper::SetIndexInt(int value, int i) {
    IndexEntry e;
    e.type = IndexEntry::Integer;
    e.integer = value;
    return StoreEntry(e, i);
}

int PosableStateWrapper::SetIndexFloat(float value, int i) {
    IndexEntry e;
    e.type = IndexEntry::Float;
    e.real = value;
    return StoreEntry(e, i);
}

int PosableStateWrapper::SetIndexString(const char* value, int i) {
    IndexEntry e;
    e.type = IndexEntry::String;
    e.text = value ? value : "";
    return StoreEntry(e, i);
}

// Growing keeps the present entries and appends default ones; shrinking drops entries from the
// end. Sizes below 1 and the present size are ignored without a record. Unlike the entry setters,
// this does not call IndexChanged.
void PosableStateWrapper::SetDimensions(int n) {
    if (n < 1 || n == int(index.size())) return;
    index.resize(size_t(n));
    RecordWords({"kv", "tellObject", FullName(), "index", "dimensions", std::to_string(n)});
}

// indices is a list ended by -1. A position out of range yields a default entry instead of being
// skipped, so out[k] still belongs to indices[k]: with two entries, {1, 5, -1} gives entry 1 and
// then a default one.
void PosableStateWrapper::GetIndexEntries(std::vector<IndexEntry>& out, const int* indices) const {
    out.clear();
    if (!indices) {
        out = index;
        return;
    }
    for (const int* i = indices; *i != -1; ++i)
        out.push_back(*i >= 0 && *i < int(index.size()) ? index[size_t(*i)] : IndexEntry());
}

// Never resizes the index and records nothing. k advances past positions out of range too, which
// keeps in and indices in step: with two entries, {5, 0, -1} drops in[0] and stores in[1] at
// position 0. IndexChanged is called once, after all the writes.
void PosableStateWrapper::SetIndexEntries(const std::vector<IndexEntry>& in, const int* indices) {
    size_t k = 0;
    if (!indices) {
        for (; k < in.size() && k < index.size(); ++k) index[k] = in[k];
    } else {
        for (const int* i = indices; *i != -1 && k < in.size(); ++i, ++k)
            if (*i >= 0 && *i < int(index.size())) index[size_t(*i)] = in[k];
    }
    IndexChanged();
}

// ---- support ----

void PosableStateWrapper::SetSupport(PosableWrapperSupport* s) {
    // Setting the support already held does nothing, not even a record.
    if (s == support) return;
    std::string supportName;
    if (PosableStateBase* st = s ? s->GetSupportState() : nullptr)
        if (DottedAddress* node = st->GetAddress())
            if (const char* full = node->FullName()) supportName = full;
    RecordWords({"kv", "tellObject", FullName(), "attachTo", supportName});
    // The old support is left through the old pointer before it is overwritten. A null s ends here
    // with no support, but IndexChanged still follows.
    if (support) {
        support->DetachWrapper(this);
        support->RemoveClient(this);
    }
    support = s;
    if (s) {
        s->AddClient(this);
        s->AttachWrapper(this);
    }
    IndexChanged();
}

// Places the wrapper through its support and sends the result as a single notice. While busy, that
// is while Changed is walking the list from this wrapper, the pose is already the one wanted, so
// only the plain notice goes out.
void PosableStateWrapper::Reposition(PoseMask mask) {
    if (busy || !support || mask == 0) {
        PosableStateBase::Changed(mask);
        return;
    }
    BeginChange();
    // A wrapper that is on no list is attached first, so that the support has it before placing
    // it.
    if (!list) support->AttachWrapper(this);
    support->PlaceWrapper(this, &mask);
    // The placed pose reaches the owner and the relationships in one
    // notice, and is not recorded: the index line already was.
    WrapperNestingCount += 1;
    // Deferral is ended by hand and the gathered mask taken out before the notice, so that the
    // notice goes through at once and EndChange finds nothing pending. The base Changed is named
    // explicitly: the virtual one would take the list path and start the placing again.
    deferring = false;
    PoseMask placed = pendingMask;
    pendingMask = 0;
    PosableStateBase::Changed(placed);
    EndChange();
    WrapperNestingCount -= 1;
}

// Moving a listed wrapper moves the data behind it: the support first takes the new pose into its
// record and may alter the mask, then the members of the list are repositioned. A mask cleared to
// 0 ends the change without a notice. Deferred changes, changes carrying PoseReverse and wrappers
// on no list go straight to the base.
void PosableStateWrapper::Changed(PoseMask mask) {
    if (!deferring && list && !(mask & PoseReverse)) {
        if (support) support->MoveRecordToWrapper(this, &mask);
        if (mask != 0) {
            // Stops this wrapper, when its own turn comes in the loop, from being placed again
            // from the record it has just set.
            busy = true;
            // A copy: placing may move wrappers between lists.
            const std::vector<PosableStateWrapper*> members = list ? list->members : std::vector<PosableStateWrapper*>();
            for (PosableStateWrapper* w : members) w->Reposition(mask);
            busy = false;
        }
        return;
    }
    PosableStateBase::Changed(mask);
}

// When old is a wrapper too, its index and support pass to this one. The index is copied first so
// that it is in place when the support attaches this wrapper, and s keeps the pointer across
// ForgetSupport. SetSupport is not used, so no attachTo line is recorded.
void PosableStateWrapper::ReplaceState(PosableStateBase* old) {
    if (PosableStateWrapper* previous = dynamic_cast<PosableStateWrapper*>(old)) {
        index = previous->index;
        if (PosableWrapperSupport* s = previous->support) {
            previous->support->DetachWrapper(previous);
            previous->support->RemoveClient(previous);
            previous->ForgetSupport();
            support = s;
            s->AddClient(this);
            s->AttachWrapper(this);
        }
    }
    PosableStateBase::ReplaceState(old);
}

// ---- text commands ----

namespace {
// The state a name resolves to: from the root with a leading '.', else
// below "Posable".
PosableStateBase* LookupState(const char* name) {
    DottedAddress* from = name[0] == '.' ? AddressRoot() : PosableGroup();
    // The cast also answers null for an addressable that is not a pose state, so TellAttach
    // reports both cases as an invalid posable.
    return dynamic_cast<PosableStateBase*>(from->FindAddressable(name));
}
}  // namespace

int PosableStateWrapper::TellAttach(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp, bool attach) {
    const char* word = Tcl_GetString(argv[0]);
    if (argc < 2) {
        Tcl_ResetResult(interp);
        Tcl_AppendResult(interp, "usage: ", word, " <posable>", nullptr);
        return TCL_ERROR;
    }
    const char* name = Tcl_GetString(argv[1]);
    PosableStateBase* target = LookupState(name);
    if (!target) {
        Tcl_ResetResult(interp);
        Tcl_AppendResult(interp, "Invalid posable: ", name, nullptr);
        return TCL_ERROR;
    }
    // The name is that of a state, but wrappers are supported by the state's owner, so the cast is
    // made on the owner.
    PosableWrapperSupport* s = dynamic_cast<PosableWrapperSupport*>(target->GetOwner());
    if (!s) {
        Tcl_ResetResult(interp);
        Tcl_AppendResult(interp, name, " does not support wrapper attachment/detachment.", nullptr);
        return TCL_ERROR;
    }
    // Attaching goes through SetSupport, which records the command and leaves the previous
    // support. Detaching calls the named support directly and leaves this wrapper's support
    // pointer as it is.
    if (attach) SetSupport(s);
    else s->DetachWrapper(this);
    Tcl_ResetResult(interp);
    return TCL_OK;
}

// at is the position of the subcommand, 1 without a dimension and 2 with one. In "index 2 set 5 as
// Integer" d is 2, the value is argv[3] and the type is argv[5].
int PosableStateWrapper::TellIndex(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    static const char usage[] =
        "incorrect usage.  Should be one of:\n"
        "index [<dimension>] set <value> [as <type>]\n"
        "index [<dimension>] get [type]\n"
        "index dimensions [<numDimensions>]\n";
    auto fail = [interp](const char* text) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
        return TCL_ERROR;
    };
    int d = 0, at = 1;
    // Only a leading digit marks a dimension; a word such as "-1" is taken as the subcommand and
    // ends in the usage text.
    if (argc > 1 && std::isdigit(static_cast<unsigned char>(Tcl_GetString(argv[1])[0]))) {
        if (!ReadWholeNumber(Tcl_GetString(argv[1]), 0, INT_MAX, d)) return fail(usage);
        at = 2;
    }
    if (argc <= at) return fail(usage);
    const std::string sub = Tcl_GetString(argv[at]);
    if (sub == "dimensions" && at == 1) {
        if (argc < 3) {
            Tcl_SetObjResult(interp, Tcl_NewStringObj(std::to_string(index.size()).c_str(), -1));
            return TCL_OK;
        }
        // An index this long is no pose's: the bound keeps a stray word from
        // sizing the table.
        const int kMaxDimensions = 65536;
        int n = 0;
        if (!ReadWholeNumber(Tcl_GetString(argv[2]), INT_MIN, INT_MAX, n)) return fail(usage);
        if (n < 1) return fail("Number of dimensions must be at least 1.\n");
        if (n > kMaxDimensions) return fail("Number of dimensions must be at most 65536.\n");
        SetDimensions(n);
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    // Tested after "dimensions", which does not use d; get and set below rely on d being in range.
    if (d >= int(index.size()))
        return fail("Invalid index.  Use \"index dimensions\" to get or set the current limit.");
    if (sub == "get") {
        if (argc > at + 1 && std::strcmp(Tcl_GetString(argv[at + 1]), "type") == 0)
            return Tcl_SetObjResult(interp, Tcl_NewStringObj(IndexEntry::TypeName(GetIndexType(d)), -1)), TCL_OK;
        std::string text;
        GetIndexString(d, text);
        Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), -1));
        return TCL_OK;
    }
    if (sub == "set") {
        if (argc <= at + 1) return fail(usage);
        const char* value = Tcl_GetString(argv[at + 1]);
        // Without "as" the entry keeps its present type, so "7" written to a Float entry stores
        // 7.0. An entry typed Invalid or Pointer needs an explicit type, since neither is accepted
        // below.
        std::string type = IndexEntry::TypeName(GetIndexType(d));
        if (argc > at + 2) {
            if (std::strcmp(Tcl_GetString(argv[at + 2]), "as") != 0 || argc <= at + 3) return fail(usage);
            type = Tcl_GetString(argv[at + 3]);
        }
        // Entry values are typed text, read as the stored entries are (a
        // word that is no number stores 0), so recorded sessions replay.
        if (type == "String") SetIndexString(value, d);
        else if (type == "Integer") SetIndexInt(LeadingFileInteger(value), d);
        else if (type == "Float") SetIndexFloat(float(LeadingFileNumber(value)), d);
        else return fail("Unsupported index type.  Should be one of:\nString\nFloat\nInteger\n");
        // Clears whatever the change notices may have left in the result, so a successful set
        // answers nothing.
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    return fail(usage);
}

// The wrapper's own words are tried first and hide any of the same name in the base, which
// receives everything else, an empty command included.
int PosableStateWrapper::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    if (argc >= 1) {
        const std::string word = Tcl_GetString(argv[0]);
        if (word == "attachTo") return TellAttach(argc, argv, interp, true);
        if (word == "detachFrom") return TellAttach(argc, argv, interp, false);
        if (word == "index") return TellIndex(argc, argv, interp);
    }
    return PosableStateBase::Tell(argc, argv, interp);
}

// Keep these words in step with Tell. The trailing blank separates them from those the base
// appends.
int PosableStateWrapper::ListCommands(Tcl_Interp* interp) {
    Tcl_AppendResult(interp, "attachTo detachFrom index ", nullptr);
    return PosableStateBase::ListCommands(interp);
}

// ---- TranslatableWrapper ----

TranslatableWrapper::TranslatableWrapper(PosableStateUser* owner, const char* name)
    : PosableStateBase(owner, name), TranslatableState(owner, name), PosableStateWrapper() {}
