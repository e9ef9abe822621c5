// DecodersAfterMapping: has the decoders that wait ahead of their requests
// start on the first idle tick that finds the main window mapped, after its
// first frame, instead of at the program's start: each loads GDAL's 170
// libraries, time and memory the window's start would otherwise share.  A
// file read before that starts them itself (DecoderClient).
#ifndef KV_SHELL_DECODERSAFTERMAPPING_H
#define KV_SHELL_DECODERSAFTERMAPPING_H

#include "core/Interactor.h"

class DecodersAfterMapping : public Interactor {
public:
    // On an idle tick with the main window mapped, starts the decoders
    // ahead, once; answers 0, so every event passes on.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;

private:
    bool started = false;
};

#endif
