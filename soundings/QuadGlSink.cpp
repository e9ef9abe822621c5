// QuadGlSink: a sounding quadtree's drawing handed to the GL.
#include "soundings/QuadDrawSink.h"

#include <GL/gl.h>

// vertices must not be empty, since the array pointers are taken from its first element.
void QuadGlSink::Triangles(const std::vector<QuadRowMesh::Vertex>& vertices, const std::vector<uint32_t>& indices)
{
    // The matching pop restores the caller's array enables and pointers, so none into vertices
    // stays set.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(QuadRowMesh::Vertex), vertices[0].position);
    glNormalPointer(GL_FLOAT, sizeof(QuadRowMesh::Vertex), vertices[0].normal);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, indices.data());
    glPopClientAttrib();
}

// The GL maps a component c to (2c + 1) / 65535, as QuadRowMesh::NormalComponent does: 32767 gives
// 1.
void QuadGlSink::Normal(const int16_t normal[3]) { glNormal3sv(normal); }

void QuadGlSink::BeginOutlines() { glColor3f(1.0f, 1.0f, 1.0f); }

// h is half the side: cx 10 and h 2 span 8 to 12.
void QuadGlSink::Square(double cx, double cy, double h, double z)
{
    glBegin(GL_LINE_LOOP);
    glVertex3d(cx - h, cy - h, z);
    glVertex3d(cx + h, cy - h, z);
    glVertex3d(cx + h, cy + h, z);
    glVertex3d(cx - h, cy + h, z);
    glEnd();
}
