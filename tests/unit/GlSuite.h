// GlSuite: the fixture of a test suite that draws or reads OpenGL state.  One
// context of side x side pixels serves the whole suite: it is made before
// the suite's first test and destroyed, with its display connection, after
// the last, so the tests do not depend on the display taking a quick series
// of new connections.  Every test skips where there is no display.
//
// A suite with more to prepare calls GlSuite's SetUpTestSuite, SetUp and
// TearDownTestSuite from its own, and returns from SetUp when IsSkipped().
#ifndef KV_TESTS_GLSUITE_H
#define KV_TESTS_GLSUITE_H

#include <gtest/gtest.h>

#include "GlTestContext.h"

template <int Side>
class GlSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gl = new GlTestContext(Side); }
    static void TearDownTestSuite() {
        delete gl;
        gl = nullptr;
    }
    void SetUp() override {
        if (!gl || !gl->Ok()) GTEST_SKIP() << "no display for an OpenGL context";
    }

    static inline GlTestContext* gl = nullptr;
};

#endif
