// MainWindow: the top-level 3-D window (".glwindow").  It places the static
// interactors, loads the -f file on the first idle tick, runs pending remote
// commands, and announces one object menu per registered object type.
#ifndef KV_SHELL_MAINWINDOW_H
#define KV_SHELL_MAINWINDOW_H

#include <memory>
#include <string>
#include "shell/Tool3D.h"
#include "shell/Window3D.h"

class CorbaLink;

class MainWindow : public Window3D {
public:
    MainWindow();
    ~MainWindow() override;

    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    // A view framed on opening a file frames again when the window changes
    // size before the user moved it (the window is maximised as it opens).
    void Reshape() override;
    void Run(int argc, char** argv) override;
    void Init(Tcl_Interp* interp) override;
    void SetScene(Scene3D* s) override;
    const char* ClassName() const override { return "MainWindow"; }

    // Removes a leading "-f FILE" from the arguments and remembers the file.
    void ParseFileOption(int& argc, char**& argv);
    void CreateObjectMenus();
    // Loads a file as the user opens one (-f, File > Load): into an empty
    // scene it comes up framed, as the home view too, unless what it loaded
    // set the view itself (a scene file's scripts).  Any kind of file; what
    // arrives after the load (soundings read a block a frame, swaths) is
    // framed as it comes, until the user moves the view or another load
    // adds an object.
    void OpenFile(const char* file);

    static MainWindow* Instance;

private:
    // While the view is still the one of the opening (openedView), frames
    // it on the scene again: always when asked (the window changed size),
    // else when the scene's box is not the one framed last.  Ends the
    // keeping once the view was moved.
    void KeepOpenedViewFramed(bool always);
    // Before the -f file's load: asks for the window's full size and
    // draws the window and its widgets (a long load would otherwise leave
    // it black).
    void ShowBeforeLoad();

    const char* pendingFile = nullptr;
    bool framedOnOpen = false;  // the view is still the one framed on opening
    bool reframeDue = false;    // what the scene shows may have changed
    bool boxFramed = false;     // framedBox holds the box framed last
    double framedBox[6] = {0, 0, 0, 0, 0, 0};
    PoseInfo openedView;
    CorbaLink* link = nullptr;
    Tool3DPallette palette;
    std::unique_ptr<Tool3D> rulerTool, zoomWindowTool, recordingTool, playbackTool;
};

#endif
