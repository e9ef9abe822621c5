// KV_TEXTURE_KINDS: every file extension a texture class reads, once, as
// ROW(extension, class, file test).  TextureMap::CreateForFile is expanded
// from this one list: the first row whose extension is the file name's last
// one (exact, case-sensitive) makes its class when its file test accepts
// the file, and nothing when it does not.  A row naming a class or a test
// that does not exist does not compile.  The class says its own kind
// (GetKind); each class's rows are together.
//
// The file tests (beside the factory in TextureMap.cpp) look at what a
// file holds where a texture shares its extension with the object readers:
//   AnyFile          the extension alone decides;
//   NotWideSamples   a ".tif" whose first band has samples wider than a
//                    byte, with a georeference and no colours, holds
//                    heights, not a picture: no texture takes it, and the
//                    object readers do (scene/ObjectTypeList.h; the GDAL
//                    grid's file test in shell/ObjectTypes.cpp).
// Loaded by itself (kv loadobject), a ".tif" or ".tiff" that holds terrain
// (RasterFiles::HoldsTerrain) goes to the object readers before this list
// is asked (scene/FileReader, the one place that answers which class reads a
// file opened by itself); as a scene's texture it is asked here.
#ifndef KV_TEXTURES_TEXTUREKINDLIST_H
#define KV_TEXTURES_TEXTUREKINDLIST_H

#define KV_TEXTURE_KINDS(ROW)                  \
    ROW("clut", Clut, AnyFile)                 \
    ROW("grid", Grid, AnyFile)                 \
    ROW("lat", LatTexture, AnyFile)            \
    ROW("tfw", ImageMap, AnyFile)              \
    ROW("jgw", ImageMap, AnyFile)              \
    ROW("wld", ImageMap, AnyFile)              \
    ROW("tifw", ImageMap, AnyFile)             \
    ROW("jpgw", ImageMap, AnyFile)             \
    ROW("jpg", ImageMap, AnyFile)              \
    ROW("tif", ImageMap, NotWideSamples)       \
    ROW("mgw", MovieMap, AnyFile)              \
    ROW("mpg", MovieMap, AnyFile)              \
    ROW("mp3", MovieMap, AnyFile)              \
    ROW("m1v", MovieMap, AnyFile)              \
    ROW("mpv", MovieMap, AnyFile)

#endif
