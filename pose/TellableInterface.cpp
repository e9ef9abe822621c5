// The default text-command protocol shared by every tellable thing.
#include "pose/TellableInterface.h"

#include <string_view>
#include <vector>
#include "pose/DottedAddress.h"

// Answers "list"; an empty or unknown command is an error naming the thing.
int TellableInterface::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp)
{
    if (argc < 1 || argv == nullptr) {
        Tcl_AppendResult(interp, "Empty command sent to ", AddressName(), (char*)nullptr);
        return TCL_ERROR;
    }
    const char* word = Tcl_GetString(argv[0]);
    if (std::string_view(word) == "list")
        return ListCommands(interp);
    Tcl_AppendResult(interp, "Unrecognized command sent to ", AddressName(), ": ", word,
                     "\nUse 'list' to list valid commands.", (char*)nullptr);
    return TCL_ERROR;
}

// Appends "list", the one word every thing understands.
int TellableInterface::ListCommands(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, "list", (char*)nullptr);
    return TCL_OK;
}

// Wraps plain strings in Tcl objects for the duration of one Tell.
int TellableInterface::TellStrings(int argc, const char* const argv[], Tcl_Interp* interp)
{
    std::vector<Tcl_Obj*> words;
    for (int i = 0; i < argc && argv != nullptr; ++i) {
        Tcl_Obj* word = Tcl_NewStringObj(argv[i] ? argv[i] : "", -1);
        Tcl_IncrRefCount(word);
        words.push_back(word);
    }
    int result = Tell(static_cast<int>(words.size()), words.data(), interp);
    for (Tcl_Obj* word : words)
        Tcl_DecrRefCount(word);
    return result;
}

// The thing's full name for messages; "" when it has no node or name.
const char* TellableInterface::AddressName()
{
    DottedAddress* node = GetAddress();
    const char* full = node ? node->FullName() : nullptr;
    return full ? full : "";
}
