// TextureUpload: a picture's texture levels made and handed to OpenGL into
// the bound texture: levels 0 and 1 in bands of rows, made on one thread
// while this one uploads, and the rest of the mipmap chain, each level
// averaged from the one above while that one goes up.
#ifndef KV_TEXTURES_TEXTUREUPLOAD_H
#define KV_TEXTURES_TEXTUREUPLOAD_H

#include <cstddef>
#include <cstdint>
#include <memory>

class PictureStream;

class TextureUpload {
public:
    // The picture to upload: its texels whole (alpha lowered) or, with no
    // texels, the stream its rows come from.
    struct Picture {
        const uint8_t* texels = nullptr;
        PictureStream* stream = nullptr;
        int width = 0;
        int height = 0;
        // The size it is rescaled to when fit, else its own.
        int fittedWidth = 0;
        int fittedHeight = 0;
        bool fit = false;
        // Texels between the texture's corner and the picture.
        int inset = 0;
        // Every level's outer texels are cleared (a transparent border).
        bool clearsEdges = false;
    };
    // The texture's size and its last mipmap level.
    struct Size {
        int width;
        int height;
        int mipLevels;
    };

    // Fills and uploads level 0 in bands of rows, from the top down, the
    // picture rescaled on every core when it does not fit, while this
    // thread hands the band before to OpenGL; level 1 is averaged from each
    // band and goes up with it, and level 2 (given when mipLevels >= 2:
    // a quarter of the texture's width by a quarter of its height) is
    // averaged from that.  A streamed picture's rows are taken as they come
    // and handed back once used.  False when memory ran out or the stream's
    // rows failed.
    static bool Levels(const Picture& in, const Size& texture, uint8_t* level2);
    // Uploads the mipmap levels from level first (top, edges cleared) down;
    // false after a message when memory ran out.
    static bool Mipmaps(int first, std::unique_ptr<uint8_t[]> top, const Size& texture, bool clearsEdges);
    // Lowers the alpha of count RGBA texels to three quarters, on every
    // core, so that the draped object's colour shows through.
    static void LowerAlpha(uint8_t* texels, size_t count);
};

#endif
