// The program entry: builds the scene, the naming groups, the main window,
// the kv command and the script event bridge, and hands control to Tk.
#include <SDL/SDL.h>
#include <unistd.h>

#include "scene/AddressGroups.h"
#include "shell/KvCommand.h"
#include "shell/MainWindow.h"

int main(int argc, char** argv) {
    ToglWindow::MainProcessId = getpid();
    // SDL's crash handler would take SIGINT/SIGTERM from Tk; keep it off.
    SDL_Init(SDL_INIT_NOPARACHUTE);

    // Root groups in their fixed order: Posable (Object, Window), PROJECTION,
    // Conversion, Animator, Coupling.
    LinkAddressGroups();
    MainWindow::Instance = new MainWindow();
    KvCommand kv;
    MainWindow::Instance->Run(argc, argv);
    return 0;
}
