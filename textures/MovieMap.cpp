// The movie texture: its decoder process and the shared frame buffer, the
// frame upload on the idle pass, the sound handed between movies, and the
// drape.
#include "textures/MovieMap.h"
#include "core/FileCheck.h"

#include "helpers/MovieProtocol.h"
#include "core/Messages.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/StatusLine.h"
#include "textures/PictureSizing.h"
#include "helpers/MovieDecoder.h"
#include "textures/WorldFile.h"
#include "textures/Zb_Raster.h"

namespace {

// The largest frame side a movie texture shows.
const int MaxFrameSide = 2048;

// The movie whose sound is heard: as with one mixer's one music hook, the
// movie played last holds the sound.
MovieMap* heardMovie = nullptr;

// Whether this texture shows frames of width x height.
bool FrameSizeShown(int width, int height) {
    return width <= MaxFrameSide && height <= MaxFrameSide && Zb_Raster::SizeAccepted(width, height);
}

// Whether the file at path can be opened (a movie that cannot is refused
// without a word here, as a picture that cannot is).
bool Readable(const std::string& path) {
    FILE* probe = FileCheck::OpenRegular(path);
    if (!probe) return false;
    std::fclose(probe);
    return true;
}

}  // namespace

MovieMap::MovieMap() {
    kind = TEXTURE_MOVIE;
    SetFileType("", 1, 0);
    built = 0;
}

MovieMap::~MovieMap() { Destroy(); }

int MovieMap::Load() {
    std::string path = GetFullPath();
    size_t dot;
    const std::string extension = WorldFile::Extension(path, dot);
    if (dot == std::string::npos) return 1;
    WorldFile world;
    if (extension == "mgw") {
        path.replace(dot + 1, std::string::npos, "mpg");
        if (OpenForLoad(nullptr)) return 1;
        const int result = world.Read(input, GetFileName());
        CloseInput();
        if (result) return 1;
        if (world.repeat) repeat = 1;
    }
    Destroy();
    if (!Readable(path)) return 1;
    // The decoder checks the movie, reads its headers and decodes a first
    // picture in its own process: whatever it does on this file stays there.
    std::unique_ptr<MovieDecoder> opened(new MovieDecoder());
    const std::string refusal = opened->Open(path, FrameSizeShown);
    if (!refusal.empty()) {
        Messages::RefusePrinted("%s%s\n", path.c_str(), refusal.c_str());
        return 1;
    }
    decoder = std::move(opened);
    moviePath = path;
    stopSaid = false;
    if (Audio() == 2) std::fprintf(stderr, "Unable to open audio!\n");
    imageWidth = decoder->Frames().GetWidth();
    imageHeight = decoder->Frames().GetHeight();
    std::fprintf(stderr, "Allocating %d x %d surface\n", imageWidth, imageHeight);
    world.Place(imageWidth, imageHeight, worldWidth, worldHeight, originX, originY);
    return 0;
}

int MovieMap::LoadOrCreateDefault() { return LoadFileOrDefault("default.tfw", "Creating default image"); }

int MovieMap::Save(const char* path) {
    (void)path;
    return 1;
}

void MovieMap::Build() {
    border = repeat ? 0 : 2;
    const TextureSize size =
        PictureSizing::ChooseTextureSize(imageWidth, imageHeight, border, PictureSizing::ProxyAccepts);
    textureWidth = size.width;
    textureHeight = size.height;
    scaleS = static_cast<float>(imageWidth) / textureWidth;
    scaleT = static_cast<float>(imageHeight) / textureHeight;
    glBindTexture(GL_TEXTURE_2D, NameForBinding());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const size_t bytes = static_cast<size_t>(textureWidth) * textureHeight * 4;
    texels.reset(new (std::nothrow) uint8_t[bytes]);
    if (texels) {
        std::memset(texels.get(), 127, bytes);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.get());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    built = 1;
}

