// kv-movie: decodes one movie for the viewer, in a process of its own, so
// that a decoder that crashes or hangs on a damaged file takes only this
// process with it.
//
//   kv-movie FRAMES_FD
//
// It is started through HelperProcess: the viewer's words (MovieProtocol.h)
// come on standard input, the first of them the request that names the
// movie, and the answers go to standard output; FRAMES_FD is the memory
// file of the shared frame buffer, sized, headed and sealed by the viewer
// for the movie's frame size.  The process reads its request before it
// touches any file (its limits are set by then), checks the movie as the
// viewer did, opens SMPEG on the checked view,
// makes sure a first picture decodes, says "ready" and then plays, pauses,
// stops and loops as told, copying each decoded frame into the shared
// buffer and playing the sound through SDL_mixer.  Once the movie is open
// it is confined (Confinement): no new file beyond the system's, no
// network, no program.  It ends when told to
// quit or when the viewer's end of the socket closes.
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <smpeg/smpeg.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "helpers/HelperProcess.h"
#include "helpers/child/Confinement.h"
#include "core/NumberReaders.h"
#include "core/WholeWrite.h"
#include "helpers/MovieFrames.h"
#include "helpers/MovieProtocol.h"
#include "helpers/movie/MpegSource.h"

namespace {

// How long the decoder may take for a movie's first picture before the
// movie is refused: far more than any picture takes on a loaded machine.
const int FirstFrameMilliseconds = 8000;
// How often the decoder's state is copied into the frame buffer.
const int StateMilliseconds = 10;
// The colour the trial surface is filled with before the first picture: a
// decoded picture changes some pixel of it.
const Uint32 UnpaintedPixel = 0x00030201;

// The one movie of this process.
struct Movie {
    MpegSource source;
    SMPEG* decoder = nullptr;
    SMPEG_Info info = {};
    SDL_Surface* surface = nullptr;
    SDL_mutex* lock = nullptr;
    MovieFrames frames;
    bool audioOpen = false;
    bool heard = true;
    // Told to play and not told to pause or stop since.
    bool told = false;
    // Frames decoded since the movie was opened or rewound, counted here:
    // asking SMPEG (SMPEG_getinfo) while it plays sound reads the audio
    // stream under its decoding thread and stalls the sound.
    int frameCount = 0;
};
Movie movie;

void Say(const std::string& line) {
    if (!WriteWhole(1, line + "\n")) _exit(HelperExit::Done);  // the viewer is gone
}

[[noreturn]] void Refuse(const std::string& reason, const std::string& text = "") {
    Say(std::string(MovieWords::Refused) + " " + reason + (text.empty() ? "" : " " + PrintableMovieText(text)));
    _exit(HelperExit::Refused);
}

// SMPEG draws into a software surface only once SDL video has a mode at
// least as large as the frame (it clips to the mode); the dummy driver
// opens no window.
void OpenVideo(int width, int height) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 ||
        !SDL_SetVideoMode(width, height, 32, SDL_SWSURFACE))
        Refuse(MovieWords::DecoderFailed, std::string("no video mode for the decoder: ") + SDL_GetError());
}

// A decoder on the checked view, or the refusal with SMPEG's own words.
SMPEG* OpenDecoder() {
    SDL_RWops* reader = movie.source.NewReader();
    if (!reader) Refuse(MovieWords::CheckFailed, "cannot be read");
    SMPEG* decoder = SMPEG_new_rwops(reader, &movie.info, 0);
    if (!decoder) Refuse(MovieWords::DecoderFailed, "the decoder cannot open it");
    if (SMPEG_error(decoder)) Refuse(MovieWords::DecoderFailed, SMPEG_error(decoder));
    return decoder;
}

void NoUpdate(SDL_Surface*, int, int, unsigned int, unsigned int) {}

// Each decoded frame, on the decoder's thread: copied whole into the
// shared buffer's back slot and published.
void CopyFrame(SDL_Surface* surface, int, int, unsigned int, unsigned int) {
    uint8_t* slot = movie.frames.Back();
    if (!slot) return;
    const size_t row = static_cast<size_t>(movie.frames.GetWidth()) * 4;
    const uint8_t* pixels = static_cast<const uint8_t*>(surface->pixels);
    for (int y = 0; y < movie.frames.GetHeight(); ++y)
        std::memcpy(slot + y * row, pixels + static_cast<size_t>(y) * surface->pitch, row);
    movie.frames.Publish();
    __atomic_add_fetch(&movie.frameCount, 1, __ATOMIC_RELAXED);
}

bool SurfacePainted() {
    SDL_mutexP(movie.lock);
    const Uint32* pixels = static_cast<const Uint32*>(movie.surface->pixels);
    const size_t count = static_cast<size_t>(movie.surface->pitch / 4) * movie.surface->h;
    const bool painted = std::find_if(pixels, pixels + count, [](Uint32 p) {
                             return (p & 0x00FFFFFF) != UnpaintedPixel;
                         }) != pixels + count;
    SDL_mutexV(movie.lock);
    return painted;
}

