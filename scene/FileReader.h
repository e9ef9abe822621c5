// FileReader: the one answer to which reader takes a file the user opens by
// itself (File > Load, kv loadobject, -f): a scene file, a texture class
// (textures/TextureKindList.h), an object type (scene/ObjectTypeList.h,
// with the file tests of the registry), or none.  Where two readers share
// an extension, what the file holds decides: a ".tif" or ".tiff" of heights
// is terrain for the object readers, one of pictures is a texture.
#ifndef KV_SCENE_FILEREADER_H
#define KV_SCENE_FILEREADER_H

struct ObjectTypeRecord;

struct FileReader {
    enum class Kind { None, Scene, Texture, Object };

    // What reads file, found from its name and, where readers share its
    // extension, its content; file exists (the caller has checked).
    static FileReader For(const char* file);
    // The object reader of file, as For finds it when no texture is
    // asked: what is tried when a texture's reader refuses the file (a
    // texture kind's extension may have an object reader too).
    static FileReader ForObject(const char* file);

    Kind kind = Kind::None;
    // The class that reads it ("Scene3D", "ImageMap", "GdalGrid"), or null.
    const char* className = nullptr;
    // The object type that reads it (Kind::Object), else null.
    const ObjectTypeRecord* record = nullptr;
    // A name for GDAL (NETCDF:"f.nc":var), read by the fallback reader.
    bool gdalName = false;

private:
    static FileReader Find(const char* file, bool textures);
};

#endif
