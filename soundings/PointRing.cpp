// PointRing: fixed storage, no allocation after construction.
#include "soundings/PointRing.h"

#include <GL/gl.h>

PointRing::PointRing(int n) : capacity(n < 1 ? 1 : n)
{
    points.assign(3 * static_cast<size_t>(capacity), 0.0f);
}

void PointRing::Push(const float p[3])
{
    if (++head >= capacity) {
        head = 0;
        full = true;
    }
    float* slot = &points[3 * static_cast<size_t>(head)];
    slot[0] = p[0];
    slot[1] = p[1];
    slot[2] = p[2];
}

// Before the first wrap the written slots are 1 to head; after it, all.
void PointRing::Draw() const
{
    const int first = full ? 0 : 1;
    const int last = full ? capacity - 1 : head;
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 0.0f, 0.5f);
    glBegin(GL_LINES);
    for (int i = first; i <= last; ++i) {
        const float* p = Slot(i);
        glVertex3f(p[0], p[1], p[2]);
        glVertex3f(p[0], p[1], p[2] + 5.0f);
    }
    glEnd();
}
