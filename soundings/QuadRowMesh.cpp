/*
 * Draws the triangles Build last made in one indexed GL call, then restores the caller's client
 * array state.
 */
#include "soundings/QuadRowMesh.h"

#include <GL/gl.h>

void QuadRowMesh::DrawArrays() const
{
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // Build must have made a vertex before this.
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), vertices[0].position);
    glNormalPointer(GL_FLOAT, sizeof(Vertex), vertices[0].normal);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, indices.data());
    glPopClientAttrib();
}
