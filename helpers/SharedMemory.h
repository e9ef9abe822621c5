// SharedMemory and MappedBytes: results too large for a pipe travel in a
// memfd the viewer creates and the child fills; after the child has ended
// the viewer seals its size and maps it, and MappedBytes owns the mapping
// (an object can adopt it; its release is a munmap).
#ifndef KV_HELPERS_SHAREDMEMORY_H
#define KV_HELPERS_SHAREDMEMORY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// A mapping of shared memory, owned: unmapped when destroyed.
class MappedBytes {
public:
    MappedBytes() = default;
    MappedBytes(void* data, size_t size) : data(data), size(size) {}
    ~MappedBytes() { Reset(); }
    MappedBytes(MappedBytes&& other) noexcept { *this = std::move(other); }
    MappedBytes& operator=(MappedBytes&& other) noexcept;
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;

    void* Data() const { return data; }
    size_t Size() const { return size; }
    bool Empty() const { return data == nullptr; }
    // Unmaps now.
    void Reset();
    // Gives the mapping up to a new owner, who must call Unmap(data, size).
    std::pair<void*, size_t> Release();
    static void Unmap(void* data, size_t size);

private:
    void* data = nullptr;
    size_t size = 0;
};

// A memfd: anonymous memory with a descriptor, to hand to a child.
class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory() { Close(); }
    SharedMemory(SharedMemory&& other) noexcept : fd(other.fd) { other.fd = -1; }
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Creates an empty one (the child sizes it); false with the reason.
    bool Create(const char* name, std::string* reason = nullptr);
    // Takes over a descriptor (in a child, one it inherited).
    void Adopt(int descriptor);
    void Close();
    int Fd() const { return fd; }
    bool IsOpen() const { return fd >= 0; }
    // Its size now; -1 when it has none.
    int64_t Size() const;
    // Sets its size (the child does this before mapping to fill it).
    bool Resize(uint64_t bytes, std::string* reason = nullptr);
    // Forbids growing and shrinking from now on, so that a mapping cannot
    // lose its pages; the viewer seals before it maps what a child filled.
    bool SealSize();
    // Maps bytes [0, size) read-write, shared; size must not exceed Size().
    // Empty with the reason on failure.  populate: every page is mapped at
    // once, on several cores (and allocated where the memory has none yet),
    // instead of page by page as it is first touched, which costs less for
    // what a child filled and the caller will touch whole; it fails where
    // memory runs out, instead of a fault at the first touch.
    MappedBytes Map(size_t size, std::string* reason = nullptr, bool populate = false) const;

private:
    int fd = -1;
};

#endif
