// The colour table as an OpenGL texture, in a context of the test's own
// (an off-screen pbuffer); skipped when there is no display.
#include <gtest/gtest.h>
#include <vector>

#include "core/InputMediator.h"
#include "textures/Clut.h"
#include "textures/TextureStore.h"
#include "GlSuite.h"

namespace {

// The pbuffer's side in pixels.
const int Size = 32;

class ClutGl : public GlSuite<Size> {};

GLint TextureStackDepth() {
    GLint depth = 0;
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depth);
    return depth;
}

}  // namespace

TEST_F(ClutGl, BuildsTheWidestAcceptedTexture) {
    EXPECT_EQ(Clut::ChooseTextureWidth(), 2048);
    Clut clut;
    clut.Build();
    ASSERT_TRUE(clut.IsBuilt());
    EXPECT_EQ(clut.GetTextureWidth(), 2048);
    EXPECT_EQ(clut.GetTextureHeight(), 1);
    EXPECT_DOUBLE_EQ(clut.GetTexScale(), 1.0 / 1000.0);
    EXPECT_DOUBLE_EQ(clut.GetTexOffset(), 1000.0 / 4096.0 + 1000.0 - 1000.0);

    // The uploaded texels are the table's.
    std::vector<uint8_t> readBack(2048 * 4);
    glBindTexture(GL_TEXTURE_1D, clut.GetTextureName());
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_UNSIGNED_BYTE, readBack.data());
    EXPECT_EQ(std::vector<uint8_t>(clut.GetTexels(), clut.GetTexels() + 2048 * 4), readBack);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ClutGl, BindingsLeaveTheMatrixStackAsTheyFoundIt) {
    Clut clut;
    const double geoRef[3] = {0, 0, 250};
    const float position[3] = {0, 0, 0};
    GLint depth = TextureStackDepth();

    clut.Bind();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_EQ(TextureStackDepth(), depth);
    clut.Unbind();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_EQ(TextureStackDepth(), depth);

    clut.BindWithTexGen(geoRef, position);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_EQ(TextureStackDepth(), depth + 1);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    // s = (z + geoRef z - minValue) / range + 1 / (2 width).
    GLdouble m[16];
    glGetDoublev(GL_TEXTURE_MATRIX, m);
    double z = 100;
    EXPECT_NEAR(m[0] * z + m[12], (z + 250 - 0) / 1000 + 1.0 / 4096, 1e-6);  // GL keeps floats
    // A second texgen binding before the unbind does not deepen the stack.
    clut.BindWithTexGen(geoRef, position);
    EXPECT_EQ(TextureStackDepth(), depth + 1);
    clut.Unbind();
    EXPECT_EQ(TextureStackDepth(), depth);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Geometry drawn at a local height with texture-coordinate generation takes
// the colour of the table at its world height.
TEST_F(ClutGl, HeightColoursTheGeometry) {
    Clut clut;
    struct Case { double localZ, geoZ; uint8_t r, g, b; } cases[] = {
        {450, 0, 160, 250, 160},   // 450: the 500 entry
        {150, 300, 160, 250, 160}, // world 450 again
        {-500, 0, 100, 255, 255},  // below the table: its first colour
        {5000, 0, 255, 160, 60},   // above: its last
    };
    const float position[3] = {0, 0, 0};
    for (const Case& c : cases) {
        glViewport(0, 0, Size, Size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10000, 10000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1, 1, 1);
        const double geoRef[3] = {0, 0, c.geoZ};
        clut.BindWithTexGen(geoRef, position);
        glBegin(GL_QUADS);
        glVertex3d(-1, -1, c.localZ);
        glVertex3d(1, -1, c.localZ);
        glVertex3d(1, 1, c.localZ);
        glVertex3d(-1, 1, c.localZ);
        glEnd();
        clut.Unbind();
        glFinish();
        uint8_t pixel[4] = {0, 0, 0, 0};
        glReadPixels(Size / 2, Size / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], c.r) << "local z " << c.localZ;
        EXPECT_EQ(pixel[1], c.g) << "local z " << c.localZ;
        EXPECT_EQ(pixel[2], c.b) << "local z " << c.localZ;
    }
}

namespace {
// Counts TextureChanged notices sent to the window mediator.
struct ChangeCounter : Interactor {
    int count = 0;
    intptr_t datum = 0;
    ChangeCounter() { WindowEventMediator().Add(this, 0); }
    ~ChangeCounter() override { WindowEventMediator().Remove(this, -1); }
    int HandleEvent(uint32_t code, InteractionEvent* event) override {
        if (code == EventCode::TextureChanged()) {
            ++count;
            datum = event ? event->datum1 : 0;
        }
        return 0;
    }
};
}  // namespace

