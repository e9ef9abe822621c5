// MovieMap: an MPEG-1 movie shown as a texture.  SMPEG decodes it on a thread
// of its own into a 32-bit SDL surface; while the movie plays, every idle
// pass uploads the surface's frame into the texture, and SDL_mixer plays its
// sound.  Like an image, a movie can be placed in the world by a world file
// (mgw beside an mpg) and draped over objects.
//
// The decoder writes the surface under a mutex that the upload takes too,
// so a frame is never uploaded half written.  The decoder reads the movie
// through a checked view of the file (MpegSource), and a movie is loaded
// only when the decoder paints its first picture in bounded time.
#ifndef KV_TEXTURES_MOVIEMAP_H
#define KV_TEXTURES_MOVIEMAP_H

#include <SDL/SDL.h>
#include <smpeg/smpeg.h>
#include <string>

#include "textures/TextureMap.h"

class MovieMap : public TextureMap {
public:
    // Opens the audio device ("Unable to open audio!" when there is none:
    // pictures play without sound).  No movie, no texels: binding does nothing.
    MovieMap();
    ~MovieMap() override;

    int Load() override;
    int LoadOrCreateDefault() override;
    int Save(const char* path) override;
    void Bind() override;
    void BindWithTexGen(const double geoRef[3], const float position[3]) override;
    void Unbind() override;
    void Build() override;
    void Destroy() override;
    void CreateDefault() override;
    void Print() override;
    void Display() override;
    void UpdateEditor(Tcl_Interp*, float, float, const char*) override {}
    // Uploads the current frame while the movie plays; 1 when it did.
    int UpdateFrame() override;
    bool IsPlaying() override { return playing; }
    // Starts or resumes the movie (with its sound when there is a device);
    // nothing without a movie.
    void Play() override;
    // Stops and rewinds.
    void Stop() override;
    // Stops where the movie is.
    void Pause() override;
    void SetLoop(bool loop) override;

    bool HasMovie() const { return movie != nullptr; }
    // The number of the frame the decoder is at (0 without a movie).
    int CurrentFrame();
    bool HasAudioDevice() const { return audioOpen; }
    bool GetRepeat() const { return repeat != 0; }
    float GetOriginX() const { return originX; }
    float GetOriginY() const { return originY; }

private:
    // True when the decoder paints a first picture in bounded time.
    bool DecodesAFrame();
    bool SurfacePainted();
    // Hands the movie's sound to the mixer.
    void HookSound();

    int32_t repeat = 0;
    SMPEG* movie = nullptr;
    SMPEG_Info info = {};
    SDL_Surface* frameSurface = nullptr;
    SDL_mutex* frameLock = nullptr;
    int32_t border = 0;
    bool playing = false;
    float originX = 0;
    float originY = 0;
    bool audioOpen = false;
};

#endif
