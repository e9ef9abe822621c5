// AdoptableArray: a fixed-size array of plain values that either allocated
// its memory itself or adopted memory that someone else allocated, released
// the way that memory needs: a std::vector's storage taken over without a
// copy, or a mapping another process filled (a memfd mapping, released by
// munmap).  Large grids are read once and kept; taking the reader's buffer
// as it stands saves a copy of the whole grid and the peak of holding both.
//
// Memory it allocates itself comes from calloc, so a large zeroed array is
// untouched pages until written: no page is touched twice, and pages that
// stay zero cost nothing.
#ifndef KV_CORE_ADOPTABLEARRAY_H
#define KV_CORE_ADOPTABLEARRAY_H

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

template <typename T>
class AdoptableArray {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");

public:
    // Frees count values at data, however they were allocated.
    using Release = std::function<void(T* data, size_t count)>;
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    AdoptableArray() = default;
    ~AdoptableArray() { clear(); }
    AdoptableArray(const AdoptableArray& other) { *this = other; }
    AdoptableArray(AdoptableArray&& other) noexcept { swap(other); }
    // A copy is an array of its own, whatever the other's memory is.
    AdoptableArray& operator=(const AdoptableArray& other) {
        if (this == &other) return *this;
        AdoptableArray fresh;
        fresh.Allocate(other.count, false);
        std::copy(other.begin(), other.end(), fresh.values);
        swap(fresh);
        return *this;
    }
    AdoptableArray& operator=(AdoptableArray&& other) noexcept {
        AdoptableArray gone(std::move(other));
        swap(gone);
        return *this;
    }

    // count values, each value; throws std::bad_alloc as a vector would.
    void assign(size_t count, T value) {
        AdoptableArray fresh;
        const bool zero = IsZero(value);
        fresh.Allocate(count, zero);
        if (!zero) std::fill(fresh.values, fresh.values + count, value);
        swap(fresh);
    }
    // Frees the values; the array is empty.
    void clear() {
        if (values && release) release(values, count);
        values = nullptr;
        count = 0;
        release = nullptr;
    }
    // Takes count values at data as its own; release frees them when the
    // array is cleared or destroyed.
    void adopt(T* data, size_t n, Release r) {
        clear();
        values = data;
        count = data ? n : 0;
        release = std::move(r);
    }
    // Takes over a vector's storage without copying it.
    void adopt(std::vector<T>&& v) {
        if (v.empty()) {
            clear();
            return;
        }
        auto* kept = new std::vector<T>(std::move(v));
        adopt(kept->data(), kept->size(), [kept](T*, size_t) { delete kept; });
    }

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T* data() { return values; }
    const T* data() const { return values; }
    T& operator[](size_t i) { return values[i]; }
    const T& operator[](size_t i) const { return values[i]; }
    T* begin() { return values; }
    T* end() { return values + count; }
    const T* begin() const { return values; }
    const T* end() const { return values + count; }

    void swap(AdoptableArray& other) noexcept {
        std::swap(values, other.values);
        std::swap(count, other.count);
        std::swap(release, other.release);
    }
    bool operator==(const AdoptableArray& other) const {
        return count == other.count && std::equal(begin(), end(), other.begin());
    }
    bool operator!=(const AdoptableArray& other) const { return !(*this == other); }

private:
    static bool IsZero(const T& value) {
        const T zero{};
        return std::equal(reinterpret_cast<const unsigned char*>(&value),
                          reinterpret_cast<const unsigned char*>(&value) + sizeof(T),
                          reinterpret_cast<const unsigned char*>(&zero));
    }
    // count values of memory of its own, zeroed when zeroed is set.
    void Allocate(size_t n, bool zeroed) {
        clear();
        if (n == 0) return;
        if (n > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        void* p = zeroed ? std::calloc(n, sizeof(T)) : std::malloc(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        values = static_cast<T*>(p);
        count = n;
        release = [](T* data, size_t) { std::free(data); };
    }

    T* values = nullptr;
    size_t count = 0;
    Release release;
};

#endif