// A range change of a built table is announced once, at the rebuild; a
// change of colours only is not.
TEST_F(ClutGl, RangeChangesAreAnnouncedOnce) {
    ChangeCounter changed;
    Clut clut;
    clut.Build();
    ASSERT_TRUE(clut.IsBuilt());
    EXPECT_EQ(changed.count, 0);
    clut.Rescale(2, 10);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(changed.datum, reinterpret_cast<intptr_t>(&clut));
    clut.FirstEntry()->rgba[0] = 1;
    clut.Build();
    EXPECT_EQ(changed.count, 1);
    clut.AddRamp(3000, 2500, 250);
    EXPECT_EQ(changed.count, 2);
    clut.ResetToSingle();
    EXPECT_EQ(changed.count, 3);
}

// A table first built without a context uploads at its first binding.
TEST_F(ClutGl, BuiltWithoutContextUploadsWhenBound) {
    Clut clut;
    gl->Release();
    clut.Build();
    EXPECT_FALSE(clut.IsBuilt());
    gl->MakeCurrent();
    clut.Bind();
    EXPECT_TRUE(clut.IsBuilt());
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 2048);
    clut.Unbind();
}

// The colour a quad at local height z shows through the table, read at the
// middle of the pbuffer.
static std::vector<int> DrawnColour(Clut& clut, double z) {
    glViewport(0, 0, Size, Size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10000, 10000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 1);
    const double geoRef[3] = {0, 0, 0};
    const float position[3] = {0, 0, 0};
    clut.BindWithTexGen(geoRef, position);
    glBegin(GL_QUADS);
    glVertex3d(-1, -1, z);
    glVertex3d(1, -1, z);
    glVertex3d(1, 1, z);
    glVertex3d(-1, 1, z);
    glEnd();
    clut.Unbind();
    glFinish();
    uint8_t pixel[4] = {0, 0, 0, 0};
    glReadPixels(Size / 2, Size / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2]};
}

// Tables made where no context is current (the scene's built-in one is made
// at start-up) take names of their own from the store at their first
// binding in a context: the default texture, which the views' contexts do
// not share and which each such table would overwrite, stays empty, and
// each table keeps its own colours from the first frame.
TEST_F(ClutGl, MadeWithoutContextTakesANameOfItsOwn) {
    gl->Release();
    Clut builtIn;
    Clut other;
    other.Rescale(1, 5000);  // 5000 .. 6000: height 450 takes its first colour
    for (int k = 0; k < 3; ++k) other.FirstEntry()->rgba[k] = 7;
    EXPECT_EQ(builtIn.GetTextureName(), 0u);
    gl->MakeCurrent();

    EXPECT_EQ(DrawnColour(builtIn, 450), (std::vector<int>{160, 250, 160}));
    EXPECT_EQ(DrawnColour(other, 450), (std::vector<int>{7, 7, 7}));
    EXPECT_EQ(DrawnColour(builtIn, 450), (std::vector<int>{160, 250, 160}));
    EXPECT_NE(builtIn.GetTextureName(), 0u);
    EXPECT_NE(other.GetTextureName(), 0u);
    EXPECT_NE(builtIn.GetTextureName(), other.GetTextureName());
    EXPECT_TRUE(glIsTexture(builtIn.GetTextureName()));
    // The store holds the table under its name: one level of 2048 RGBA texels.
    uint64_t bytes = 0;
    ASSERT_TRUE(TextureStore::Instance().LevelBytesOfId(builtIn.GetSerialId(), bytes));
    EXPECT_EQ(bytes, 2048u * 4u);
    glBindTexture(GL_TEXTURE_1D, 0);
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0) << "a table drew into the default texture";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Display draws the table as a colour bar from the lower-left corner: texel
// 0 holds the lowest entry's colour, texel 1 (value 0.49) already the next.
TEST_F(ClutGl, DisplayDrawsTheColourBar) {
    Clut clut;
    clut.Build();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    clut.Display();
    glFinish();
    uint8_t first[4] = {0}, later[4] = {0};
    glReadPixels(0, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, first);
    glReadPixels(5, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, later);
    EXPECT_EQ(first[0], 100);
    EXPECT_EQ(first[1], 255);
    EXPECT_EQ(later[0], 160);
    EXPECT_EQ(later[1], 100);
}
