// ZEB_QuadTree: making and clearing the tree, the drawing it hands its
// drawer and cursor, and its links and inspection as nodes.  Its parts each
// have a source of their own; the area insertion is in ZEB_QuadTreeArea.cpp.
#include "soundings/ZEB_QuadTree.h"

#include <cstdio>

#include "soundings/QuadCellAggregate.h"
#include "soundings/QuadDirections.h"
#include "soundings/QuadTreeNeighbours.h"

using namespace QuadDirections;

// The parts hold references to one another and growth's callback captures this, so a tree has to
// stay where it was made; the header deletes copying. Member order matters too: locator takes
// growth and parents, which are declared before it and so already exist here.
ZEB_QuadTree::ZEB_QuadTree(double cellSize, size_t mostNodes)
    : store(cellSize, mostNodes), locator(store, growth, parents, cellSize)
{
    // The lone cell may be the last one when a level grows above it.
    growth.cellMoved = [this](uint32_t from, uint32_t to) { locator.CellMoved(from, to); };
    static_assert(sizeof(QuadNode) <= 80, "a node record grew");
    std::fprintf(stderr, "Node size: %zu\n", sizeof(QuadNode));
}

ZEB_QuadTree::~ZEB_QuadTree() { Clear(); }

// Also runs when InsertArea leaves the tree empty, so it must leave a tree that can start again,
// not just free memory. The cursor, locator, views and parent index all refer to the store's
// records and are reset along with it.
void ZEB_QuadTree::Clear()
{
    store.Clear();
    cursor.Restart();
    locator.SetLastCell(0);
    views.Clear();
    parents.Clear();
}

void ZEB_QuadTree::DrawLevel(int level, QuadDrawSink& sink)
{
    // The restart and the update come before the level is checked, so they happen even when
    // nothing is drawn; the counters change only for a level that is drawn.
    cursor.Restart();
    UpdateValues();
    level = LevelToDraw(level);
    if (level < 1) return;
    ++counters.levelDraws;
    counters.lastLevelDrawn = level;
    drawer.DrawLevel(level, sink);
}

// A level at or above the root's draws the level below the root; a level
// below 1, or a tree of one level, draws nothing (0).
int ZEB_QuadTree::LevelToDraw(int level) const
{
    if (level < 1) return 0;
    const int top = TopLevel();
    // With the root at level 5, requests for 5 and 9 both become 4, while 3 stays 3. A tree of one
    // level gives 0 and an empty one gives -1, which the return turns into 0.
    if (level >= top) level = top - 1;
    return level < 1 ? 0 : level;
}

int ZEB_QuadTree::DrawNextRow(QuadDrawSink& sink)
{
    if (!TopLevel() || !store.levelByNumber[1]) return 1;
    UpdateValues();
    const QuadRow* row = cursor.Now(store.levelByNumber[1]->rows);
    if (!row) return 1;
    drawer.DrawBaseRow(*row, sink);
    ++counters.rowDraws;
    // The last row is drawn and answered with 1 in the same call, so 1 does not mean that this
    // call drew nothing.
    return cursor.Advance() ? 0 : 1;
}

double ZEB_QuadTree::CellValue(const QuadNode* cell)
{
    return QuadCellAggregate::Value(cell->level == 1 ? cell->store : QuadNode::NoStore, *cell);
}

QuadNode* ZEB_QuadTree::Child(const QuadNode* node, int quadrant) const
{
    // At level 2 children[0] names the block holding the four cells, so the links must not be
    // followed as nodes there.
    if (node->level > 2) return store.Up(node->children[quadrant]);
    return node->level == 2 ? views.View(store.CellAt(node, quadrant)) : nullptr;
}

QuadNode* ZEB_QuadTree::North(const QuadNode* node) const
{
    // A level-1 node is a view, so its links are looked up through the cell it stands for.
    return node->level == 1 ? views.View(store.CellNeighbour(QuadCellViews::ViewedCell(node), ToNorth))
                            : store.Up(node->north);
}

QuadNode* ZEB_QuadTree::South(const QuadNode* node) const
{
    return node->level == 1 ? views.View(store.CellNeighbour(QuadCellViews::ViewedCell(node), ToSouth))
                            : store.Up(node->south);
}

QuadNode* ZEB_QuadTree::East(const QuadNode* node) const
{
    return node->level == 1 ? views.View(store.CellNeighbour(QuadCellViews::ViewedCell(node), ToEast))
                            : store.Up(node->east);
}

QuadNode* ZEB_QuadTree::West(const QuadNode* node) const
{
    return node->level == 1 ? views.View(store.CellNeighbour(QuadCellViews::ViewedCell(node), ToWest))
                            : store.Up(node->west);
}

QuadNode* ZEB_QuadTree::Parent(const QuadNode* node) const
{
    // Even a base cell's parent is a real node, so no view is needed for the result.
    return node->level == 1 ? store.CellParent(QuadCellViews::ViewedCell(node)) : store.Up(node->parent);
}

QuadNode* ZEB_QuadTree::NextInRow(const QuadNode* node) const
{
    return node->level == 1 ? views.View(store.NextCellInRow(QuadCellViews::ViewedCell(node)))
                            : store.Up(node->nextInRow);
}

QuadNode* ZEB_QuadTree::Root()
{
    UpdateValues();
    return store.root ? store.root : views.View(store.rootCell);
}

QuadNode* ZEB_QuadTree::FindNode(unsigned char level, double x, double y)
{
    if (!store.TopContains(x, y)) return nullptr;
    UpdateValues();
    if (!store.root) return level == 1 ? views.View(store.rootCell) : nullptr;
    QuadNode* node = store.root;
    // The descent stops at level 2 at the lowest: asking for level 1 under a level-4 root goes 4,
    // 3, 2, and the cell is looked up below. A level above the root's skips the loop and ends as
    // none.
    while (node && node->level > level && node->level > 2)
        node = store.Up(node->children[QuadTreeStore::Quadrant(node, x, y)]);
    if (!node) return nullptr;
    if (node->level == level) return node;
    return level == 1 && node->level == 2 ? views.View(store.CellAt(node, QuadTreeStore::Quadrant(node, x, y)))
                                          : nullptr;
}

bool ZEB_QuadTree::BaseValue(double x, double y, double& value)
{
    if (!store.TopContains(x, y)) return false;
    UpdateValues();
    // Answers for a tree of one cell, which has no root node and so skips the loop.
    uint32_t id = store.rootCell;
    for (const QuadNode* node = store.root; node;) {
        const int quadrant = QuadTreeStore::Quadrant(node, x, y);
        if (node->level == 2) {
            id = store.CellAt(node, quadrant);
            break;
        }
        node = store.Up(node->children[quadrant]);
    }
    const QuadCell* cell = store.Cell(id);
    // On false, value is left as the caller had it.
    if (!cell || cell->Store() == QuadNode::NoStore) return false;
    value = cell->value;
    return true;
}
