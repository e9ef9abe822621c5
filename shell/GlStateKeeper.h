// GlStateKeeper: while long work in the middle of a draw (a picture's
// texture going up band by band) services events, another widget's
// callbacks may make their own GL context current (a reshape, the colour
// table editor's redraw) or set the viewport.  The keeper notes the GLX
// context, drawables and the state an upload and the rest of the draw rely
// on before the events run, and puts them back after, so that the upload
// goes on into the texture it was building.
#ifndef KV_SHELL_GLSTATEKEEPER_H
#define KV_SHELL_GLSTATEKEEPER_H

// Fills LongWorkGate()'s keep and restore with the keeper's.
void InstallGlStateKeeper();

namespace GlStateKeeper {
// Notes what is current now (nested calls keep a stack).
void Keep();
// Makes the last kept context current again, with its texture binding,
// unpack alignment, viewport and matrix mode as they were.
void Restore();
}  // namespace GlStateKeeper

#endif
