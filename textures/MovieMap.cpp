// The movie texture: the SMPEG decoder and its frame surface, the frame
// upload on the idle pass, the sound through SDL_mixer, and the drape.
#include "textures/MovieMap.h"
#include "core/Messages.h"

#include <GL/gl.h>
#include <SDL/SDL_mixer.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "textures/ImageMap.h"
#include "textures/MpegSource.h"
#include "textures/WorldFile.h"
#include "textures/Zb_Raster.h"

namespace {

// The largest frame side a movie texture shows.
const int MaxFrameSide = 2048;

// SMPEG draws into a software surface only once SDL video has a mode, and
// SDL clips every frame it draws to that mode's size: the mode is as large
// as the largest frame.  The dummy driver (unless the user names another)
// opens no window; SDL's quit handlers for SIGINT and SIGTERM are put back to
// what they were, so that an interrupt still ends the program.  True when
// video is ready.
bool EnsureVideoMode() {
    if (SDL_GetVideoSurface()) return true;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    struct sigaction oldInt, oldTerm;
    sigaction(SIGINT, nullptr, &oldInt);
    sigaction(SIGTERM, nullptr, &oldTerm);
    bool ready = SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (ready) ready = SDL_SetVideoMode(MaxFrameSide, MaxFrameSide, 16, SDL_SWSURFACE) != nullptr;
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    if (!ready) std::fprintf(stderr, "Unable to set a video mode for movies: %s\n", SDL_GetError());
    return ready;
}

// How long the decoder may take for a movie's first picture before the
// movie is refused: far more than any picture takes on a loaded machine.
const int FirstFrameMilliseconds = 8000;

// The colour the frame surface is filled with before the first picture:
// a decoded picture changes some pixel of it.
const Uint32 UnpaintedPixel = 0x00030201;

// A decoder reading the checked view of the movie (it owns the reader and
// closes it when deleted), or null after the decoder's message.
SMPEG* OpenDecoder(const MpegSource& source, const std::string& path, SMPEG_Info& info) {
    SDL_RWops* reader = source.NewReader();
    if (!reader) return nullptr;
    SMPEG* decoder = SMPEG_new_rwops(reader, &info, 0);
    if (decoder && SMPEG_error(decoder)) {
        Messages::RefusePrinted("%s: %s\n", path.c_str(), SMPEG_error(decoder));
        SMPEG_delete(decoder);
        decoder = nullptr;
    }
    return decoder;
}

// The decoder's update callback: the texture reads the surface itself.
void NoUpdate(SDL_Surface*, int, int, unsigned int, unsigned int) {}

}  // namespace

MovieMap::MovieMap() {
    kind = TEXTURE_MOVIE;
    SetFileType("", 1, 0);
    frameLock = SDL_CreateMutex();
    audioOpen = Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096) == 0;
    if (!audioOpen) std::fprintf(stderr, "Unable to open audio!\n");
    built = 0;
}

MovieMap::~MovieMap() {
    Destroy();
    if (audioOpen) Mix_CloseAudio();
    if (frameLock) SDL_DestroyMutex(frameLock);
}

// True when some pixel of the frame surface is no longer the unpainted
// colour (alpha aside: only the colour is compared).
bool MovieMap::SurfacePainted() {
    SDL_mutexP(frameLock);
    const Uint32* pixels = static_cast<const Uint32*>(frameSurface->pixels);
    const size_t count = static_cast<size_t>(frameSurface->pitch / 4) * frameSurface->h;
    const bool painted = std::find_if(pixels, pixels + count, [](Uint32 p) {
                             return (p & 0x00FFFFFF) != UnpaintedPixel;
                         }) != pixels + count;
    SDL_mutexV(frameLock);
    return painted;
}

// Plays the movie silently until its first picture reaches the surface, then
// stops it.  False when no picture came within the time allowed or the
// decoder stopped before one.
bool MovieMap::DecodesAFrame() {
    SDL_mutexP(frameLock);
    Uint32* pixels = static_cast<Uint32*>(frameSurface->pixels);
    std::fill(pixels, pixels + static_cast<size_t>(frameSurface->pitch / 4) * frameSurface->h, UnpaintedPixel);
    SDL_mutexV(frameLock);
    SMPEG_enableaudio(movie, 0);
    SMPEG_loop(movie, 0);
    SMPEG_play(movie);
    bool painted = false;
    for (int waited = 0; waited < FirstFrameMilliseconds; waited += 5) {
        if ((painted = SurfacePainted())) break;
        // Stopped: one last look, as the picture may have come with the end.
        if (SMPEG_status(movie) != SMPEG_PLAYING) {
            painted = SurfacePainted();
            break;
        }
        SDL_Delay(5);
    }
    SMPEG_stop(movie);
    return painted;
}

