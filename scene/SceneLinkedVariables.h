// SceneLinkedVariables: the scene's state that the user-interface script
// reads and sets through linked Tcl variables: highResMutexHolder (read
// only), drewLowRes, interactivityHint and currentProjection (read only, a
// copy of the scene's projection name kept up to date here), and the
// interactivity option of the script's menu.
#ifndef KV_SCENE_SCENELINKEDVARIABLES_H
#define KV_SCENE_SCENELINKEDVARIABLES_H

#include <string>
#include <tcl.h>

class TclHost;

class SceneLinkedVariables {
public:
    // The scene's variables that are linked, by address.
    struct Addresses {
        Tcl_WideInt* highResHolder;
        int* drewLowRes;
        double* interactivityHint;
    };

    SceneLinkedVariables() = default;
    // Unlinks currentProjection and frees its copy.
    ~SceneLinkedVariables();

    // Links the variables in interp (through linker's LinkVar when given),
    // currentProjection to a copy of projectionName, and adds the
    // interactivity option to the script's menu.  Nothing without interp.
    void Link(Tcl_Interp* interp, TclHost* linker, const Addresses& addresses, const std::string& projectionName);
    // Copies name into the linked currentProjection and tells the script;
    // nothing before Link.
    void SetProjectionName(const std::string& name);

    SceneLinkedVariables(const SceneLinkedVariables&) = delete;
    SceneLinkedVariables& operator=(const SceneLinkedVariables&) = delete;

private:
    char* linkedProjectionName = nullptr;  // the Tcl-linked copy
    Tcl_Interp* linkedInterp = nullptr;
};

#endif
