// QuadCellViews: the views of base cells that a sounding quadtree hands
// out.  Base cells are kept in blocks of their own (QuadCell), not as nodes;
// a caller that walks the tree through its accessors is handed a QuadNode
// for a base cell, one for each cell for as long as the cell lives, brought
// up to date whenever it is handed out and after each update of values.  A
// view's north names its cell.  The tree's own work never makes views.
#ifndef KV_SOUNDINGS_QUADCELLVIEWS_H
#define KV_SOUNDINGS_QUADCELLVIEWS_H

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "soundings/QuadNode.h"

class QuadTreeStore;

class QuadCellViews {
public:
    explicit QuadCellViews(const QuadTreeStore& store) : store(store) {}

    // The view of a base cell (none for 0), brought up to date.
    QuadNode* View(uint32_t id) const;
    // The cell a view shows.
    static uint32_t ViewedCell(const QuadNode* view) { return view->north; }
    // Brings every view handed out up to date with its cell.
    void RefreshAll();
    bool Empty() const { return views.empty(); }
    // The view of a cell that moved to another number follows it.
    void Move(uint32_t from, uint32_t to);
    // Forgets the view of a cell that went.
    void Erase(uint32_t id) { views.erase(id); }
    void Clear() { views.clear(); }

private:
    // Copies the cell's record into its view.
    void Refresh(uint32_t id, QuadNode* view) const;

    const QuadTreeStore& store;
    // By cell number.
    mutable std::unordered_map<uint32_t, std::unique_ptr<QuadNode>> views;
};

#endif
