// The window's declared drawing state; see DrawBaseline.h.
#include "core/DrawBaseline.h"

#include <GL/gl.h>

#include <algorithm>

namespace {
// The # operand is not macro-expanded, so KV_CAP(GL_FOG) gives {GL_FOG, "GL_FOG"}: the name
// reported is the constant as it is spelled here and cannot drift from its value.
#define KV_CAP(c) {c, #c}
// Apply and Differences both walk this one list. A capability missing here is neither set nor
// checked, even when it stands in enabled, so a new one has to be added here as well.
const std::vector<DrawBaseline::Capability> capabilities = {
    KV_CAP(GL_DEPTH_TEST),     KV_CAP(GL_LIGHTING),       KV_CAP(GL_LIGHT0),
    KV_CAP(GL_COLOR_MATERIAL), KV_CAP(GL_NORMALIZE),      KV_CAP(GL_BLEND),
    KV_CAP(GL_DITHER),         KV_CAP(GL_LIGHT1),         KV_CAP(GL_LIGHT2),
    KV_CAP(GL_LIGHT3),         KV_CAP(GL_LIGHT4),         KV_CAP(GL_LIGHT5),
    KV_CAP(GL_LIGHT6),         KV_CAP(GL_LIGHT7),         KV_CAP(GL_TEXTURE_1D),
    KV_CAP(GL_TEXTURE_2D),     KV_CAP(GL_TEXTURE_GEN_S),  KV_CAP(GL_TEXTURE_GEN_T),
    KV_CAP(GL_LINE_SMOOTH),    KV_CAP(GL_POINT_SMOOTH),   KV_CAP(GL_POLYGON_SMOOTH),
    KV_CAP(GL_LINE_STIPPLE),   KV_CAP(GL_POLYGON_STIPPLE), KV_CAP(GL_CULL_FACE),
    KV_CAP(GL_ALPHA_TEST),     KV_CAP(GL_FOG),            KV_CAP(GL_STENCIL_TEST),
    KV_CAP(GL_SCISSOR_TEST),   KV_CAP(GL_COLOR_LOGIC_OP), KV_CAP(GL_POLYGON_OFFSET_FILL),
    KV_CAP(GL_POLYGON_OFFSET_LINE), KV_CAP(GL_POLYGON_OFFSET_POINT), KV_CAP(GL_AUTO_NORMAL),
    KV_CAP(GL_CLIP_PLANE0),    KV_CAP(GL_CLIP_PLANE1),    KV_CAP(GL_CLIP_PLANE2),
    KV_CAP(GL_CLIP_PLANE3),    KV_CAP(GL_CLIP_PLANE4),    KV_CAP(GL_CLIP_PLANE5),
};
#undef KV_CAP

// Some queries write more than one value, so GL gets room for four and the first is answered. A
// name GL rejects writes nothing, and the answer is then 0.
GLint IntOf(GLenum name) {
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(name, v);
    return v[0];
}

GLfloat FloatOf(GLenum name) {
    GLfloat v[4] = {0, 0, 0, 0};
    glGetFloatv(name, v);
    return v[0];
}
}  // namespace

const std::vector<DrawBaseline::Capability>& DrawBaseline::Capabilities() { return capabilities; }

// Fills in values without calling GL, so it needs no current context. The colour is not set here
// and keeps the white of its member default.
DrawBaseline DrawBaseline::Window() {
    DrawBaseline b;
    b.enabled = {GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_COLOR_MATERIAL, GL_NORMALIZE, GL_BLEND, GL_DITHER};
    b.lineWidth = 1.0f;
    b.pointSize = 1.0f;
    b.shadeModel = GL_SMOOTH;
    b.polygonMode = GL_FILL;
    b.depthFunc = GL_LESS;
    b.depthMask = true;
    // Source times one plus destination times zero is the source alone, so blending can stay
    // enabled while drawing still replaces. An object that wants transparency has only the
    // function to change.
    b.blendSource = GL_ONE;
    b.blendDestination = GL_ZERO;
    // The alpha test itself is off; with this function, an object that enables it and sets nothing
    // more still loses no fragments.
    b.alphaFunc = GL_ALWAYS;
    b.alphaReference = 0.0f;
    b.colourMaterialFace = GL_FRONT_AND_BACK;
    b.colourMaterialMode = GL_AMBIENT_AND_DIFFUSE;
    b.twoSidedLighting = false;
    b.textureMode = GL_MODULATE;
    b.matrixMode = GL_MODELVIEW;
    return b;
}

