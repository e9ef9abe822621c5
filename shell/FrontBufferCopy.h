// FrontBufferCopy: shows a full redraw by copying the back buffer into the
// front one.  Progressive steps, the cursor and the light's handle draw into
// the front buffer on top of what it holds.  After a swap that is not the
// frame just drawn: Mesa keeps a front buffer of its own, still holding the
// frame of before the last move, and the next front drawing would bring that
// back onto the screen.  A copy leaves the new frame in both buffers.
#ifndef KV_SHELL_FRONTBUFFERCOPY_H
#define KV_SHELL_FRONTBUFFERCOPY_H

class FrontBufferCopy {
public:
    // Copies width x height pixels of the current context's back buffer
    // into its front buffer (each eye's with quad-buffer stereo) and
    // flushes.  The context's state is as it was after.
    static void Copy(int width, int height, bool quadBuffer);
};

#endif
