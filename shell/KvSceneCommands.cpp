// The scene sub-commands of "kv": load, create, save, hide, show, delete,
// reload, explain, list, tell, origin and blend threshold.
#include "shell/KvSubcommands.h"

#define KV_SCENE_STUB(name) \
    int name(KvCommand&, Tcl_Interp*, int, Tcl_Obj* const*) { return TCL_OK; }

KV_SCENE_STUB(KvExplainObject)
KV_SCENE_STUB(KvHideObject)
KV_SCENE_STUB(KvShowObject)
KV_SCENE_STUB(KvLoadObject)
KV_SCENE_STUB(KvNewObject)
KV_SCENE_STUB(KvSaveObject)
KV_SCENE_STUB(KvDeleteObject)
KV_SCENE_STUB(KvReloadObject)
KV_SCENE_STUB(KvBuildScene)
KV_SCENE_STUB(KvClearScene)
KV_SCENE_STUB(KvGetObjectTypes)
KV_SCENE_STUB(KvGetObjectExtensions)
KV_SCENE_STUB(KvGetObjExt)
KV_SCENE_STUB(KvTellObject)
KV_SCENE_STUB(KvTellSelectedObject)
KV_SCENE_STUB(KvGetOrigin)
KV_SCENE_STUB(KvSetTransparentBlendThreshold)
