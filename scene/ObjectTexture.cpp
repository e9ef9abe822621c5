// The object's texture: its own, else the scene's current one; binding and
// colour look-up through it.
#include "scene/Object.h"

#include <GL/gl.h>

#include "pose/PosableStateBase.h"
#include "scene/Scene3D.h"
#include "textures/Clut.h"
#include "textures/TextureMap.h"

// Chooses one texture for the object, its own before whatever the scene's slot points to at that
// moment, and reports a newly set choice through TextureChanged. Because the slot is a pointer to
// a pointer, GetTexture follows a switch of the scene's texture with nothing updated here.
// BindTexture and UnbindTexture belong as a pair around drawing: boundTable, set by the first,
// tells the second whether one texture unit or two need releasing.
void Object::SetSceneTextureSlot(TextureMap** slot) {
    sceneTextureSlot = slot;
    if (!ownTexture) TextureChanged(slot ? *slot : nullptr);
}

// Null hands the object back to the scene's texture, as ApplyTexture looks the choice up afresh.
void Object::SetOwnTexture(TextureMap* texture) {
    ownTexture = texture;
    ApplyTexture();
}

void Object::ApplyTexture() { TextureChanged(GetTexture()); }

TextureMap* Object::MakeOwnColourTable() { return nullptr; }

TextureMap* Object::GetTexture() const {
    if (ownTexture) return ownTexture;
    return sceneTextureSlot ? *sceneTextureSlot : nullptr;
}

TextureMap* Object::ColourTableUnderPicture() const {
    TextureMap* chosen = GetTexture();
    if (!chosen || (chosen->GetKind() != TEXTURE_IMAGE && chosen->GetKind() != TEXTURE_MOVIE)) return nullptr;
    TextureMap* current = sceneTextureSlot ? *sceneTextureSlot : nullptr;
    if (current && current->GetKind() == TEXTURE_CLUT) return current;
    // A table the user loaded before the scene's built-in one, which has no
    // file.
    Scene3D* scene = Scene3D::Instance();
    TextureMap* builtIn = nullptr;
    for (int i = 0; scene && scene->GetTextureAt(i); ++i) {
        TextureMap* t = scene->GetTextureAt(i);
        if (t->GetKind() != TEXTURE_CLUT) continue;
        // Given an unnamed table, an image and a named table, the loop remembers the first, skips
        // the second and returns the third.
        if (t->GetName() && *t->GetName()) return t;
        if (!builtIn) builtIn = t;
    }
    return builtIn;
}

void Object::BindTexture(bool plain) {
    TextureMap* texture = GetTexture();
    if (!texture) return;
    // Returns before boundTable is set, so UnbindTexture then releases a single texture.
    if (plain) {
        texture->Bind();
        return;
    }
    static const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float* p = state ? state->GetPosition(PoseCurrentPosition) : nullptr;
    const float* position = p ? p : origin;
    boundTable = ColourTableUnderPicture();
    if (!boundTable) {
        texture->BindWithTexGen(geoRef, position);
        return;
    }
    // Unit 0 colours by height; unit 1 lays the picture over its result
    // (decal), so the table shows where the picture is transparent.
    glActiveTexture(GL_TEXTURE0);
    boundTable->BindWithTexGen(geoRef, position);
    glActiveTexture(GL_TEXTURE1);
    texture->BindWithTexGen(geoRef, position);
    glActiveTexture(GL_TEXTURE0);
}

void Object::UnbindTexture() {
    // Looked up again, not remembered from BindTexture, so the choice must stay the same between
    // the two calls.
    TextureMap* texture = GetTexture();
    if (!boundTable) {
        if (texture) texture->Unbind();
        return;
    }
    glActiveTexture(GL_TEXTURE1);
    if (texture) texture->Unbind();
    glActiveTexture(GL_TEXTURE0);
    boundTable->Unbind();
    boundTable = nullptr;
}

void Object::ColourOfValue(float value, uint8_t rgba[4]) {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 255;
    // The cast yields null for no texture as well as for another kind, which leaves the white set
    // above.
    Clut* clut = dynamic_cast<Clut*>(GetTexture());
    const uint8_t* texel = clut ? clut->TexelFor(value) : nullptr;
    if (texel)
        for (int i = 0; i < 4; ++i) rgba[i] = texel[i];
}

std::string Object::ExplainTextureName() const {
    if (ownTexture && ownTexture->GetName()) return ownTexture->GetName();
    return "<default>";
}
