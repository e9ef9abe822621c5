// EyeBuffers: which OpenGL buffers a 3-D window draws each eye into.  A full
// redraw draws the back buffers, a progressive step the front ones; in
// stereo both eyes, the dominant one last; side by side (no quad buffer) an
// eye's buffer is the one plain buffer and the eye picks the viewport.
#ifndef KV_SHELL_EYEBUFFERS_H
#define KV_SHELL_EYEBUFFERS_H

class EyeBuffers {
public:
    // The buffers a full redraw draws, in order; returns their count.
    static int FullRedraw(int stereo, int dominantEye, unsigned buffers[2]);
    // The buffers and eyes (0 left, 1 right, 2 mono) of a progressive step,
    // in order; returns their count.
    static int Progressive(int stereo, int dominantEye, unsigned buffers[2], int eyes[2]);
    // The eye a buffer belongs to: 0 left, 1 right, 2 mono.
    static int EyeOf(unsigned buffer);
    // The buffer drawn into: an eye's own buffer with quad-buffer stereo,
    // else the plain front or back buffer.
    static unsigned Physical(unsigned buffer, bool quadBuffer);
    // True for the front buffer and either eye's front buffer.
    static bool IsFront(unsigned buffer);
};

#endif
