// Reading and applying world files.
#include "textures/WorldFile.h"
#include "core/FileExtension.h"
#include "core/Messages.h"
#include "core/NumberReaders.h"

#include <cmath>
#include <cstring>
#include <sys/stat.h>

// Turns six numbers of text into a picture's place in the world. Read gathers them in a local
// array and sets the fields only after every check, so a refused file leaves the placement as it
// was. Place then derives size and lower-left corner from the fields. Where the corner was written
// as a pixel centre, CornerFromPixelCentre has to run before Place, and once only, since each call
// moves the corner again.
int WorldFile::Read(FILE* in, const char* name) {
    if (!name) name = "";
    const CNumbersScope cNumbers;  // the format is read with '.' whatever the locale
    float v[6];
    int count = 0;
    while (count < 6 && std::fscanf(in, " %f", &v[count]) == 1) ++count;
    if (count < 6) {
        // Say where the reading stopped: a note after a number is the usual
        // slip, and the picture would otherwise vanish without a word.
        char word[33] = "";
        if (std::fscanf(in, " %32s", word) == 1)
            Messages::RefusePrinted(
                            "World file %s: expected six numbers, one a line, and nothing else; found \"%s\" after "
                            "%d of them\n",
                            name, word, count);
        else
            Messages::RefusePrinted("World file %s: expected six numbers, one a line; it ends after %d of them\n", name,
                            count);
        return 1;
    }
    // A NaN also differs from 0, so a rotation term that is not finite is refused here, and the
    // next check concerns the other four.
    if (v[1] != 0 || v[2] != 0) {
        Messages::RefusePrinted("World file %s: the second and third numbers (rotation terms) must be 0\n", name);
        return 1;
    }
    for (float x : v)
        if (!std::isfinite(x)) {
            Messages::RefusePrinted("World file %s holds a number that is not finite\n", name);
            return 1;
        }
    if (v[0] == 0 || v[3] == 0) {
        Messages::RefusePrinted("World file %s gives a pixel size of 0\n", name);
        return 1;
    }
    pixelX = v[0], rotation1 = v[1], rotation2 = v[2], pixelY = v[3], cornerX = v[4], cornerY = v[5];
    char word[7] = "";
    // Any other word is passed over without a message, and repeat is never set back to false here.
    if (!std::feof(in) && std::fscanf(in, " %6s", word) == 1 && std::strncmp(word, "REPEAT", 6) == 0)
        repeat = true;
    return 0;
}

void WorldFile::Place(int width, int height, float& worldWidth, float& worldHeight, float& originX,
                      float& originY) const {
    worldWidth = std::fabs(pixelX) * width;
    worldHeight = std::fabs(pixelY) * height;
    originX = cornerX;
    originY = cornerY;
    // A negative size means that rows run downwards from the corner. With pixelY -2, height 100
    // and cornerY 500, the height is 200 and originY 300.
    if (pixelY < 0) originY -= worldHeight;
    if (pixelX < 0) originX -= worldWidth;
}

void WorldFile::CornerFromPixelCentre() {
    // With pixel sizes 2 and -2, the centre (100, 500) becomes the corner (99, 501): the sign of
    // each size gives the direction.
    cornerX = static_cast<float>(double(cornerX) - 0.5 * pixelX);
    cornerY = static_cast<float>(double(cornerY) - 0.5 * pixelY);
}

bool WorldFile::IsWorldFileExtension(const std::string& extension) {
    return extension == "tfw" || extension == "jgw" || extension == "wld" || extension == "tifw" ||
           extension == "jpgw";
}

std::string WorldFile::PictureExtension(const std::string& base, const std::string& extension) {
    if (extension == "tfw" || extension == "tifw") return "tif";
    // Only "wld" leaves the picture's type open, so only it looks at the disk.
    if (extension != "wld") return "jpg";
    for (const char* picture : {"jpg", "jpeg", "tif", "tiff"}) {
        struct stat info;
        if (::stat((base + "." + picture).c_str(), &info) == 0 && S_ISREG(info.st_mode)) return picture;
    }
    return "jpg";
}

std::string WorldFile::Extension(const std::string& path, size_t& dot) {
    dot = FileExtension::DotOf(path);
    // Without this test, npos + 1 would wrap to 0 and the whole path would come back as the
    // extension.
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}
