// The object's texture choice: its own texture, else the scene's current one.
// Binding and colour look-up arrive with the texture classes.
#include "scene/Object.h"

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

void Object::BindTexture(bool plain) { (void)plain; }

void Object::UnbindTexture() {}

void Object::ColourOfValue(float value, uint8_t rgba[4]) {
    (void)value;
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 255;
}

std::string Object::ExplainTextureName() const { return "<default>"; }
