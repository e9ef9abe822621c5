// VerticalScale: the vertical scale of heights shared by all objects (set by
// Object::SetVerticalScale); distinct from each view's height exaggeration.
#ifndef KV_SCENE_VERTICALSCALE_H
#define KV_SCENE_VERTICALSCALE_H

extern float VerticalScale;  // 1.0 at start

#endif