int MovieMap::Load() {
    std::string moviePath = GetFullPath();
    size_t dot;
    const std::string extension = WorldFile::Extension(moviePath, dot);
    if (dot == std::string::npos) return 1;
    WorldFile world;
    if (extension == "mgw") {
        moviePath.replace(dot + 1, std::string::npos, "mpg");
        if (OpenForLoad(nullptr)) return 1;
        const int result = world.Read(input, GetFileName());
        CloseInput();
        if (result) return 1;
        if (world.repeat) repeat = 1;
    }
    Destroy();
    FILE* probe = std::fopen(moviePath.c_str(), "rb");
    if (!probe) return 1;
    std::fclose(probe);
    MpegSource source;
    const std::string problem = source.Open(moviePath);
    if (!problem.empty()) {
        Messages::RefusePrinted("%s\n", problem.c_str());
        return 1;
    }
    if (source.GetWidth() > MaxFrameSide || source.GetHeight() > MaxFrameSide) {
        Messages::RefusePrinted("%s holds no pictures of a size this texture shows\n", moviePath.c_str());
        return 1;
    }
    if (!EnsureVideoMode()) return 1;
    movie = OpenDecoder(source, moviePath, info);
    if (!movie) return 1;
    if (!info.has_video || !Zb_Raster::SizeAccepted(info.width, info.height) || info.width > MaxFrameSide ||
        info.height > MaxFrameSide) {
        Messages::RefusePrinted("%s holds no pictures of a size this texture shows\n", moviePath.c_str());
        Destroy();
        return 1;
    }
    imageWidth = info.width;
    imageHeight = info.height;
    std::fprintf(stderr, "Allocating %d x %d surface\n", imageWidth, imageHeight);
    frameSurface = SDL_CreateRGBSurface(SDL_SWSURFACE, imageWidth, imageHeight, 32, 0x000000FF, 0x0000FF00,
                                        0x00FF0000, 0xFF000000);
    if (!frameSurface) {
        Messages::RefusePrinted("Unable to allocate the movie's surface: %s\n", SDL_GetError());
        Destroy();
        return 1;
    }
    SMPEG_setdisplay(movie, frameSurface, frameLock, NoUpdate);
    // The trial leaves the decoder played: a fresh one plays the movie.
    const bool decodes = DecodesAFrame();
    SMPEG_delete(movie);
    movie = decodes ? OpenDecoder(source, moviePath, info) : nullptr;
    if (!movie) {
        if (!decodes) Messages::RefusePrinted("%s: no picture of this movie could be decoded\n", moviePath.c_str());
        Destroy();
        return 1;
    }
    SMPEG_setdisplay(movie, frameSurface, frameLock, NoUpdate);
    SMPEG_loop(movie, 1);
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
    const TextureSize size = ImageMap::ChooseTextureSize(imageWidth, imageHeight, border, ImageMap::ProxyAccepts);
    textureWidth = size.width;
    textureHeight = size.height;
    scaleS = static_cast<float>(imageWidth) / textureWidth;
    scaleT = static_cast<float>(imageHeight) / textureHeight;
    glBindTexture(GL_TEXTURE_2D, textureName);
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
    if (!built || !playing || !movie || !frameSurface || SMPEG_status(movie) != SMPEG_PLAYING) return 0;
    glBindTexture(GL_TEXTURE_2D, textureName);
    if (texels) {
        // A frame bigger than a texture OpenGL refused to make is cut.
        const int w = imageWidth < textureWidth ? imageWidth : textureWidth;
        const int h = imageHeight < textureHeight ? imageHeight : textureHeight;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, frameSurface->pitch / 4);
        SDL_mutexP(frameLock);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, frameSurface->pixels);
        SDL_mutexV(frameLock);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    return 1;
}

void MovieMap::Bind() {
    if (!frameSurface) return;
    if (!built) Build();
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
}

// The frame's rows are top first: t runs from 0 at the frame's top edge
// (originY + worldHeight) to scaleT at its bottom edge (originY), so the
// frame lies upright over its world rectangle whatever the texture's size.
void MovieMap::BindWithTexGen(const double geoRef[3], const float position[3]) {
    (void)position;
    if (!frameSurface) return;
    if (!built) Build();
    const double spanS = static_cast<double>(textureWidth) / imageWidth * worldWidth;
    const double spanT = static_cast<double>(textureHeight) / imageHeight * worldHeight;
    BindObjectLinear(spanS, -spanT, (geoRef[0] - originX) / spanS, (originY + worldHeight - geoRef[1]) / spanT);
}

void MovieMap::Unbind() {
    if (frameSurface) UnbindObjectLinear();
}

void MovieMap::HookSound() {
    SMPEG_enableaudio(movie, 0);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!audioOpen || !Mix_QuerySpec(&frequency, &format, &channels)) return;  // pictures pace themselves
    SDL_AudioSpec spec;
    std::memset(&spec, 0, sizeof spec);
    spec.freq = frequency;
    spec.format = format;
    spec.channels = static_cast<Uint8>(channels);
    SMPEG_actualSpec(movie, &spec);
    Mix_HookMusic(SMPEG_playAudioSDL, movie);
    SMPEG_enableaudio(movie, 1);
}

void MovieMap::Play() {
    if (!movie) return;
    if (info.has_audio) HookSound();
    SMPEG_play(movie);
    playing = true;
}

void MovieMap::Stop() {
    if (!movie) return;
    SMPEG_stop(movie);
    SMPEG_rewind(movie);
    playing = false;
}

void MovieMap::Pause() {
    if (!movie) return;
    SMPEG_stop(movie);
    playing = false;
}

int MovieMap::CurrentFrame() {
    if (!movie) return 0;
    SMPEG_Info now;
    SMPEG_getinfo(movie, &now);
    return now.current_frame;
}

void MovieMap::SetLoop(bool loop) {
    if (movie) SMPEG_loop(movie, loop ? 1 : 0);
}

void MovieMap::Destroy() {
    FreeTexels();
    if (movie) {
        // The mixer's thread must not pull sound from a decoder that is gone.
        if (audioOpen && Mix_GetMusicHookData() == movie) Mix_HookMusic(nullptr, nullptr);
        SMPEG_stop(movie);
        SMPEG_delete(movie);
        movie = nullptr;
    }
    if (frameSurface) SDL_FreeSurface(frameSurface);
    frameSurface = nullptr;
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
