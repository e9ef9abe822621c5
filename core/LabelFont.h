// LabelFont: the bitmap font every label is drawn in, Helvetica 10 with
// GLUT's glyphs and metrics, built into the program so that drawing a label
// needs no GLUT (whose start opens a second display connection and a second
// OpenGL screen before the window can map).
#ifndef KV_CORE_LABELFONT_H
#define KV_CORE_LABELFONT_H

namespace LabelFont {

// Draws text at the current raster position in the current colour, one
// glyph after another, and moves the raster position past it; bytes from
// 128 up are skipped, as GLUT's drawing skips them.  The pixel-store state
// is left as found.
void Draw(const char* text);
// The width in pixels of text's longest line (lines end at '\n'); 0 for
// null or empty text.
int Width(const char* text);
// The advance in pixels of one byte's glyph.
int Advance(unsigned char c);

}  // namespace LabelFont

#endif