// Needs a current context. Every setting is written without reading the old one first, so the
// result does not depend on what was drawn before.
void DrawBaseline::Apply() const {
    // The colour first, with colour material off: enabling it then copies
    // the colour into the material.  A colour set while it is on that equals
    // the current one may leave the material as a popped state had it,
    // out of step with the colour (seen on Mesa).
    glDisable(GL_COLOR_MATERIAL);
    // Face and mode must be right before the loop below enables colour material, because enabling
    // copies the colour into whichever material parameters they select at that moment.
    glColorMaterial(colourMaterialFace, colourMaterialMode);
    glColor4fv(colour);
    // Switches off whatever enabled does not list, so a capability an earlier object left on, such
    // as fog, does not leak into the next one.
    for (const Capability& c : capabilities) {
        if (std::find(enabled.begin(), enabled.end(), c.cap) != enabled.end())
            glEnable(c.cap);
        else
            glDisable(c.cap);
    }
    glLineWidth(lineWidth);
    glPointSize(pointSize);
    glShadeModel(shadeModel);
    glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    glDepthFunc(depthFunc);
    glDepthMask(depthMask ? GL_TRUE : GL_FALSE);
    glBlendFunc(blendSource, blendDestination);
    glAlphaFunc(alphaFunc, alphaReference);
    glColorMaterial(colourMaterialFace, colourMaterialMode);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSidedLighting ? GL_TRUE : GL_FALSE);
    // The colour mask and the texture binding have no field in the baseline: their values are
    // fixed here, and Differences tests against the same constants. Change both places together.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(textureMode));
    glMatrixMode(matrixMode);
}

// Only reads the state, so it can be called between drawing steps without disturbing them.
// Capabilities come first, in table order, then the other settings.
std::vector<std::string> DrawBaseline::Differences() const {
    std::vector<std::string> out;
    for (const Capability& c : capabilities) {
        const bool on = std::find(enabled.begin(), enabled.end(), c.cap) != enabled.end();
        if ((glIsEnabled(c.cap) == GL_TRUE) != on) out.push_back(c.name);
    }
    // Widths and sizes are compared exactly: a line width of 1.5 left by an object is reported
    // against 1.0.
    if (FloatOf(GL_LINE_WIDTH) != lineWidth) out.push_back("line width");
    if (FloatOf(GL_POINT_SIZE) != pointSize) out.push_back("point size");
    // GL answers enums as signed integers while the fields are unsigned; the casts only make the
    // types agree.
    if (static_cast<unsigned>(IntOf(GL_SHADE_MODEL)) != shadeModel) out.push_back("shade model");
    // This query writes two values, front and back, so IntOf would lose the second. Lines in front
    // with filled backs must still count as a difference.
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    if (static_cast<unsigned>(modes[0]) != polygonMode || static_cast<unsigned>(modes[1]) != polygonMode)
        out.push_back("polygon mode");
    if (static_cast<unsigned>(IntOf(GL_DEPTH_FUNC)) != depthFunc) out.push_back("depth function");
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    if ((mask == GL_TRUE) != depthMask) out.push_back("depth mask");
    if (static_cast<unsigned>(IntOf(GL_BLEND_SRC)) != blendSource ||
        static_cast<unsigned>(IntOf(GL_BLEND_DST)) != blendDestination)
        out.push_back("blend function");
    if (static_cast<unsigned>(IntOf(GL_ALPHA_TEST_FUNC)) != alphaFunc || FloatOf(GL_ALPHA_TEST_REF) != alphaReference)
        out.push_back("alpha function");
    if (static_cast<unsigned>(IntOf(GL_COLOR_MATERIAL_FACE)) != colourMaterialFace ||
        static_cast<unsigned>(IntOf(GL_COLOR_MATERIAL_PARAMETER)) != colourMaterialMode)
        out.push_back("colour material");
    if ((IntOf(GL_LIGHT_MODEL_TWO_SIDE) != 0) != twoSidedLighting) out.push_back("two-sided lighting");
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    // One closed channel is enough to report the mask.
    if (!colourMask[0] || !colourMask[1] || !colourMask[2] || !colourMask[3]) out.push_back("colour mask");
    if (IntOf(GL_TEXTURE_BINDING_2D) != 0) out.push_back("2-D texture binding");
    GLint envMode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    if (static_cast<unsigned>(envMode) != textureMode) out.push_back("texture mode");
    GLfloat current[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_COLOR, current);
    for (int i = 0; i < 4; ++i)
        if (current[i] != colour[i]) {
            // Stops at the first component that differs, so the name appears once even when all
            // four do.
            out.push_back("current colour");
            break;
        }
    // A material that tracks the colour must hold it too: lit drawing reads
    // the material, not the colour.
    if (std::find(enabled.begin(), enabled.end(), unsigned(GL_COLOR_MATERIAL)) != enabled.end()) {
        GLfloat ambient[4] = {0, 0, 0, 0}, diffuse[4] = {0, 0, 0, 0};
        glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        // With the white baseline, a material still at GL's default diffuse of 0.8 differs from
        // 1.0 at i = 0 and is reported once.
        for (int i = 0; i < 4; ++i)
            if (ambient[i] != colour[i] || diffuse[i] != colour[i]) {
                out.push_back("material colour");
                break;
            }
    }
    if (static_cast<unsigned>(IntOf(GL_MATRIX_MODE)) != matrixMode) out.push_back("matrix mode");
    return out;
}
