// HelperWiring: what runs where, and how a helper process is wired to the
// viewer that starts it.
//
//   runs in                    | what                                        | sources
//   ---------------------------|---------------------------------------------|----------------------------------
//   the viewer                 | starting children under limits, their       | helpers/*.cpp (kv_helpers)
//                              | protocols, the decoder's and the movie      |
//                              | decoder's clients, reading shared memory    |
//   kv-decode                  | GDAL, libtiff, libjpeg on one file, its     | helpers/decode/, and the GDAL
//                              | reply and samples                           | adapter and readers of textures/
//   kv-movie                   | SMPEG and SDL_mixer on one movie, its       | helpers/movie/
//                              | frames and sound                            |
//   every helper (not viewer)  | failed allocations as an exit code, pages   | helpers/child/
//                              | filled ahead, confinement                   | (KV_HELPER_CHILD_SOURCES)
//   both sides                 | the protocols: DecodeProtocol (versioned    | helpers/DecodeProtocol,
//                              | "kv-decode 1"), MovieProtocol, PictureStream| MovieProtocol, PictureStream,
//                              | and RawGridLayout layouts, HelperExit codes | RawGridLayout, HelperExit
//
// A child's descriptors (HelperProcess sets them; nothing else is open in
// it) and the environment word through which it knows its starter.
#ifndef KV_HELPERS_HELPERWIRING_H
#define KV_HELPERS_HELPERWIRING_H

namespace HelperDescriptors {
constexpr int Request = 0;      // the viewer's request (a socket; its end is the request's)
constexpr int Reply = 1;        // the reply (a pipe)
constexpr int Diagnostics = 2;  // messages (a pipe), kept within the output bound
constexpr int Shared = 3;       // the shared memory a decoder fills, or a movie's frame buffer
}  // namespace HelperDescriptors

// The environment word through which a starter names itself to its child:
// KV_HELPER_PARENT=<pid>, which the child checks against its parent once it
// has asked to end with it (helpers/child/Confinement.h).
namespace HelperEnvironment {
constexpr char Parent[] = "KV_HELPER_PARENT";
}

#endif
