// Numbers read from text as %f reads them, across buffer refills, stopping
// for good at text that is no number.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TestFiles.h"
#include "geodata/TextNumberReader.h"

// Feeds short texts and one long one through temporary streams and checks the values read, the
// lasting stop at a bad word, and what a failed read leaves behind.
TEST(TextNumberReader, ReadsWhatPercentFReads) {
    FILE* f = StreamOf("1 -2.5 +3 .25 -.5 1e3 2.5E-2 007.50 123456789.5 0.000001 \r\n 4\t5\n");
    TextNumberReader r(f);
    const float expect[] = {1, -2.5f, 3, 0.25f, -0.5f, 1000, 0.025f, 7.5f, 123456789.5f, 0.000001f, 4, 5};
    for (float e : expect) {
        float v = -99;
        ASSERT_TRUE(r.NextFloat(v)) << e;
        EXPECT_FLOAT_EQ(e, v);
    }
    // At the end of the text the read fails and must leave the caller's variable alone, hence the
    // 42 afterwards.
    float v = 42;
    EXPECT_FALSE(r.NextFloat(v));
    EXPECT_FLOAT_EQ(42, v);
    std::fclose(f);
}

TEST(TextNumberReader, StopsForGoodAtTextThatIsNoNumber) {
    for (const char* text : {"1 x 2", "1 - 2", "1 . 2", "1 +x"}) {
        FILE* f = StreamOf(text);
        TextNumberReader r(f);
        float v = 0;
        EXPECT_TRUE(r.NextFloat(v));
        EXPECT_FALSE(r.NextFloat(v)) << text;
        // A second failure shows that the 2 in "1 x 2" is not picked up later.
        EXPECT_FALSE(r.NextFloat(v)) << text;
        EXPECT_FLOAT_EQ(1, v);
        std::fclose(f);
    }
}

TEST(TextNumberReader, NumbersAcrossBufferRefills) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += std::to_string(i) + ".5 " + std::to_string(-i) + " ";
    FILE* f = StreamOf(text);
    TextNumberReader r(f, 256);
    for (int i = 0; i < 2000; ++i) {
        // Neither start value is ever an expected answer, so a variable left unset fails the
        // comparison.
        float a = 0;
        int b = 1;
        ASSERT_TRUE(r.NextFloat(a)) << i;
        ASSERT_TRUE(r.NextInt(b)) << i;
        EXPECT_FLOAT_EQ(i + 0.5f, a);
        EXPECT_EQ(-i, b);
    }
    // The blank after the last number must not count as something left to read.
    EXPECT_TRUE(r.AtEnd());
    std::fclose(f);
}
