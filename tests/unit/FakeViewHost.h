// FakeViewHost: a window as the view manager and the interactors see it, for
// units that need no real widget: an 800 x 600 main window at the origin,
// its own mediator, and the view manager, parent and perspective tracking
// the test sets.
#ifndef KV_TESTS_FAKEVIEWHOST_H
#define KV_TESTS_FAKEVIEWHOST_H

#include "core/InputMediator.h"
#include "shell/ViewManager.h"

class FakeViewHost : public ViewHost {
public:
    FakeViewHost() : mediator(1) {}
    ViewManager* GetViewManager() override { return vm; }
    Window3D* AsWindow3D() override { return nullptr; }
    ToglWindow* AsToglWindow() override { return nullptr; }
    InputMediator& ViewMediator() override { return mediator; }
    ViewHost* ParentView() override { return parent; }
    int ViewScreenX(bool) override { return 0; }
    int ViewScreenY(bool) override { return 0; }
    void MainWindowSize(int& w, int& h) override { w = 800, h = 600; }
    void PreparePick(int) override {}
    Scene3D* ViewScene() override { return nullptr; }
    bool PerspectiveFollowsWindow() override { return followsWindow; }

    InputMediator mediator;
    ViewManager* vm = nullptr;
    ViewHost* parent = nullptr;
    bool followsWindow = false;
};

#endif
