// MovieMap: an MPEG-1 movie shown as a texture.  The movie decodes in a
// process of its own (MovieDecoder, kv-movie) for as long as it is loaded:
// SMPEG there reads the movie's headers, decodes its frames into a frame
// buffer shared with the viewer and plays its sound; while the movie plays,
// every idle pass uploads the newest whole frame from that buffer into the
// texture.  A decoder that crashes or hangs on a damaged file ends only its
// own process: a load is refused with the file's name and how the decoder
// stopped, and a movie that was playing keeps its last frame on the screen
// and says so.  Like an image, a movie can be placed in the world by a world
// file (mgw beside an mpg) and draped over objects.
//
// The decoder first checks the movie (MpegSource) and says the size of its
// frames: files that are no MPEG-1 movie are refused with a message before
// SMPEG sees them, and movies of frames this texture does not show before
// the viewer makes a frame buffer for them.
#ifndef KV_TEXTURES_MOVIEMAP_H
#define KV_TEXTURES_MOVIEMAP_H

#include <memory>
#include <string>

#include "textures/TextureMap.h"

class MovieDecoder;

class MovieMap : public TextureMap {
public:
    // No movie, no texels: binding does nothing.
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
    // Uploads the current frame while the movie plays; 1 when it did.
    int UpdateFrame() override;
    bool IsPlaying() override { return playing; }
    // Starts or resumes the movie (with its sound when there is a device);
    // nothing without a movie.  The movie played last is the one heard.
    // A movie whose decoder stopped says so again and does not play.
    void Play() override;
    // Stops and rewinds.
    void Stop() override;
    // Stops where the movie is.
    void Pause() override;
    void SetLoop(bool loop) override;
    // "PATH: the movie decoder stopped on this file (SIGSEGV)" once the
    // decoder of the loaded movie has ended.
    std::string StoppedBecause() const override;

    // True from a successful Load until Destroy, also after the decoder
    // stopped (the last frame stays).
    bool HasMovie() const { return decoder != nullptr; }
    // True while the movie's decoder process runs.
    bool DecoderRunning() const;
    // The decoder process's id (0 when none).
    int DecoderPid() const;
    // The number of the frame the decoder is at (0 without a movie).
    int CurrentFrame();
    // True when the loaded movie has sound and the decoder opened the
    // audio device for it.
    bool HasAudioDevice() const { return Audio() == 1; }
    bool GetRepeat() const { return repeat != 0; }
    float GetOriginX() const { return originX; }
    float GetOriginY() const { return originY; }

private:
    // Tells the decoder one word; when it has stopped instead, says so
    // (once) and answers false.
    bool Tell(const char* word);
    // Writes StoppedBecause on the error stream and the status line, once
    // (again when again is set).
    void SayDecoderStopped(bool again = false);
    // Makes this the movie that is heard, silencing the one heard before.
    void TakeSound();

    int32_t repeat = 0;
    std::unique_ptr<MovieDecoder> decoder;
    // The loaded movie's sound as its decoder said it (MovieDecoder::GetAudio);
    // 0 without a movie.
    int Audio() const;
    std::string moviePath;
    bool stopSaid = false;
    int32_t border = 0;
    bool playing = false;
    float originX = 0;
    float originY = 0;
};

#endif
