// RawGridLayout: where a grid's samples lie as they stand in its file (an
// uncompressed GeoTIFF of one band, or the data file of a raw-binary grid,
// ESRI's .hdr labelled or ENVI's): their type and byte order, the grid's
// size, the size of its blocks (strips, tiles or runs of rows) and each
// block's place in the grid and in the file, and the file's identity as the
// decoder saw it.
// A decoder answers a grid read as it stands with this instead of the
// samples; the viewer then reads the bytes itself (Read), straight into
// its own memory, with no library between the file and the heights.
//
// The layout comes from a decoder, so it is outside input: Check refuses
// counts beyond the bounds, blocks that miss or cover a part of the grid
// twice, or lie (even partly) past the end of the file or over one another,
// and Read refuses a file that is not the one described.
#ifndef KV_HELPERS_RAWGRIDLAYOUT_H
#define KV_HELPERS_RAWGRIDLAYOUT_H

#include <cstdint>
#include <string>
#include <vector>

#include "core/AdoptableArray.h"

struct RawGridLayout {
    enum class Sample { Byte, Int16, UInt16, Int32, UInt32, Float32, Float64 };
    static constexpr int SampleKinds = 7;

    Sample sample = Sample::Float32;
    bool bigEndian = false;
    int width = 0, height = 0;
    int blockWidth = 0, blockHeight = 0;
    struct Block {
        int column = 0, row = 0;  // the block's place among the blocks, left to right, top to bottom
        uint64_t offset = 0, bytes = 0;
    };
    std::vector<Block> blocks;
    // The file as the decoder saw it (fstat).
    struct Identity {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t mtimeSeconds = 0, mtimeNanoseconds = 0;
        bool operator==(const Identity& o) const {
            return device == o.device && inode == o.inode && size == o.size && mtimeSeconds == o.mtimeSeconds &&
                   mtimeNanoseconds == o.mtimeNanoseconds;
        }
    };
    Identity file;
    // The file's name in the folder of the file the user named, when the
    // samples lie in another (a header's data file); empty: the named file.
    std::string dataFile;

    // The most blocks a layout may have.
    static constexpr size_t MaxBlocks = 65536;
    // The largest side of a block, in samples.
    static constexpr int MaxBlockSide = 1 << 16;

    // The bytes of one sample; the name the reply gives a type, and back.
    static int SampleBytes(Sample sample);
    static const char* SampleName(Sample sample);
    static bool SampleNamed(const std::string& name, Sample& sample);

    // Whether name can name a file in a folder (dataFile): not empty, not
    // "." or "..", no '/' or NUL, at most 255 bytes.
    static bool PlainFileName(const std::string& name);
    // The path of the file the samples lie in, given the path of the file
    // the user named: that one, or dataFile in its folder.
    std::string FileFor(const std::string& named) const;

    // Sets the blocks (and their size) of a width x height grid whose rows
    // lie in the file from offset on, each lineBytes after the one before
    // (at least a row's bytes): several rows to a block where rows follow
    // one another, a row to a block otherwise.  False, with the blocks
    // cleared, when the rows overlap, would need more blocks than a layout
    // may have, or would lie past 2^64.
    bool SetRows(uint64_t offset, uint64_t lineBytes);

    // The blocks across and down the grid.
    int64_t BlocksAcross() const;
    int64_t BlocksDown() const;

    // True when the layout describes every cell of a width x height grid
    // of at most maxCells (0: any) exactly once from bytes inside a file
    // of file.size bytes; false with the reason otherwise.
    bool Check(int64_t maxCells, std::string* reason) const;

    // Reads the grid's samples from the file at path, which must be the
    // file described (its identity unchanged from before the read to
    // after), into cells as floats (as GDAL gives them), the top row first,
    // on several threads.  False with the reason (without the file's name)
    // on any check that fails or any read that comes short.
    bool Read(const std::string& path, AdoptableArray<float>& cells, std::string* reason) const;

    // The identity of an open file (fstat); false when it cannot be had.
    static bool IdentityOf(int fd, Identity& out);
};

#endif
