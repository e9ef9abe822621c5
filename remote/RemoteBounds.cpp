// RemoteBounds: the slots remote clients hold and the bounds they meet.
#include "remote/RemoteBounds.h"

#include <algorithm>
#include <cstdio>

#include "core/NumberReaders.h"

// Indexed by Kind, so the rows must stay in the order of the enum.
const RemoteBounds::Bound RemoteBounds::Table[KindCount] = {
    {Objects, "corbaMaxObjects", 64, "objects"},
    {Windows, "corbaMaxWindows", 4, "objects with a following window"},
    {Streams, "corbaMaxStreams", 8, "streams"},
};

// Answers the configured bound of kind, or its default.
unsigned RemoteBounds::Limit(Kind kind, Tcl_Interp* interp) {
    const Bound& bound = Table[kind];
    Tcl_Obj* value = interp ? Tcl_GetVar2Ex(interp, bound.variable, nullptr, TCL_GLOBAL_ONLY) : nullptr;
    if (!value) return bound.defaultLimit;
    long long n = 0;
    // Zero is a valid bound and turns the kind off: Admits then finds 0 < 0 false and refuses even
    // the first object.
    if (ReadWholeNumber(Tcl_GetString(value), 0LL, static_cast<long long>(MaxLimit), n)) return unsigned(n);
    std::fprintf(stderr, "Ignoring %s \"%s\": not a whole number from 0 to %u; using %u\n", bound.variable,
                 Tcl_GetString(value), MaxLimit, bound.defaultLimit);
    return bound.defaultLimit;
}

bool RemoteBounds::Admits(bool stream, bool window, Tcl_Interp* interp, Kind* full, unsigned* limit) const {
    // Also indexed by Kind, hence window before stream, the reverse of the parameters. Every
    // object needs an object slot.
    const bool wanted[KindCount] = {true, window, stream};
    for (const Bound& bound : Table) {
        if (!wanted[bound.kind]) continue;
        const unsigned most = Limit(bound.kind, interp);
        // Strictly less, as the count excludes the new object: with a bound of 4, three held admit
        // a fourth and four held refuse. A bound lowered below the count removes nothing; it only
        // refuses until enough objects have gone.
        if (Count(bound.kind) < most) continue;
        if (full) *full = bound.kind;
        if (limit) *limit = most;
        return false;
    }
    return true;
}

// Does not check the bounds itself, so Admits has to be asked first. A key noted twice takes its
// slots twice, and Forget frees both.
void RemoteBounds::Note(const void* key, bool stream, bool window) { made.push_back(Made{key, stream, window}); }

void RemoteBounds::Forget(const void* key) {
    made.erase(std::remove_if(made.begin(), made.end(), [key](const Made& m) { return m.key == key; }), made.end());
}

// Counted afresh from the list, so there are no totals to keep in step. A stream with a window
// counts once under each of the three kinds.
unsigned RemoteBounds::Count(Kind kind) const {
    return unsigned(std::count_if(made.begin(), made.end(), [kind](const Made& m) {
        return kind == Objects || (kind == Windows && m.window) || (kind == Streams && m.stream);
    }));
}

std::string RemoteBounds::RefusalText(Kind full, unsigned limit, const std::string& className) {
    const Bound& bound = Table[full];
    return "A remote client may make at most " + std::to_string(limit) + " " + bound.what + ": " + className +
           " refused (set " + bound.variable + " to allow more)";
}
