// FileCheck: why a file named for loading cannot be read, in the words a
// user can act on, and how it begins when no reader knows it.  Asked before
// any reader runs, so that a missing file is called missing and not a kind
// of file nobody reads.
#ifndef KV_CORE_FILECHECK_H
#define KV_CORE_FILECHECK_H

#include <string>
#include <vector>

namespace FileCheck {

// "No such file", "not readable (...)", "is a folder, not a file", or ""
// when path names something that may be opened for reading.  A name GDAL
// reads without a file of its own ("/vsizip/...", "NETCDF:file:variable")
// is left to GDAL: "".  A name of a place on a network (NetworkName) is
// refused: "is on a network: only local files are read".
std::string Problem(const std::string& path);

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
