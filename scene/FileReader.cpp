// Which reader takes a file opened by itself; see FileReader.h.
#include "scene/FileReader.h"

#include <cstring>
#include <string>

#include "core/FileCheck.h"
#include "core/FileExtension.h"
#include "scene/ObjectTypeRegistry.h"
#include "textures/RasterFiles.h"
#include "textures/TextureMap.h"

namespace {

// The record's class name, or null for no record.
const char* ClassOf(const ObjectTypeRecord* record) { return record ? record->className : nullptr; }

}  // namespace

FileReader FileReader::For(const char* file) { return Find(file, true); }

FileReader FileReader::ForObject(const char* file) { return Find(file, false); }

FileReader FileReader::Find(const char* file, bool textures) {
    FileReader reader;
    if (!file) return reader;
    // A subdataset's GDAL name (NETCDF:"survey.nc":depth) has no extension
    // of its own: the fallback reader, GDAL's, reads it.
    reader.gdalName = FileCheck::IsGdalName(file) && std::strncmp(file, "/vsi", 4) != 0;
    const char* dot = FileExtension::DotIn(file);
    if (reader.gdalName || !dot) {
        reader.record = reader.gdalName ? ObjectTypeRegistry::FallbackRecord() : nullptr;
        reader.kind = reader.record ? Kind::Object : Kind::None;
        reader.className = ClassOf(reader.record);
        return reader;
    }
    const std::string extension = dot + 1;
    if (extension == "zeb") {
        reader.kind = Kind::Scene;
        reader.className = "Scene3D";
        return reader;
    }
    // A GeoTIFF of one band, or of several bands of wide samples, opened by
    // itself is terrain; one of pictures is a texture.
    const bool terrain =
        textures && (extension == "tif" || extension == "tiff") && RasterFiles::HoldsTerrain(file);
    if (const char* texture = textures && !terrain ? TextureMap::ClassForFile(file) : nullptr) {
        reader.kind = Kind::Texture;
        reader.className = texture;
        return reader;
    }
    // The registry's file tests may ask the decoder: asked only here.
    reader.record = ObjectTypeRegistry::FindForFile(file, extension);
    reader.kind = reader.record ? Kind::Object : Kind::None;
    reader.className = ClassOf(reader.record);
    return reader;
}
