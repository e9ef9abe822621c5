// TextureScreen: a flat rectangle standing in the scene that shows an image
// or a movie, like a projection screen (".screen" files).  Its file names a
// texture (and, for stereo, a second one for the right eye); the rectangle
// is as many pixels as the picture, each PIXEL_SIZE units, centred on
// POSITION and facing along SCREEN_NORMAL.  Movies are played, stopped,
// paused and looped by its words, and every change is announced to the
// script through the user event mediator (MovieStateChanged).
#ifndef KV_SCENE_TEXTURESCREEN_H
#define KV_SCENE_TEXTURESCREEN_H

#include <memory>

#include "scene/Object.h"

class TextureScreen : public Object {
public:
    // Corner order: top-left, bottom-left, bottom-right, top-right.
    enum { TopLeft = 0, BottomLeft = 1, BottomRight = 2, TopRight = 3 };

    TextureScreen();
    ~TextureScreen() override;

    // The registry's factory.
    static Object* Create();
    // Reads a screen file on its own (the scene's loading, without the
    // scene): a new screen, or null when the file could not be read.
    static std::unique_ptr<TextureScreen> ReadFile(const char* path);

    // The rectangle of a picture of width x height pixels of pixelSize
    // units, centred on position, facing along normal with up as its
    // up direction.  False (corners untouched) when normal or up has no
    // length, when they are parallel, or when a number is not finite.
    static bool ComputeCorners(const double position[3], const double normal[3], const double up[3],
                               double pixelSize, int width, int height, double corners[4][3]);

    const ObjectTypeRecord* GetTypeRecord() override;
    // Keyword lines, then the texture line(s); 0, or 1 on a bad file.
    int Load(FILE* stream) override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    // Draws once more; progress 1 for the dominant eye or a mono view.
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // Uploads new movie frames; a movie that ended stops the screen.
    void Update() override;
    // play, stop, pause, loop [n]; other words go to Object.
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    int ListCommands(Tcl_Interp* interp) override;

    const double* Corner(int i) const { return corners[i]; }
    TextureMap* LeftTexture() const { return left.get(); }
    TextureMap* RightTexture() const { return right.get(); }
    int ImageWidth() const { return imageWidth; }
    int ImageHeight() const { return imageHeight; }

    // The words announced with MovieStateChanged.
    static const char* const PlayWord;
    static const char* const StopWord;
    static const char* const PauseWord;

private:
    // Reads the keyword lines; false on a bad line.
    bool ReadKeywords(double position[3], double normal[3], double up[3], double& pixelSize);
    // The texture named by the next raw line (relative to the file's
    // directory) or null; eye names it in the message.  ended := the file
    // had no further line.
    std::unique_ptr<TextureMap> ReadTexture(const char* eye, bool& ended);
    // The textures the movie words act on: left and right, or else the
    // object's or scene's texture.
    template <typename Op>
    void ForEachMovie(Op op);
    // Runs the stop command and tells the script.
    void StopAndAnnounce();
    // After an announcement: the status line says why a movie stopped when
    // it stopped by itself (its decoder ended), so the announcement does
    // not hide that.
    void SayWhyMoviesStopped();
    // The texture bound for the eye drawn.
    TextureMap* TextureForEye(int eye) const;
    // Takes the view's height exaggeration off about the screen's centre,
    // so that the screen stands at its own size wherever the exaggerated
    // scene puts its centre.
    void UndoExaggeration() const;

    double corners[4][3] = {};
    double centre[3] = {0, 0, 0};
    std::unique_ptr<TextureMap> left;
    std::unique_ptr<TextureMap> right;
    int imageWidth = 1;
    int imageHeight = 1;
};

#endif