// Plays the movie silently until its first picture reaches the surface.
// False when none came in the time allowed or the decoder stopped first.
bool DecodesAFrame() {
    Uint32* pixels = static_cast<Uint32*>(movie.surface->pixels);
    std::fill(pixels, pixels + static_cast<size_t>(movie.surface->pitch / 4) * movie.surface->h, UnpaintedPixel);
    SMPEG_setdisplay(movie.decoder, movie.surface, movie.lock, NoUpdate);
    SMPEG_enableaudio(movie.decoder, 0);
    SMPEG_loop(movie.decoder, 0);
    SMPEG_play(movie.decoder);
    bool painted = false;
    for (int waited = 0; waited < FirstFrameMilliseconds; waited += 5) {
        if ((painted = SurfacePainted())) break;
        // Stopped: one last look, as the picture may have come with the end.
        if (SMPEG_status(movie.decoder) != SMPEG_PLAYING) {
            painted = SurfacePainted();
            break;
        }
        SDL_Delay(5);
    }
    SMPEG_stop(movie.decoder);
    return painted;
}

// Maps the viewer's frame buffer for frames of the movie's size; false when
// the file is not the one the viewer made for them.
bool MapFrames(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) return false;
    const size_t bytes = static_cast<size_t>(status.st_size);
    if (bytes != MovieFrames::BytesFor(movie.info.width, movie.info.height)) return false;
    void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) return false;
    return movie.frames.Attach(base, bytes, movie.info.width, movie.info.height) && movie.frames.HeaderMatches();
}

// Opens the audio device for a movie with sound: 1 open, 2 not possible.
int OpenAudio() {
    movie.audioOpen = Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096) == 0;
    return movie.audioOpen ? 1 : 2;
}

// Hands the movie's sound to the mixer, when it has sound, a device, and
// is the movie the viewer wants heard.
void HookSound() {
    SMPEG_enableaudio(movie.decoder, 0);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!movie.info.has_audio || !movie.audioOpen || !movie.heard ||
        !Mix_QuerySpec(&frequency, &format, &channels))
        return;  // the pictures pace themselves
    SDL_AudioSpec spec;
    std::memset(&spec, 0, sizeof spec);
    spec.freq = frequency;
    spec.format = format;
    spec.channels = static_cast<Uint8>(channels);
    SMPEG_actualSpec(movie.decoder, &spec);
    Mix_HookMusic(SMPEG_playAudioSDL, movie.decoder);
    SMPEG_enableaudio(movie.decoder, 1);
}

void UnhookSound() {
    if (movie.audioOpen) Mix_HookMusic(nullptr, nullptr);
}

// SMPEG_status is asked only while the movie is to play: asked while the
// movie is stopped with looping on, it starts the movie again (without its
// sound, whose decoding then stalls).
void PublishState() {
    movie.frames.SetDecoderState(movie.told && SMPEG_status(movie.decoder) == SMPEG_PLAYING,
                                 __atomic_load_n(&movie.frameCount, __ATOMIC_RELAXED));
}

// Does what one line of the viewer says; false on "quit".
bool Obey(const std::string& line) {
    if (line == MovieWords::Play) {
        HookSound();
        SMPEG_play(movie.decoder);
        movie.told = true;
    } else if (line == MovieWords::Pause) {
        SMPEG_stop(movie.decoder);
        movie.told = false;
    } else if (line == MovieWords::Stop) {
        SMPEG_stop(movie.decoder);
        movie.told = false;
        SMPEG_rewind(movie.decoder);
        __atomic_store_n(&movie.frameCount, 0, __ATOMIC_RELAXED);
    } else if (line == MovieWords::LoopOff || line == MovieWords::LoopOn) {
        SMPEG_loop(movie.decoder, line == MovieWords::LoopOn);
    } else if (line == MovieWords::SoundOff || line == MovieWords::SoundOn) {
        movie.heard = line == MovieWords::SoundOn;
        if (!movie.heard) {
            UnhookSound();
            SMPEG_enableaudio(movie.decoder, 0);
        }
    } else if (line == MovieWords::Quit) {
        return false;
    }
    PublishState();
    Say(MovieWords::Ok);
    return true;
}

// The viewer's words as they come on standard input.
MovieLineReader input;

// Reads more of standard input, waiting at most milliseconds (-1: as long
// as it takes); false when the viewer's end is closed.
bool ReadInput(int milliseconds) {
    pollfd p = {0, POLLIN, 0};
    const int ready = poll(&p, 1, milliseconds);
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    char buffer[4096];
    const ssize_t n = read(0, buffer, sizeof buffer);
    if (n < 0) return errno == EINTR;
    if (n == 0) return false;
    input.Add(buffer, static_cast<size_t>(n));
    return true;
}

