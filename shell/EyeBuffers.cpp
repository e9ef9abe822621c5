// The buffers of each eye; see EyeBuffers.h.
#include "shell/EyeBuffers.h"

#include <GL/gl.h>

// Maps eyes to OpenGL draw buffers. FullRedraw and Progressive list back and front buffers in
// drawing order, and EyeOf recovers the eye from such a buffer. Call EyeOf before Physical, which
// without a quad buffer folds left and right into one plain buffer and so loses the eye.
int EyeBuffers::FullRedraw(int stereo, int dominantEye, unsigned buffers[2]) {
    if (!stereo) {
        buffers[0] = GL_BACK;
        return 1;
    }
    // The dominant eye is drawn last.
    buffers[0] = dominantEye == 0 ? GL_BACK_RIGHT : GL_BACK_LEFT;
    buffers[1] = dominantEye == 0 ? GL_BACK_LEFT : GL_BACK_RIGHT;
    return 2;
}

int EyeBuffers::Progressive(int stereo, int dominantEye, unsigned buffers[2], int eyes[2]) {
    if (!stereo) {
        buffers[0] = GL_FRONT;
        eyes[0] = 2;
        // Mono leaves the second slots unset, so read no further than the returned count.
        return 1;
    }
    // Value 0 draws right, then left; any other value draws left, then right.
    if (dominantEye == 0) {
        buffers[0] = GL_FRONT_RIGHT;
        eyes[0] = 1;
        buffers[1] = GL_FRONT_LEFT;
        eyes[1] = 0;
    } else {
        buffers[0] = GL_FRONT_LEFT;
        eyes[0] = 0;
        buffers[1] = GL_FRONT_RIGHT;
        eyes[1] = 1;
    }
    return 2;
}

int EyeBuffers::EyeOf(unsigned buffer) {
    if (buffer == GL_BACK_RIGHT || buffer == GL_FRONT_RIGHT) return 1;
    if (buffer == GL_BACK_LEFT || buffer == GL_FRONT_LEFT) return 0;
    // Plain GL_BACK and GL_FRONT end here as mono.
    return 2;
}

unsigned EyeBuffers::Physical(unsigned buffer, bool quadBuffer) {
    if (quadBuffer) return buffer;
    if (buffer == GL_BACK_LEFT || buffer == GL_BACK_RIGHT) return GL_BACK;
    if (buffer == GL_FRONT_LEFT || buffer == GL_FRONT_RIGHT) return GL_FRONT;
    return buffer;
}

bool EyeBuffers::IsFront(unsigned buffer) {
    return buffer == GL_FRONT || buffer == GL_FRONT_LEFT || buffer == GL_FRONT_RIGHT;
}
