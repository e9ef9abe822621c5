// FileCheck: why a file named for loading cannot be read, in the words a
// user can act on, and how it begins when no reader knows it.  Asked before
// any reader runs, so that a missing file is called missing and not a kind
// of file nobody reads.
#ifndef KV_CORE_FILECHECK_H
#define KV_CORE_FILECHECK_H

#include <cstdio>
#include <string>
#include <vector>

namespace FileCheck {

// "No such file", "not readable (...)", "is a folder, not a file", "is a
// device, not a file", "is a pipe, not a file", "is a socket, not a file",
// or "" when path names a regular file that may be opened for reading.  A
// device (/dev/zero through a link) never ends and a pipe or a socket waits
// for a writer, so no reader is handed one.  A name GDAL reads without a
// file of its own ("/vsizip/...", "NETCDF:file:variable") is left to GDAL.
// A name of a place on a network (NetworkName) is refused: "is on a
// network: only local files are read".
std::string Problem(const std::string& path);

// Opens path for reading when it is a regular file, checked on the opened
// descriptor so that nothing can be swapped in between; the stream reads
// bytes as they are ("r" and "rb" are the same here).  nullptr when it is
// not, with *problem (when given) set to the words of Problem, or to
// "not readable (...)" when the open itself failed; errno is EINVAL when
// path is no regular file, else the open's.
std::FILE* OpenRegular(const std::string& path, std::string* problem = nullptr);

// The same as a descriptor (close-on-exec, blocking reads): -1 when path is
// no regular file that can be read.
int OpenRegularFd(const std::string& path, std::string* problem = nullptr);

// Whether path is one of GDAL's own names: a virtual file system
// ("/vsi...") or a driver's prefix in capitals ("NETCDF:", "HDF5:"), which
// GDAL opens and no file of that name need exist.
bool IsGdalName(const std::string& path);

// Whether path names something GDAL would fetch over a network: a URL
// ("http://...") or one of GDAL's remote file systems (/vsicurl/, /vsis3/,
// /vsigs/, /vsiaz/, ... and their _streaming forms; /vsistdin/ too), at
// its start or inside it (/vsizip//vsicurl/..., NETCDF:"/vsis3/...":z).
bool NetworkName(const std::string& path);

// The refusal of a file that no reader takes: "not a picture, a grid or an
// object file this viewer knows (it starts with "...")", its first bytes up
// to the first line end shown as text (at most 24, a byte that is no
// printable character as \xNN), or "(it is empty)".
std::string UnknownKind(const std::string& path);

// The folders of the file a name given to a decoder reads, for its
// confinement (the file's own, and that of the file a link of its name
// leads to): of the name itself, of a quoted or colon-separated file inside a driver's
// subdataset name (NETCDF:"/d/a.nc":z), or of the archive inside a /vsizip/,
// /vsigzip/ or /vsitar/ name; empty when the name holds no absolute path of
// something that exists.
std::vector<std::string> FoldersOf(const std::string& name);

}  // namespace FileCheck

#endif
