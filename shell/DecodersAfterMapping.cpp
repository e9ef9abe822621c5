// Decoders started once the main window is up; see DecodersAfterMapping.h.
#include "shell/DecodersAfterMapping.h"

#include "helpers/DecoderClient.h"
#include "shell/MainWindow.h"
#include "shell/ToglAdapter.h"

int DecodersAfterMapping::HandleEvent(uint32_t code, InteractionEvent* event) {
    (void)event;
    if (started || code != IdleTick) return 0;
    if (!MainWindow::Instance || !ToglAdapter::IsMapped(MainWindow::Instance->GetTogl())) return 0;
    DecoderClient::Instance().StartAhead();
    started = true;
    return 0;
}
