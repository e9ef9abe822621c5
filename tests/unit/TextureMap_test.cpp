// Texture maps as a family: the factory by file name, serial ids and the
// transparent-blend threshold that every window redraws for.
#include <gtest/gtest.h>
#include <cstdint>

#include "core/InputMediator.h"
#include "core/InteractionEvent.h"
#include "core/Interactor.h"
#include "textures/Clut.h"
#include "textures/TextureMap.h"

namespace {

// Counts one application code sent to the window mediator.
struct CodeCounter : Interactor {
    uint32_t code;
    int count = 0;
    intptr_t datum = 0;
    explicit CodeCounter(uint32_t c) : code(c) { WindowEventMediator().Add(this, 0); }
    ~CodeCounter() override { WindowEventMediator().Remove(this, -1); }
    int HandleEvent(uint32_t c, InteractionEvent* event) override {
        if (c == code) {
            ++count;
            datum = event ? event->datum1 : 0;
        }
        return 0;
    }
};

}  // namespace

TEST(TextureMap, FactoryByExtension) {
    struct Case { const char* name; bool clut; } cases[] = {
        {"heights.clut", true},   {"a.b.clut", true},  {".clut", false}, {"clut", false},
        {"x.CLUT", false},        {"x.Clut", false},   {"x.", false},    {nullptr, false}};
    for (const Case& c : cases) {
        TextureMap* t = TextureMap::CreateForFile(c.name);
        EXPECT_EQ(t != nullptr, c.clut) << (c.name ? c.name : "null");
        if (t) {
            EXPECT_EQ(t->GetKind(), TEXTURE_CLUT);
        }
        delete t;
    }
    // Kinds whose classes are not in this build answer null rather than a
    // texture of another kind.
    for (const char* name : {"a.JPG", "a.Jpg", "a.xyz"}) EXPECT_EQ(TextureMap::CreateForFile(name), nullptr);
}

TEST(TextureMap, SerialIdsAndCoordinates) {
    Clut a, b, c;
    EXPECT_EQ(b.GetSerialId(), a.GetSerialId() + 1);
    EXPECT_EQ(c.GetSerialId(), b.GetSerialId() + 1);
    EXPECT_EQ(TextureSerialCounter, c.GetSerialId() + 1);
    EXPECT_DOUBLE_EQ(a.TexCoordT(0.25f), 0.25 * a.GetScaleT());
}

TEST(TextureMap, ThresholdRedrawsEveryWindow) {
    CodeCounter redraw(EventCode::SceneChanged());
    TextureMap::SetTransparentBlendThreshold(0.5f);
    EXPECT_EQ(TransparentBlendThreshold, 0.5f);
    EXPECT_EQ(redraw.count, 1);
    TextureMap::SetTransparentBlendThreshold(0.0f);
}