// The movie's path from the request; ends the process on a bad one.
std::string ReadRequest() {
    std::string line;
    while (!input.Next(line))
        if (!ReadInput(-1)) _exit(HelperExit::BadRequest);
    const size_t length = ParseMovieRequestLine(line);
    if (length == 0) _exit(HelperExit::BadRequest);
    std::string path;
    while (path.size() < length) {
        std::string chunk;
        if (input.TakeBytes(length - path.size(), chunk))
            path += chunk;
        else if (!ReadInput(-1))
            _exit(HelperExit::BadRequest);
    }
    if (path.find('\0') != std::string::npos) _exit(HelperExit::BadRequest);
    return path;
}

// Checks the movie (MpegSource) and tells the viewer the size of its
// frames; the viewer makes the frame buffer for them and says "frames".
// Ends the process with the check's refusal (its message without the
// file's name, which the viewer puts before it), and quietly when the
// viewer says anything else or goes away.
void CheckMovie(const std::string& path) {
    const std::string problem = movie.source.Open(path);
    if (!problem.empty())
        Refuse(MovieWords::CheckFailed, problem.compare(0, path.size(), path) == 0 ? problem.substr(path.size()) : problem);
    Say(std::string(MovieWords::Size) + " " + std::to_string(movie.source.GetWidth()) + " " +
        std::to_string(movie.source.GetHeight()));
    std::string line;
    while (!input.Next(line))
        if (!ReadInput(-1)) _exit(HelperExit::Done);
    if (line != MovieWords::Frames) _exit(HelperExit::BadRequest);
}

// Answers the viewer until it says quit or goes away; the decoder's state
// is copied into the frame buffer between its words.
void Serve() {
    for (;;) {
        std::string line;
        while (input.Next(line))
            if (!Obey(line)) return;
        if (!ReadInput(StateMilliseconds)) return;
        PublishState();
    }
}

// Opens the checked movie: the audio device (before the decoder, as the
// viewer opened it when it decoded movies itself), SMPEG on the checked
// view, the shared frame buffer, and a first picture decoded on a trial
// decoder.  Ends the process with the refusal when any fails; answers the
// audio word of "ready".
int OpenMovie(int framesFd) {
    const int device = OpenAudio();
    OpenVideo(movie.source.GetWidth(), movie.source.GetHeight());
    movie.decoder = OpenDecoder();
    if (!movie.info.has_video || movie.info.width != movie.source.GetWidth() ||
        movie.info.height != movie.source.GetHeight())
        Refuse(MovieWords::BadSize);
    if (!MapFrames(framesFd)) Refuse(MovieWords::BadSize);
    close(framesFd);
    movie.lock = SDL_CreateMutex();
    movie.surface = SDL_CreateRGBSurface(SDL_SWSURFACE, movie.info.width, movie.info.height, 32, 0x000000FF,
                                         0x0000FF00, 0x00FF0000, 0xFF000000);
    if (!movie.lock || !movie.surface) Refuse(MovieWords::DecoderFailed, "no memory for the frame surface");
    const bool decodes = DecodesAFrame();
    SMPEG_delete(movie.decoder);
    if (!decodes) Refuse(MovieWords::NoPicture);
    // The trial leaves the decoder played: a fresh one plays the movie.
    movie.decoder = OpenDecoder();
    SMPEG_setdisplay(movie.decoder, movie.surface, movie.lock, CopyFrame);
    SMPEG_loop(movie.decoder, 1);
    return movie.info.has_audio ? device : 0;
}

void CloseMovie() {
    UnhookSound();
    SMPEG_stop(movie.decoder);
    SMPEG_delete(movie.decoder);
    if (movie.audioOpen) Mix_CloseAudio();
    SDL_Quit();
}

// The frame buffer's descriptor from the arguments, or -1.
int FdArgument(const char* text) {
    int fd = -1;
    return ReadWholeNumber(text, 3, 1023, fd) ? fd : -1;
}

}  // namespace

int main(int argc, char** argv) {
    HelperExit::ExitOnFailedAllocation();
    if (argc != 2 || FdArgument(argv[1]) < 0) {
        std::fprintf(stderr, "usage: kv-movie FRAMES_FD (started by the viewer)\n");
        return HelperExit::BadRequest;
    }
    // A decoder hung inside SMPEG ends with the viewer all the same.
    if (!Confinement::EndWithParent()) return HelperExit::BadRequest;
    signal(SIGPIPE, SIG_IGN);
    const int framesFd = FdArgument(argv[1]);
    CheckMovie(ReadRequest());
    const int audio = OpenMovie(framesFd);
    // Everything the movie needs is open now (its file, the sound device,
    // the frame buffer): from here on it is confined as kv-decode is, with
    // no folder of its own to read.
    std::string report;
    if (!Confinement::Apply({}, &report))
        Refuse(MovieWords::DecoderFailed, "it could not be confined (" + report + ")");
    Say(std::string(MovieWords::Ready) + " " + std::to_string(movie.info.width) + " " +
        std::to_string(movie.info.height) + " " + std::to_string(audio));
    Serve();
    CloseMovie();
    return HelperExit::Done;
}
