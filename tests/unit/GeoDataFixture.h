// GeoDataFixture: a SceneFixture (a plain interpreter with the user
// interface stand-ins, a scene) with a scratch folder for the tabular data
// sets (points, lines, triangles): Load writes a file and reads it into a
// set, Tell runs a text command on it.  TrianglePixels is a small context seen from above, for
// what the sets paint.
#ifndef KV_TESTS_GEODATAFIXTURE_H
#define KV_TESTS_GEODATAFIXTURE_H

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GlTestContext.h"
#include "SceneFixture.h"
#include "TellScript.h"
#include "TestFiles.h"
#include "scene/Object.h"

class GeoDataFixture : public SceneFixture {
protected:
    // Writes the file and reads it into object; answers Read's result and
    // leaves the error stream in err.
    int Load(Object& object, const std::string& name, const std::string& text) {
        const std::string path = WriteFile(scratch.PathOf(name), text);
        object.SetFilePath(path.c_str());
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const int r = object.Read();
        err = testing::internal::GetCapturedStderr();
        out = testing::internal::GetCapturedStdout();
        return r;
    }
    int Tell(Object& o, const std::string& script) {
        return TellScript(o, interp, script);
    }

    ScratchDir scratch;
    std::string err, out;
};

// Pixels of a width x height context seen from above, one unit a pixel.
class TrianglePixels {
public:
    TrianglePixels(int width, int height) : gl(width, height), width(width), height(height) {
        if (!gl.Ok()) return;
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, 0, height, -2000, 2000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
    }
    bool Ok() const { return gl.Ok(); }
    void Clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void Read() {
        glFinish();
        pixels.assign(size_t(width * height * 4), 0);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    std::vector<int> At(int x, int y) const {
        const uint8_t* p = &pixels[size_t((y * width + x) * 4)];
        return {p[0], p[1], p[2]};
    }
    // Lit pixels with x in [x0, x1).
    int LitIn(int x0, int x1) const {
        int lit = 0;
        for (int y = 0; y < height; ++y)
            for (int x = x0; x < x1; ++x) lit += At(x, y)[0] > 0 ? 1 : 0;
        return lit;
    }

private:
    GlTestContext gl;
    int width, height;
    std::vector<uint8_t> pixels;
};

#endif
