// The scene's side of scene files: loading a ".zeb" file into the one scene
// and writing the texture and object lines of "kv buildscene".
#ifndef KV_SCENE_SCENEFILEGLUE_H
#define KV_SCENE_SCENEFILEGLUE_H

class Scene3D;

// Makes Scene3D::LoadScene read scene files.
void InstallSceneFileGlue();
// One "puts $outfile {path name[*]}" per texture that has a file (colour
// tables, images and their world files, movies), paths relative to dir,
// words quoted where they must be.  Answers false when a line could not be
// written.
bool WriteSceneTextures(Scene3D& scene, const char* dir);
// One "puts $outfile {path name texture}" per object; objects without a
// file or modified since loading are saved into dir first.  Answers false
// when a line could not be written.
bool WriteSceneObjects(Scene3D& scene, const char* dir);

#endif
