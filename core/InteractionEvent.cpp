// The event record, its serial counter and the table of application codes.
#include "core/InteractionEvent.h"
#include "core/Interactor.h"

namespace {
uint32_t serialCounter = 0;

// The allocated codes in their fixed order; built on first use so that every
// unit sees the same values whatever the order of static initialisation.
struct CodeTable {
    uint32_t code[20];
    CodeTable() {
        // Low flag bits as each allocating unit sets them.
        static const uint32_t flags[20] = {6, 0, 0, 0, 0, 0, 6, 6, 2, 2,
                                           2, 6, 6, 6, 6, 6, 6, 6, 6, 6};
        for (int i = 0; i < 20; ++i) code[i] = Interactor::NextEventType() | flags[i];
    }
};

const CodeTable& Table() {
    static const CodeTable table;
    return table;
}
}  // namespace

InteractionEvent::InteractionEvent(uint32_t c, uint32_t count)
    : code(c), serial(serialCounter++), valueCount(count), values(count, 0.0) {}

uint32_t InteractionEvent::NextSerial() { return serialCounter; }

namespace EventCode {
uint32_t InteractorDestroyed() { return Table().code[0]; }
uint32_t ObjectAdded() { return Table().code[1]; }
uint32_t SceneChanged() { return Table().code[2]; }
uint32_t SceneCleared() { return Table().code[3]; }
uint32_t PosableChanged() { return Table().code[4]; }
uint32_t SubWindowChanged() { return Table().code[5]; }
uint32_t ObjectSelected() { return Table().code[6]; }
uint32_t PosableStateDestroyed() { return Table().code[7]; }
uint32_t ViewChanged() { return Table().code[8]; }
uint32_t ViewChangeEnded() { return Table().code[9]; }
uint32_t ViewGeometryChanged() { return Table().code[10]; }
uint32_t InProximity() { return Table().code[11]; }
uint32_t InCloseProximity() { return Table().code[12]; }
uint32_t OutOfProximity() { return Table().code[13]; }
uint32_t OutOfCloseProximity() { return Table().code[14]; }
uint32_t InterpolationBounds() { return Table().code[15]; }
uint32_t TextureChanged() { return Table().code[16]; }
uint32_t ClickEvent() { return Table().code[17]; }
uint32_t DoubleClickEvent() { return Table().code[18]; }
uint32_t MovieStateChanged() { return Table().code[19]; }
}  // namespace EventCode