int MovieMap::UpdateFrame() {
    if (!built || !playing || !decoder) return 0;
    const uint8_t* frame = decoder->Frames().TakeFresh();
    if (frame && texels) {
        // A frame bigger than a texture OpenGL refused to make is cut.
        const int w = imageWidth < textureWidth ? imageWidth : textureWidth;
        const int h = imageHeight < textureHeight ? imageHeight : textureHeight;
        glBindTexture(GL_TEXTURE_2D, NameForBinding());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, imageWidth);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, frame);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    if (decoder->CheckEnded()) {
        SayDecoderStopped();
        return 0;
    }
    return decoder->Frames().DecoderPlaying() ? 1 : 0;
}

void MovieMap::Bind() {
    if (!decoder) return;
    if (!built) Build();
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, NameForBinding());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
}

// The frame's rows are top first: t runs from 0 at the frame's top edge
// (originY + worldHeight) to scaleT at its bottom edge (originY), so the
// frame lies upright over its world rectangle whatever the texture's size.
void MovieMap::BindWithTexGen(const double geoRef[3], const float position[3]) {
    (void)position;
    if (!decoder) return;
    if (!built) Build();
    const double spanS = static_cast<double>(textureWidth) / imageWidth * worldWidth;
    const double spanT = static_cast<double>(textureHeight) / imageHeight * worldHeight;
    BindObjectLinear(spanS, -spanT, (geoRef[0] - originX) / spanS, (originY + worldHeight - geoRef[1]) / spanT);
}

void MovieMap::Unbind() {
    if (decoder) UnbindObjectLinear();
}

bool MovieMap::DecoderRunning() const { return decoder && decoder->Running(); }

int MovieMap::DecoderPid() const { return decoder ? static_cast<int>(decoder->GetPid()) : 0; }

std::string MovieMap::StoppedBecause() const {
    if (!decoder || decoder->Running()) return "";
    return moviePath + ": " + decoder->EndWords();
}

void MovieMap::SayDecoderStopped(bool again) {
    if (stopSaid && !again) return;
    stopSaid = true;
    const std::string message = StoppedBecause();
    std::fprintf(stderr, "%s\n", message.c_str());
    StatusLine::Show(message);
}

bool MovieMap::Tell(const char* word) {
    if (decoder->Tell(word)) return true;
    SayDecoderStopped();
    return false;
}

void MovieMap::TakeSound() {
    if (heardMovie == this) return;
    if (heardMovie) heardMovie->Tell(MovieWords::SoundOff);
    heardMovie = this;
    Tell(MovieWords::SoundOn);
}

void MovieMap::Play() {
    if (!decoder) return;
    if (!decoder->Running()) {
        // Said again where the user asked for the movie.
        SayDecoderStopped(true);
        playing = false;
        return;
    }
    if (Audio() == 1) TakeSound();
    playing = Tell(MovieWords::Play);
}

void MovieMap::Stop() {
    if (!decoder) return;
    if (decoder->Running()) Tell(MovieWords::Stop);
    playing = false;
}

void MovieMap::Pause() {
    if (!decoder) return;
    if (decoder->Running()) Tell(MovieWords::Pause);
    playing = false;
}

int MovieMap::Audio() const { return decoder ? decoder->GetAudio() : 0; }

int MovieMap::CurrentFrame() { return decoder ? decoder->Frames().DecoderFrame() : 0; }

void MovieMap::SetLoop(bool loop) {
    if (decoder && decoder->Running()) Tell(loop ? MovieWords::LoopOn : MovieWords::LoopOff);
}

void MovieMap::Destroy() {
    FreeTexels();
    if (heardMovie == this) heardMovie = nullptr;
    decoder.reset();
    moviePath.clear();
    playing = false;
    RenewTextureName();
}

void MovieMap::CreateDefault() {
    imageWidth = imageHeight = 510;
    worldWidth = worldHeight = 1000;
    originX = originY = 0;
    Build();
}

void MovieMap::Print() { PrintSizes(); }

void MovieMap::Display() { DrawTexels(true); }
