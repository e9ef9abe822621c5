// JPEG through libjpeg, decoding each scanline straight into its row of the
// picture (bottom row first).  libjpeg's own error handler ends the process;
// ours writes the library's message and jumps back to the reader, which
// answers -1.
#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
}

#include "core/Messages.h"
#include "textures/RasterReaders.h"

namespace {

// The most libjpeg may hold for one image beside the picture (a progressive
// image keeps all its coefficients): more is refused with its message.
const long MaxLibraryMemory = 1L << 30;

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    const char* name;
};

// Replaces libjpeg's error_exit: reports the error and returns to the
// reader's setjmp.
[[noreturn]] void JumpOut(j_common_ptr info) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    Messages::RefusePrinted("Zb_Raster::_ReadJPEG() - Error in %s: %s\n", errors->name, text);
    std::longjmp(errors->escape, 1);
}

// Replaces libjpeg's output_message: warnings name the file.
void Warn(j_common_ptr info) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    Messages::WarnPrinted("Zb_Raster::_ReadJPEG() - Warning in %s: %s\n", errors->name, text);
}

// Grey, YCbCr and RGB images decode to RGBA with alpha 255; CMYK and YCCK
// ones are not read.
bool ColourSpaceRead(J_COLOR_SPACE space) {
    return space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB;
}

// Decodes the scanlines of a started decompression into picture, telling
// the raster before each.
void ReadScanlines(jpeg_decompress_struct& info, uint8_t* picture, const Zb_Raster& raster) {
    const JDIMENSION height = info.output_height;
    const size_t rowBytes = static_cast<size_t>(info.output_width) * 4;
    while (info.output_scanline < height) {
        raster.TellRows(static_cast<int>(info.output_scanline), static_cast<int>(info.output_scanline) + 1);
        JSAMPROW row = picture + static_cast<size_t>(height - info.output_scanline - 1) * rowBytes;
        const JDIMENSION got = jpeg_read_scanlines(&info, &row, 1);
        if (got != 1) {
            Messages::WarnPrinted("Zb_Raster::_ReadJPEG() - WARN! %u scanlines read, expected 1!\n", got);
            if (got == 0) break;  // no progress: the source has nothing more
        }
    }
}

}  // namespace

// No object with a destructor lives in this function: longjmp skips them.
int RasterReaders::ReadJpeg(RasterBytes& in, const char* name, Zb_Raster& raster) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpOut;
    errors.base.output_message = Warn;
    errors.name = name;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        raster.Release();
        return -1;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = MaxLibraryMemory;
    jpeg_mem_src(&info, in.Start(), static_cast<unsigned long>(in.Size()));
    jpeg_read_header(&info, TRUE);
    if (!ColourSpaceRead(info.jpeg_color_space)) {
        Messages::RefusePrinted("Zb_Raster::_ReadJPEG() - Error: %s has %d colour components; only grey and "
                        "colour images are read.\n", name, info.num_components);
        jpeg_destroy_decompress(&info);
        return -1;
    }
    if (!Zb_Raster::CheckSize(info.image_width, info.image_height, name)) {
        jpeg_destroy_decompress(&info);
        return -1;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    uint8_t* picture = raster.NewPicture(info.output_width, info.output_height, name);
    if (!picture) {
        jpeg_destroy_decompress(&info);
        return -1;
    }
    ReadScanlines(info, picture, raster);
    raster.TellRows(static_cast<int>(info.output_height), static_cast<int>(info.output_height));
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return 0;
}
