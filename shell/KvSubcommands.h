// Every sub-command procedure of "kv", each defined in the unit of its family.
#ifndef KV_SHELL_KVSUBCOMMANDS_H
#define KV_SHELL_KVSUBCOMMANDS_H

#include "shell/KvCommand.h"

KvSubcommandProc KvPosable;      // KvPosable.cpp
KvSubcommandProc KvProjection;   // KvProjection.cpp
KvSubcommandProc KvAnimator;     // KvAnimator.cpp
KvSubcommandProc KvAddress;      // KvAddress.cpp
// The scene sub-commands (KvSceneCommands.cpp).
KvSubcommandProc KvExplainObject;
KvSubcommandProc KvHideObject;
KvSubcommandProc KvShowObject;
KvSubcommandProc KvLoadObject;
// Loads as the user opens a file: framed in an empty scene.
KvSubcommandProc KvOpenObject;
KvSubcommandProc KvNewObject;
KvSubcommandProc KvSaveObject;
KvSubcommandProc KvDeleteObject;
KvSubcommandProc KvReloadObject;
KvSubcommandProc KvBuildScene;
KvSubcommandProc KvClearScene;
KvSubcommandProc KvGetObjectTypes;
KvSubcommandProc KvGetObjectExtensions;
KvSubcommandProc KvGetObjExt;
KvSubcommandProc KvTellObject;
KvSubcommandProc KvTellSelectedObject;
KvSubcommandProc KvGetOrigin;
KvSubcommandProc KvSetTransparentBlendThreshold;
KvSubcommandProc KvSaveImage;  // KvSaveImage.cpp
KvSubcommandProc KvSaveFile;   // KvSaveFile.cpp
KvSubcommandProc KvTextureStore;  // KvTextureStore.cpp

#endif
