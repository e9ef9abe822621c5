// Confinement: what a helper process may still do once it holds its work.
// The kernel's own means, in this one adapter: the process ends with the
// viewer that started it (PR_SET_PDEATHSIG, and at once when that viewer
// has gone already); it sets no-new-privileges; a seccomp filter (through
// libseccomp) denies starting programs, every socket but a local one, and
// connecting, binding or listening on any; Landlock lets it open files
// only for reading, beneath the folders it is given (the decoded file's
// own and the system's libraries and data).  And any file it opens must be
// a regular file (or a folder): a FIFO, a device or a socket reached
// through a name a file gives (a VRT's source, a link) would hold the
// process in open(2) or feed it without end, so such opens fail at once.
//
// A kernel without Landlock (or with an older version of it) confines what
// it can: Describe says what is in force.  Only helper executables compile
// this in (KV_HELPER_CHILD_SOURCES).
#ifndef KV_HELPERS_CHILD_CONFINEMENT_H
#define KV_HELPERS_CHILD_CONFINEMENT_H

#include <string>
#include <vector>

namespace Confinement {

// First thing in a helper's main: the process is killed when its starter
// ends.  False when the starter named in the environment
// (HelperEnvironment::Parent) is not its parent any more (it ended before
// this call): the caller ends at once.
bool EndWithParent();

// What the process may read beyond the folders given to Apply: the
// system's libraries and data (GDAL's and PROJ's among them), and what the
// C library reads of the process itself.
std::vector<std::string> SystemFolders();

// The parts of Apply that need no file, done ahead of it (a decoder
// waiting for its request), so that they are off the load's path:
// no-new-privileges, the seccomp filter, and Landlock's rule set with
// SystemFolders (not yet in force: the process still reads anything until
// Apply).  What fails here, Apply reports.  Changes nothing when called
// again.
void Prepare();

// Confines this process for good (Prepare first, unless it ran): no-new-privileges, the seccomp filter,
// Landlock read-only beneath readable (and SystemFolders; for a
// decoder, FileCheck::FoldersOf its file), and regular
// files only.  True when all of it is in force; false with what is not in
// report (also true, with report telling what the kernel lacks, when only
// Landlock's newer parts are missing).
bool Apply(const std::vector<std::string>& readable, std::string* report);

// Whether Apply has run in this process.
bool Applied();

// The last name this process was refused to open because it is no regular
// file (a FIFO, a device, a socket); empty when none was.
std::string RefusedStream();

}  // namespace Confinement

#endif
