// ObjectInfoText: the information box that says what a pick found, kept by
// the script; objects write to it and a new pick empties it.
#ifndef KV_SCENE_OBJECTINFOTEXT_H
#define KV_SCENE_OBJECTINFOTEXT_H

namespace ObjectInfoText {
// Empties the box (the script's clearObjectInfo).
void Clear();
// Adds text to the box, a line end after it when newline.
void Append(const char* text, bool newline);
}  // namespace ObjectInfoText

#endif
