// Arrays that adopt memory they did not allocate: a vector's storage and a
// memfd mapping (as a reader in another process hands its grid over) become
// a terrain grid's heights without a copy and are released their own way,
// once; arrays of their own are zeroed and copy deeply.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "core/AdoptableArray.h"
#include "geodata/GutmGrid.h"

namespace {

// rows x cols floats in a memfd mapping, filled with 10 + node index.
float* MappedHeights(size_t count) {
    const int fd = memfd_create("heights", 0);
    if (fd < 0) return nullptr;
    float* p = nullptr;
    if (ftruncate(fd, off_t(count * sizeof(float))) == 0) {
        void* m = mmap(nullptr, count * sizeof(float), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (m != MAP_FAILED) p = static_cast<float*>(m);
    }
    close(fd);
    if (p)
        for (size_t i = 0; i < count; ++i) p[i] = 10.0f + float(i);
    return p;
}

}  // namespace

TEST(AdoptableArray, AGridAdoptsAMappingWithoutACopyAndUnmapsItOnce) {
    const int cols = 40, rows = 30;
    const size_t count = size_t(cols) * rows;
    float* mapped = MappedHeights(count);
    ASSERT_NE(mapped, nullptr);
    int releases = 0;
    {
        GutmGrid g;
        g.cols = cols;
        g.rows = rows;
        g.cellSize = 5.0f;
        AdoptableArray<float> heights;
        heights.adopt(mapped, count, [&](float* p, size_t n) {
            ++releases;
            EXPECT_EQ(p, mapped);
            EXPECT_EQ(0, munmap(p, n * sizeof(float)));
        });
        ASSERT_EQ(0, g.AdoptHeights(std::move(heights)));
        EXPECT_TRUE(heights.empty());
        EXPECT_EQ(g.heights.data(), mapped);  // the mapping itself, not a copy
        EXPECT_EQ(g.rowEnd.size(), size_t(rows));
        EXPECT_FLOAT_EQ(g.Height(2, 3), 10.0f + 2 * cols + 3);
        g.ComputeNormals(1.0f);
        EXPECT_GT(g.Normal(5, 5)[2], 0);
        EXPECT_EQ(releases, 0);
    }
    EXPECT_EQ(releases, 1);
}

TEST(AdoptableArray, HeightsOfTheWrongCountAreRefusedAndStillReleased) {
    testing::internal::CaptureStderr();
    int releases = 0;
    {
        GutmGrid g;
        g.cols = 4;
        g.rows = 3;
        std::vector<float> values(11, 1.0f);
        AdoptableArray<float> heights;
        heights.adopt(values.data(), values.size(), [&](float*, size_t) { ++releases; });
        EXPECT_EQ(1, g.AdoptHeights(std::move(heights)));
        EXPECT_TRUE(g.heights.empty());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(releases, 1);
    EXPECT_NE(err.find("Can't allocate heights array! Buy more ram!"), std::string::npos) << err;
}

TEST(AdoptableArray, VectorsAreTakenOverAndOwnArraysCopyDeeply) {
    std::vector<float> v = {1, 2, 3};
    const float* storage = v.data();
    AdoptableArray<float> a;
    a.adopt(std::move(v));
    EXPECT_EQ(a.data(), storage);
    ASSERT_EQ(a.size(), 3u);
    AdoptableArray<float> b = a;  // a copy of its own
    EXPECT_NE(b.data(), a.data());
    EXPECT_TRUE(a == b);
    b[1] = 7;
    EXPECT_FLOAT_EQ(a[1], 2);
    AdoptableArray<int16_t> zeros;
    zeros.assign(1 << 20, 0);
    for (int16_t z : zeros) ASSERT_EQ(z, 0);
    zeros.assign(5, 9);
    for (int16_t z : zeros) EXPECT_EQ(z, 9);
    a.clear();
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.begin(), a.end());
}
