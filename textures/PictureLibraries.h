// PictureLibraries: the seam through which Zb_Raster reads JPEG and TIFF
// pictures in this process, with libjpeg and libtiff.  The viewer installs
// nothing, so that it links neither library: it has the decoder read those
// pictures (RasterFiles::ReadPicture), and with the seam empty a JPEG or a
// TIFF read here is refused in words.  The decoder, the units, the fuzz
// target and the benchmarks that read pictures in their own process install
// the library readers (textures/pictures/LibraryPictures.h) first.
#ifndef KV_TEXTURES_PICTURELIBRARIES_H
#define KV_TEXTURES_PICTURELIBRARIES_H

class RasterBytes;
class Zb_Raster;

// One reader a library, each with the contract of RasterReaders' own.
struct PictureLibraries {
    int (*readJpeg)(RasterBytes& in, const char* name, Zb_Raster& raster);
    int (*readTiff)(RasterBytes& in, const char* name, Zb_Raster& raster);

    // Makes table (which must outlive its use; null: none) the one used;
    // returns the one it replaces.
    static const PictureLibraries* Install(const PictureLibraries* table);
    // The table installed, or null.
    static const PictureLibraries* Installed();
};

#endif
