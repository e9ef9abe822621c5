// QuadCellViews: the views of base cells, and a row's first node as one.
#include "soundings/QuadCellViews.h"

#include "soundings/QuadLevel.h"
#include "soundings/QuadTreeStore.h"

// Lets callers walk base cells as if they were nodes, by copying each cell's record into a
// QuadNode kept in a map under the cell's number. View makes that node on the first request and
// refills it on every later one, while RefreshAll refills only those already made. A row's first
// entry converts to its real node if it has one, else to such a view.
QuadRowFirst::operator QuadNode*() const { return node ? node : views ? views->View(cell) : nullptr; }

QuadNode* QuadCellViews::View(uint32_t id) const
{
    if (!id) return nullptr;
    std::unique_ptr<QuadNode>& view = views[id];
    if (!view) view.reset(new QuadNode);
    Refresh(id, view.get());
    return view.get();
}

void QuadCellViews::Refresh(uint32_t id, QuadNode* view) const
{
    const QuadCell* cell = store.Cell(id);
    view->level = 1;
    store.CellCentre(id, view->cx, view->cy);
    view->value = cell->value;
    view->store = cell->Store();
    switch (view->store) {
    case QuadNode::MeanStore:
        view->mean = CellMean{cell->mean.sum, cell->mean.count};
        break;
    case QuadNode::ShallowestStore:
        view->shallowest = cell->shallowest;
        break;
    default:
        view->handler = cell->handler;
    }
    for (int i = 0; i < 3; ++i) view->normal[i] = cell->normal[i];
    view->dirty = cell->dirty;
    // The parent link belongs to the block, shared by its four cells: cell 13 is quadrant 1 of
    // block 3.
    view->parent = store.cells.At(id >> 2)->parent;
    view->north = id;  // a view has no links of its own: this names its cell
}

void QuadCellViews::RefreshAll()
{
    for (auto& entry : views) Refresh(entry.first, entry.second.get());
}

void QuadCellViews::Move(uint32_t from, uint32_t to)
{
    auto view = views.find(from);
    if (view == views.end()) return;
    // Only the owning pointer changes hands, so the node keeps its address and pointers callers
    // hold stay good.
    std::unique_ptr<QuadNode> kept = std::move(view->second);
    views.erase(view);
    views[to] = std::move(kept);
}
