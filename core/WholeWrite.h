// WholeWrite: writes all of a block on a descriptor, again after a write
// that a signal interrupted or that took only part of it: how a save fills
// its temporary file and how a helper writes its reply on the viewer's
// pipe.
#ifndef KV_CORE_WHOLEWRITE_H
#define KV_CORE_WHOLEWRITE_H

#include <string>

// True when all of text went to fd; false on a failed write (a full disk, a
// pipe whose reader has gone).
bool WriteWhole(int fd, const std::string& text);

#endif
