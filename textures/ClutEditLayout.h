// ClutEditLayout: where the colour-table editor's parts lie, as fractions of
// its width (x) and height (y) from the lower-left corner.  The window draws
// the parts here and the model hit-tests the same places, so a part cannot
// be drawn in one place and clicked in another.
#ifndef KV_TEXTURES_CLUTEDITLAYOUT_H
#define KV_TEXTURES_CLUTEDITLAYOUT_H

namespace ClutEditLayout {

// The overview strip (x 0 .. OverviewRight) shows the whole table with a
// margin of OverviewMargin of its range beyond each end, OverviewSpan of
// the range in all.
constexpr float OverviewRight = 0.1f;
constexpr float OverviewMargin = 0.1f;
constexpr float OverviewSpan = 1.2f;
// The zoomed strip.
constexpr float ZoomedLeft = 0.2f, ZoomedRight = 0.3f;
// The red, green and blue sliders.
constexpr float ChannelLeft[3] = {0.4f, 0.475f, 0.55f};
constexpr float ChannelRight[3] = {0.45f, 0.525f, 0.6f};
// Every slider's track, and its height.
constexpr float SliderBottom = 0.45f, SliderTop = 0.95f, SliderHeight = 0.5f;
// The column of the copy, swap and take buttons, and their rows.
constexpr float ButtonLeft = 0.625f, ButtonRight = 0.675f;
constexpr float CopyBottom = 0.1f, CopyTop = 0.15f;
constexpr float SwapBottom = 0.175f, SwapTop = 0.225f;
constexpr float TakeBottom = 0.25f, TakeTop = 0.3f;
// The hue-saturation field (hue upwards, saturation to the right).
constexpr float HueSaturationLeft = 0.65f, HueSaturationRight = 0.85f, HueSaturationWidth = 0.2f;
// The value slider.
constexpr float ValueLeft = 0.9f, ValueRight = 0.95f;

}  // namespace ClutEditLayout

#endif
