// The scene's side of scene files: loading a ".zeb" file into the one scene
// and writing the texture and object lines of "kv buildscene".
#ifndef KV_SCENE_SCENEFILEGLUE_H
#define KV_SCENE_SCENEFILEGLUE_H

#include <string>
#include <vector>
#include <tcl.h>

class Scene3D;

// What a scene listing wrote, and what it could not write: one line each,
// "<name>: <reason>".
struct SceneListing {
    int textures = 0;
    int objects = 0;
    std::vector<std::string> notWritten;
};

// Reads the scene file at file into scene (Scene3D::LoadScene): its
// textures, objects and scripts, each through the scene's own loading.  A
// file already being read (one that lists itself, directly or through
// another) is refused, and so is one that cannot be opened, through the
// message log.
void LoadSceneFile(Scene3D& scene, const char* file, Tcl_Interp* interp);
// One "puts $outfile {path name[*]}" per texture that has a file (colour
// tables, images and their world files, movies), paths relative to dir,
// words quoted where they must be; a named colour table without a file is
// saved into dir first.  Answers false when a line could not be written.
bool WriteSceneTextures(Scene3D& scene, const char* dir, SceneListing& listing);
// One "puts $outfile {path name texture}" per object; objects without a
// file or modified since loading are saved into dir first.  An object that
// could not be saved there is noted in listing, and has no line when it
// has no file to load again.  Objects being deleted are left out.  Answers
// false when a line could not be written.
bool WriteSceneObjects(Scene3D& scene, const char* dir, SceneListing& listing);

#endif
