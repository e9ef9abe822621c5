// The pick information box, written through the script.
#include "scene/ObjectInfoText.h"

#include <string>

#include "core/TclHost.h"

void ObjectInfoText::Clear() { EvalTclWords({"clearObjectInfo"}); }

void ObjectInfoText::Append(const char* text, bool newline) {
    std::string t = text ? text : "";
    if (newline) t += "\n";
    EvalTclWords({"appendObjectInfo", t});
}
