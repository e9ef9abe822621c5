// OwnedBytes: a block of memory owned either as a new[] array or as a
// mapping of shared memory (what a helper process filled), released the way
// it was had.  Pictures and grids hold their samples in one, so that what a
// decoder wrote is adopted where it lies instead of copied.
#ifndef KV_HELPERS_OWNEDBYTES_H
#define KV_HELPERS_OWNEDBYTES_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "helpers/HelperProcess.h"

class OwnedBytes {
public:
    OwnedBytes() = default;
    // Takes a new[] array (of unknown size; Size() answers 0).
    OwnedBytes(std::unique_ptr<uint8_t[]> array) : data(array.release()) {}
    ~OwnedBytes() { reset(); }
    OwnedBytes(OwnedBytes&& other) noexcept { *this = std::move(other); }
    OwnedBytes& operator=(OwnedBytes&& other) noexcept {
        if (this != &other) {
            reset();
            std::swap(data, other.data);
            std::swap(bytes, other.bytes);
            std::swap(mapped, other.mapped);
        }
        return *this;
    }
    OwnedBytes& operator=(std::unique_ptr<uint8_t[]> array) { return *this = OwnedBytes(std::move(array)); }
    OwnedBytes(const OwnedBytes&) = delete;
    OwnedBytes& operator=(const OwnedBytes&) = delete;

    // size bytes from new[]; empty when there is no memory for them.
    static OwnedBytes Allocate(size_t size) {
        OwnedBytes block;
        block.data = new (std::nothrow) uint8_t[size ? size : 1];
        block.bytes = block.data ? size : 0;
        return block;
    }
    // Takes over a mapping; it is unmapped when this is released.
    static OwnedBytes Adopt(MappedBytes mapping) {
        OwnedBytes block;
        const std::pair<void*, size_t> given = mapping.Release();
        block.data = static_cast<uint8_t*>(given.first);
        block.bytes = given.second;
        block.mapped = block.data != nullptr;
        return block;
    }

    uint8_t* get() const { return data; }
    size_t Size() const { return bytes; }
    bool IsMapping() const { return mapped; }
    explicit operator bool() const { return data != nullptr; }
    // Releases the block; with an array, takes that array (from new[]).
    void reset(uint8_t* array = nullptr) {
        if (mapped)
            MappedBytes::Unmap(data, bytes);
        else
            delete[] data;
        data = array;
        bytes = 0;
        mapped = false;
    }

private:
    uint8_t* data = nullptr;
    size_t bytes = 0;
    bool mapped = false;
};

#endif
