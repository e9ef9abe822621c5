// The status line's one way in from the program.
#include "core/StatusLine.h"

#include "core/TclHost.h"

void StatusLine::Show(const std::string& text) { EvalTclWordsIfDefined({"statusMessage", text}); }
