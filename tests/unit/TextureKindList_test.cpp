// The list of texture kinds decides which reader takes a file, and a wrong
// row shows: a picture drawn as a movie, a colour table read as a lattice,
// a GeoTIFF of heights draped as a picture instead of standing as terrain.
// Files are named for every row; the GeoTIFFs, whose content decides, are
// written by GDAL and ImageMagick, and loaded as the user loads them: by
// themselves (Scene3D::LoadObject, as kv loadobject does) and as a texture
// (Scene3D::LoadTexture, as a scene file's textures and the colour-table
// editor's load do).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <tcl.h>

#include "GlSuite.h"
#include "TestFiles.h"
#include "UiStubs.h"
#include "core/TclHost.h"
#include "scene/FileReader.h"
#include "scene/Object.h"
#include "scene/ObjectTypeRegistry.h"
#include "scene/Scene3D.h"
#include "textures/TextureMap.h"

namespace {

constexpr int NoTexture = -1;

// The kind CreateForFile makes of path; TakesFile, which makes none, must
// say the same.
int KindOf(const std::string& path) {
    std::unique_ptr<TextureMap> t(TextureMap::CreateForFile(path.c_str()));
    EXPECT_EQ(TextureMap::TakesFile(path.c_str()), t != nullptr) << path;
    return t ? t->GetKind() : NoTexture;
}

bool Make(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The GeoTIFFs of the tests, made once: heights of 32-bit floats and of
// bytes (both with a georeference), a picture with one, and a 16-bit grey
// picture without one.
class TiffFiles {
public:
    TiffFiles() {
        const std::string depths = DataFile("gdal/depths_utm.tif");
        ok = Make("gdal_translate -q -ot Byte -scale -12 -1 1 255 '" + depths + "' '" + ByteHeights() + "'") &&
             Make("convert -size 8x4 gradient: -depth 16 -type grayscale tiff:'" + Grey16() + "'");
    }
    std::string FloatHeights() const { return DataFile("gdal/depths_utm.tif"); }
    std::string ByteHeights() const { return dir.PathOf("byte_heights.tif"); }
    std::string Picture() const { return DataFile("gdal/chart_utm.tif"); }
    std::string Grey16() const { return dir.PathOf("grey16.tif"); }
    bool ok = false;

private:
    ScratchDir dir;
};

// A scene in a plain interpreter with the interface script's lists stubbed.
class TextureKindScene : public GlSuite<16> {
protected:
    void SetUp() override {
        GlSuite<16>::SetUp();
        if (IsSkipped()) return;
        interp = Tcl_CreateInterp();
        TclHost::Interp = interp;
        DefineUiStubs(interp);
        scene = new Scene3D();
    }
    void TearDown() override {
        if (!scene) return;
        for (Object* o = scene->Head() ? scene->Head()->object : nullptr; o;
             o = scene->Head() ? scene->Head()->object : nullptr) {
            o->MarkForDeletion();
            scene->PurgeMarked(false);
        }
        RemoveTextures();
        delete scene;
        TclHost::Interp = nullptr;
        Tcl_DeleteInterp(interp);
    }
    // The class of the one object in the scene, "" when there is none.
    std::string ObjectClass() const {
        Object* o = scene->Head() ? scene->Head()->object : nullptr;
        return o && o->GetTypeRecord() ? o->GetTypeRecord()->className : "";
    }
    // The kind of the scene's one texture that is not a colour table (a
    // load may give the scene its default one), NoTexture when none.
    int TextureKind() const {
        int kind = NoTexture;
        for (int i = 0; TextureMap* t = scene->GetTextureAt(i); ++i)
            if (t->GetKind() != TEXTURE_CLUT) kind = kind == NoTexture ? t->GetKind() : -2;
        return kind;
    }
    void RemoveTextures() {
        while (TextureMap* t = scene->GetTextureAt(0)) {
            scene->RemoveTexture(t->GetSerialId());
            delete t;
        }
    }
    Tcl_Interp* interp = nullptr;
    Scene3D* scene = nullptr;
};

}  // namespace

// Every extension a texture reads gives its own kind; the rest none.
TEST(TextureKindList, EachExtensionMakesItsOwnKind) {
    const struct {
        const char* name;
        int kind;
    } cases[] = {
        {"heights.clut", TEXTURE_CLUT}, {"sea.grid", TEXTURE_GRID},   {"net.lat", TEXTURE_LATTICE},
        {"chart.tfw", TEXTURE_IMAGE},   {"photo.jgw", TEXTURE_IMAGE}, {"photo.jpg", TEXTURE_IMAGE},
        {"dive.mgw", TEXTURE_MOVIE},    {"dive.mpg", TEXTURE_MOVIE},  {"song.mp3", TEXTURE_MOVIE},
        {"dive.m1v", TEXTURE_MOVIE},    {"dive.mpv", TEXTURE_MOVIE},  {"photo.jpeg", NoTexture},
        {"photo.png", NoTexture},       {"dive.MPG", NoTexture},      {"sea.gutm", NoTexture},
    };
    for (const auto& c : cases) EXPECT_EQ(KindOf(c.name), c.kind) << c.name;
}

// A GeoTIFF is a picture unless its first band holds samples wider than a
// byte with a georeference: those are heights, which no texture takes.
TEST(TextureKindList, TifOfWideHeightsIsNoTexture) {
    TiffFiles files;
    ASSERT_TRUE(files.ok);
    const struct {
        std::string path;
        int kind;
    } cases[] = {
        {files.Picture(), TEXTURE_IMAGE},
        {files.Grey16(), TEXTURE_IMAGE},  // no georeference: a picture
        {files.ByteHeights(), TEXTURE_IMAGE},
        {files.FloatHeights(), NoTexture},
    };
    for (const auto& c : cases) EXPECT_EQ(KindOf(c.path), c.kind) << c.path;
}

// Loaded by itself, a GeoTIFF of heights, byte or float, stands in the scene
// as a GDAL grid, and a picture joins the textures; loaded as a texture, the
// byte heights are a picture and the float heights are refused.
TEST_F(TextureKindScene, TifGoesToTheReaderOfWhatItHolds) {
    TiffFiles files;
    ASSERT_TRUE(files.ok);
    const struct {
        std::string path;
        const char* asObject;  // the class of the object loadobject makes
        int asObjectTexture;   // or the kind of picture texture it adds
        int asTexture;         // the kind of texture loadtexture adds
    } cases[] = {
        {files.FloatHeights(), "GdalGrid", NoTexture, NoTexture},
        {files.ByteHeights(), "GdalGrid", NoTexture, TEXTURE_IMAGE},
        {files.Picture(), "", TEXTURE_IMAGE, TEXTURE_IMAGE},
    };
    for (const auto& c : cases) {
        // The readers' chatter is not what is tested.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Object* object = scene->LoadObject(c.path.c_str(), interp, nullptr);
        const std::string objectClass = ObjectClass();
        const int objectTexture = TextureKind();
        if (object) {
            object->MarkForDeletion();
            scene->PurgeMarked(false);
        }
        RemoveTextures();
        TextureMap* texture = scene->LoadTexture(c.path.c_str(), interp);
        const int made = texture ? texture->GetKind() : NoTexture;
        const int listed = TextureKind();
        RemoveTextures();
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(objectClass, c.asObject) << c.path;
        EXPECT_EQ(objectTexture, c.asObjectTexture) << c.path;
        EXPECT_EQ(made, c.asTexture) << c.path;
        EXPECT_EQ(listed, c.asTexture) << c.path;
    }
}

// One place names the class that reads a file opened by itself, and the
// load follows it: the scene reader for a scene file, a texture class by
// the list of texture kinds, an object type by the registry, with what a
// GeoTIFF holds deciding between terrain and picture, and GDAL's reader
// for a name of GDAL's own.
TEST(FileReader, NamesTheClassThatReadsEachFile) {
    TiffFiles files;
    ASSERT_TRUE(files.ok);
    using Kind = FileReader::Kind;
    const std::string netcdf = "NETCDF:\"" + DataFile("gdal/depths_two_variables.nc") + "\":depth";
    const struct {
        std::string path;
        Kind kind;
        const char* className;
    } cases[] = {
        {files.FloatHeights(), Kind::Object, "GdalGrid"},
        {files.ByteHeights(), Kind::Object, "GdalGrid"},
        {files.Picture(), Kind::Texture, "ImageMap"},
        {files.Grey16(), Kind::Texture, "ImageMap"},
        {DataFile("gdal/sonar.asc"), Kind::Object, "xyz_LatLong"},
        {DataFile("scene/first.sample"), Kind::Object, "SampleObject"},
        {DataFile("scene/ocean.clut"), Kind::Texture, "Clut"},
        {"survey.zeb", Kind::Scene, "Scene3D"},
        {"dive.mpg", Kind::Texture, "MovieMap"},
        {"photo.jpg", Kind::Texture, "ImageMap"},
        {netcdf, Kind::Object, "GdalGrid"},
        {"no_extension", Kind::None, nullptr},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const FileReader reader = FileReader::For(c.path.c_str());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(static_cast<int>(reader.kind), static_cast<int>(c.kind)) << c.path;
        EXPECT_STREQ(reader.className, c.className) << c.path;
        if (reader.kind == Kind::Object) {
            EXPECT_TRUE(reader.record && reader.record->factory) << c.path;
        }
    }
}
