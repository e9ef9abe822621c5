// QuadDrawCursor: where progressive drawing of a sounding quadtree goes on,
// the next base row to draw.  A level drawn whole restarts it; a row that
// leaves its level while the cursor names it moves the cursor to the row
// after it, so that the cursor never names a freed row.
#ifndef KV_SOUNDINGS_QUADDRAWCURSOR_H
#define KV_SOUNDINGS_QUADDRAWCURSOR_H

#include "soundings/QuadLevel.h"

class QuadDrawCursor {
public:
    // The row the next step draws (none before the first step after a
    // restart, and after the last row).
    QuadRow* At() const { return row; }
    // Starts again at the first row at the next step.
    void Restart() { row = nullptr; }
    // The row to draw now: the one after the last drawn, or first (the
    // level's first row) after a restart; none when there is none.
    QuadRow* Now(QuadRow* first)
    {
        if (!row) row = first;
        return row;
    }
    // Steps past the row just drawn; returns whether a row is left.
    bool Advance()
    {
        row = row ? row->next : nullptr;
        return row != nullptr;
    }
    // Told that a row is about to leave its level.
    void Dropped(const QuadRow* gone)
    {
        if (row == gone) row = gone->next;
    }

private:
    QuadRow* row = nullptr;
};

#endif
