// The object's texture: its own, else the scene's current one; binding and
// colour look-up through it.
#include "scene/Object.h"

#include "scene/PosableStateBase.h"
#include "textures/Clut.h"
#include "textures/TextureMap.h"

void Object::SetSceneTextureSlot(TextureMap** slot) {
    sceneTextureSlot = slot;
    if (!ownTexture) TextureChanged(slot ? *slot : nullptr);
}

void Object::SetOwnTexture(TextureMap* texture) {
    ownTexture = texture;
    ApplyTexture();
}

void Object::ApplyTexture() { TextureChanged(GetTexture()); }

TextureMap* Object::GetTexture() const {
    if (ownTexture) return ownTexture;
    return sceneTextureSlot ? *sceneTextureSlot : nullptr;
}

void Object::BindTexture(bool plain) {
    TextureMap* texture = GetTexture();
    if (!texture) return;
    if (plain) {
        texture->Bind();
        return;
    }
    static const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float* position = state ? state->GetPosition(PoseCurrentPosition) : nullptr;
    texture->BindWithTexGen(geoRef, position ? position : origin);
}

void Object::UnbindTexture() {
    if (TextureMap* texture = GetTexture()) texture->Unbind();
}

void Object::ColourOfValue(float value, uint8_t rgba[4]) {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 255;
    Clut* clut = dynamic_cast<Clut*>(GetTexture());
    const uint8_t* texel = clut ? clut->TexelFor(value) : nullptr;
    if (texel)
        for (int i = 0; i < 4; ++i) rgba[i] = texel[i];
}

std::string Object::ExplainTextureName() const {
    if (ownTexture && ownTexture->GetName()) return ownTexture->GetName();
    return "<default>";
}
