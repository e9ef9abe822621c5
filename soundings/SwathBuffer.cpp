/*
 * Keeps the latest swaths in a fixed-length ring and draws them with OpenGL. AddSwath advances
 * head before it writes, so head is the newest record's slot, and full is set once the ring first
 * wraps. Draw relies on both to tell written slots from untouched ones, and needs a current GL
 * context.
 */
#include "soundings/SwathBuffer.h"

#include <GL/gl.h>
#include <cstdio>

SwathBuffer::SwathBuffer(const float position[3], int n) : records(static_cast<size_t>(n < 1 ? 1 : n))
{
    // Records keep their coordinates unshifted; Draw adds this offset to each vertex.
    offset[0] = position[0];
    offset[1] = position[1];
    offset[2] = position[2];
    std::fprintf(stderr, "Creating SwathBuffer of length %d\n", n);
}

void SwathBuffer::AddSwath(const float (*soundings)[3], int count, float easting, float northing, float roll,
                           float pitch, float heading, float heave)
{
    // With 4 records, swaths fill slots 1, 2 and 3; the fourth wraps to 0 and sets full, and the
    // fifth overwrites slot 1.
    if (++head >= Capacity()) {
        head = 0;
        full = true;
    }
    SwathRecord& r = records[static_cast<size_t>(head)];
    if (count < 0) count = 0;
    // Storage only grows: 200 soundings written over 300 leave 100 old ones behind, so readers
    // must stop at count, not at size().
    if (r.soundings.size() < static_cast<size_t>(count)) r.soundings.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) r.soundings[i] = {soundings[i][0], soundings[i][1], soundings[i][2]};
    r.count = count;
    r.easting = easting;
    r.northing = northing;
    r.roll = roll;
    r.pitch = pitch;
    r.heading = heading;
    r.heave = heave;
}

void SwathBuffer::Draw() const
{
    if (Empty()) return;
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 0.0f, 0.5f);
    // Slot 0 stays unwritten until the ring wraps, so drawing starts at 1 before then.
    const int first = full ? 0 : 1, last = full ? Capacity() - 1 : head;
    glBegin(GL_POINTS);
    for (int i = first; i <= last; ++i) {
        const SwathRecord& r = records[static_cast<size_t>(i)];
        for (int k = 0; k < r.count; ++k)
            glVertex3f(r.soundings[k][0] + offset[0], r.soundings[k][1] + offset[1], r.soundings[k][2] + offset[2]);
    }
    glEnd();
    const SwathRecord& newest = records[static_cast<size_t>(head)];
    // A swath without soundings has no first or last beam to index, so its outline is left out.
    if (newest.count > 0) {
        const auto& a = newest.soundings[0];
        const auto& b = newest.soundings[static_cast<size_t>(newest.count - 1)];
        glBegin(GL_LINE_STRIP);
        glVertex3f(a[0] + offset[0], a[1] + offset[1], a[2] + offset[2]);
        glVertex3f(newest.easting + offset[0], newest.northing + offset[1], newest.heave + offset[2]);
        glVertex3f(b[0] + offset[0], b[1] + offset[1], b[2] + offset[2]);
        glEnd();
    }
}
