// PictureWarp: brings a picture whose coordinate system is known (a .prj
// beside its world file, or a GeoTIFF's own keys) into the frame it
// drapes: moved north within the same UTM zone, else read warped by GDAL
// into the frame's grid.
#ifndef KV_TEXTURES_PICTUREWARP_H
#define KV_TEXTURES_PICTUREWARP_H

#include <cstdint>
#include <memory>
#include <string>

#include "textures/TextureMap.h"

struct WorldFile;

class PictureWarp {
public:
    // What IntoFrame found out.
    struct Result {
        bool failed = false;        // the warp failed; a message was given
        bool warped = false;        // texels hold the warped picture
        bool bareWorldFile = false; // a world file with no .prj beside it
        int broughtZone = 0;        // the zone it brings into an empty scene
        std::string reprojectedFrom;  // the system it was warped from
        int width = 0;
        int height = 0;
        // Width x height RGBA texels, rows bottom first.
        std::unique_ptr<uint8_t[]> texels;
    };

    // Brings the picture at imagePath into drape's frame (or, with no frame
    // yet, the UTM zone it names or its centre's standard zone).  Changes
    // world: moved north, or the warped picture's placement.  fromWorldFile:
    // world holds a world file's placement (its .prj names the system).
    static Result IntoFrame(const std::string& imagePath, const DrapeFrame& drape, WorldFile& world,
                            bool fromWorldFile);
    // The text of a small file (a .prj: at most 64 KiB) into text; false
    // when there is none.
    static bool ReadSmallText(const std::string& path, std::string& text);
};

#endif
