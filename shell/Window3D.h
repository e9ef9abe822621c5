// Window3D: a 3-D view of the scene in one OpenGL widget: full redraws into
// the back buffer, progressive refinement into the front buffer, redraws on
// notices, keys and the window's own sub-commands.
#ifndef KV_SHELL_WINDOW3D_H
#define KV_SHELL_WINDOW3D_H

#include "shell/ToglWindow.h"

class Scene3D;

class Window3D : public ToglWindow {
public:
    explicit Window3D(Window3D* parent = nullptr);
    ~Window3D() override;

    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    void Run(int argc, char** argv) override;
    void Reshape() override;
    void Display() override;
    int HandleCommand(int objc, Tcl_Obj* const* objv) override;
    const char* ClassName() const override { return "Window3D"; }

    virtual void SetScene(Scene3D* s) { scene = s; }
    virtual void IdleDisplay();
    Scene3D* GetScene() const { return scene; }
    Window3D* GetParent() const { return parent; }

    // The window seen as a 3-D window, or null for another kind.
    static Window3D* FromToglWindow(ToglWindow* window);

    // Whether the display gives quad-buffer stereo; asked once per window.
    bool StereoAvailable();

    // Linked as viewMovesWithWindow.
    static int ViewMovesWithWindow;

protected:
    Scene3D* scene = nullptr;
    Window3D* parent = nullptr;
    int frameState = 0;
    bool progressiveDone = false;
    bool dirty = false;
    int stereoKnown = -1;  // -1 not asked yet, else 0/1
    bool stereoWarned = false;
};

#endif
