// StatusLine: one line for the user in the main window's status line,
// through the script's statusMessage procedure (called only when the script
// defines it).  Every layer may say something there: a refused tool, a
// measure, a remote client turned away.  Tk thread only.
#ifndef KV_CORE_STATUSLINE_H
#define KV_CORE_STATUSLINE_H

#include <string>

namespace StatusLine {

// Shows text in the status line; nothing when the script has no
// statusMessage.
void Show(const std::string& text);

}  // namespace StatusLine

#endif
