// Whether the recorder is busy; see RecorderQuery.h.
#include "core/RecorderQuery.h"

#include "core/Recorder.h"

bool (*RecorderQuery::Busy)() = nullptr;

bool RecorderQuery::Active() { return Busy ? Busy() : Recorder::Instance().GetState() != Recorder::Idle; }
