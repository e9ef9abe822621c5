// ChildOutput: how a helper writes its reply on its standard output (the
// viewer's reply pipe): all of it, again after a write a signal
// interrupted.  Only helper executables compile it in.
#ifndef KV_CORE_CHILD_CHILDOUTPUT_H
#define KV_CORE_CHILD_CHILDOUTPUT_H

#include <string>

namespace ChildOutput {

// Writes all of text on standard output; false when the viewer has gone
// (the pipe is closed) or the write failed.
bool WriteAll(const std::string& text);

}  // namespace ChildOutput

#endif
