// PickInteractor: the one interactor that turns clicks in 3-D windows into
// picks.  On a button press, single click or double click it draws the
// pickables registered for that button and kind in OpenGL selection mode
// around the pointer and tells the nearest hit (and any hit at exactly the
// same depth) that it was picked.
#ifndef KV_CORE_PICKINTERACTOR_H
#define KV_CORE_PICKINTERACTOR_H

#include <cstdint>
#include <vector>

#include "core/Interactor.h"
#include "core/Pickable.h"

class PickHost;

class PickInteractor : public Interactor {
public:
    // The one pick interactor, created on first use; it lives for the process.
    static PickInteractor& Instance();

    // Appends pickable to the list of every set bit of every button nibble.
    void Add(Pickable* pickable, PickMask mask);
    // Removes pickable from all nine lists (and from a pick under way).
    void Remove(Pickable* pickable);

    // The process-wide picking switch (tools and anchors own the pointer).
    static void Enable();
    static void Disable();
    static bool IsEnabled();

    // Answers 1 only when a button-1 pick was handled.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;

    // The pickables registered for a kind (1, 2, 4) and button (1 to 3).
    const std::vector<Pickable*>& List(int kind, int button) const;

    // Walks a selection buffer of hitCount records (bufferSize entries),
    // whose first names are indices into table, and tells the nearest
    // pickables; answers true when any Picked answered true.  Records that
    // run past the buffer or name no listed pickable are passed over.
    static bool ProcessHitRecords(const uint32_t* buffer, int bufferSize, int hitCount,
                                  const std::vector<Pickable*>& table, int kind,
                                  InteractionEvent* input);

    // Entries of the selection buffer.
    static constexpr int SelectionBufferSize = 1024;

private:
    PickInteractor();
    ~PickInteractor() override = default;

    // Draws the list of kind and button in selection mode, each pickable
    // from the host's baseline and handed the matrix it draws in; answers
    // whether the list had anything to draw.  The state, the matrices and
    // their stacks end as they were found.
    bool Pick(int kind, int button, InteractionEvent* input, PickHost* host);
    // Leaves selection mode and tells the hits.
    bool ProcessHits(int kind, InteractionEvent* input);

    static int ListIndex(int kind);

    std::vector<Pickable*> lists[3][3];  // [kind: click, press, double][button]
    // Names pushed during the pick under way: a GL name is an index here,
    // since a 32-bit name cannot hold a pointer.
    std::vector<Pickable*> nameTable;
    uint32_t selectionBuffer[SelectionBufferSize];
};

#endif
