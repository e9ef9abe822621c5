// QuadTreeUpdater: the lazy update of values and normals, on several cores
// for a large one.
#include "soundings/QuadTreeUpdater.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "core/PackedNormal.h"
#include "core/ParallelFor.h"

#include "soundings/QuadDirections.h"
#include "soundings/QuadTreeNeighbours.h"
#include "soundings/QuadCellViews.h"
#include "soundings/QuadTreeStore.h"

using namespace QuadDirections;

namespace {
// dirty while an update runs: bit 1 waits for a new value, bit 2 has one.
constexpr uint8_t WaitsForValue = 1;
constexpr uint8_t Refreshed = 2;
// Marked nodes that are worth a thread of an update: a survey of a million
// soundings (some 84 thousand nodes) is updated fastest on about five
// threads, more of them cost more to start than they save, and one of four
// million on every core.
constexpr size_t NodesPerThread = size_t(1) << 14;
// Subtrees an update is cut into for each thread, so that uneven subtrees
// and cores slowed by other work even out.
constexpr size_t SubtreesPerThread = 8;
}  // namespace

// Values first, bottom-up, then normals, which need the final values of the
// neighbours.  The marked part of the tree is cut at one level into
// subtrees: each subtree's values and normals are written by one thread
// alone, and the few nodes above the cut by this thread.  A node's normal
// also depends on its south and east neighbours, so the north and west
// neighbours of a refreshed node that were not refreshed themselves (they
// may lie in another subtree) are collected and worked out here after.  The
// marks, which tell refreshed nodes, are cleared last, once no thread reads
// them.  The views handed out are brought up to date at the end.
void QuadTreeUpdater::Update(unsigned threads)
{
    if (!store.root) {
        QuadCell* cell = store.Cell(store.rootCell);
        if (!cell || !(cell->dirty & WaitsForValue)) return;
        RefreshCell(cell);
        PackUp(cell->normal);  // a lone cell has no neighbours to slope toward
        cell->dirty = 0;
        store.marked = 0;
        views.RefreshAll();
        return;
    }
    if (!(store.root->dirty & WaitsForValue)) return;
    const unsigned used =
        threads ? threads : unsigned(std::min<size_t>(ParallelFor::Threads(), std::max<size_t>(1, store.marked / NodesPerThread)));
    const bool parallel = used > 1;
    store.marked = 0;
    const std::vector<QuadNode*> subtrees =
        parallel ? MarkedSubtrees(SubtreesPerThread * used) : std::vector<QuadNode*>{store.root};
    const int cut = subtrees.front()->level;
    std::vector<Stale> stale(subtrees.size() + 1);
    auto eachSubtree = [&](const std::function<void(size_t)>& step) {
        ParallelFor::Run(subtrees.size(), 1, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) step(i);
        }, used);
    };
    eachSubtree([&](size_t i) { RefreshNode(subtrees[i]); });
    if (store.root->level > cut) RefreshNode(store.root);  // the subtrees are refreshed already
    eachSubtree([&](size_t i) { RefreshNormals(subtrees[i], 1, stale[i]); });
    if (store.root->level > cut) RefreshNormals(store.root, cut + 1, stale.back());
    for (const Stale& left : stale) {
        for (QuadNode* node : left.nodes) ComputeNormal(node);
        for (uint32_t cell : left.cells) ComputeCellNormal(cell);
    }
    eachSubtree([&](size_t i) { ClearMarks(subtrees[i], 1); });
    if (store.root->level > cut) ClearMarks(store.root, cut + 1);
    if (!views.Empty()) views.RefreshAll();
}

// The marked nodes of the highest level that has at least wanted of them,
// or of level 2.  A marked node whose children are not is left to the part
// of the update above the cut, as its level is.
std::vector<QuadNode*> QuadTreeUpdater::MarkedSubtrees(size_t wanted) const
{
    std::vector<QuadNode*> nodes{store.root}, below;
    while (nodes.size() < wanted && nodes.front()->level > 2) {
        below.clear();
        for (const QuadNode* node : nodes)
            for (uint32_t link : node->children)
                if (QuadNode* child = store.Up(link); child && (child->dirty & WaitsForValue)) below.push_back(child);
        if (below.empty()) break;  // marked nodes whose children are not (a pruned child's parent)
        nodes.swap(below);
    }
    return nodes;
}

// A base cell's value is its aggregate's.
inline void QuadTreeUpdater::RefreshCell(QuadCell* cell)
{
    if (cell->Store() != QuadNode::NoStore) cell->value = QuadTreeStore::CellValue(cell);
    cell->dirty = Refreshed;
}

// Post-order: a node's value is the mean of its children (base cells for a
// node of level 2, taken from its block).
void QuadTreeUpdater::RefreshNode(QuadNode* node)
{
    double sum = 0.0;
    int count = 0;
    if (node->level == 2) {
        if (QuadCellBlock* block = store.cells.At(node->children[0]))
            for (QuadCell& cell : block->cells) {
                if (!cell.IsPresent()) continue;
                if (cell.dirty & WaitsForValue) RefreshCell(&cell);
                sum += cell.value;
                ++count;
            }
    } else {
        for (uint32_t link : node->children) {
            if (!link) continue;
            QuadNode* child = store.Up(link);
            if (child->dirty & WaitsForValue) RefreshNode(child);
            sum += child->value;
            ++count;
        }
    }
    if (count) node->value = sum / count;
    node->dirty = Refreshed;
}

// The normal of node, a refreshed node, and of every refreshed node under
// it down to level lowest, from the final values; appends to stale their
// north and west neighbours that were not refreshed, whose normals slope
// towards them.  Writes only the normals of the nodes it visits.
void QuadTreeUpdater::RefreshNormals(QuadNode* node, int lowest, Stale& stale)
{
    ComputeNormal(node);
    QuadNode* north = store.Up(node->north);
    QuadNode* west = store.Up(node->west);
    if (north && !(north->dirty & Refreshed)) stale.nodes.push_back(north);
    if (west && !(west->dirty & Refreshed)) stale.nodes.push_back(west);
    if (node->level <= lowest) return;
    if (node->level == 2) {
        // The blocks beside are looked up once for the four cells.
        const uint32_t block = node->children[0];
        if (!block) return;
        uint32_t beside[4];
        store.BlocksBeside(node, beside);
        for (int q = 0; q < 4; ++q) {
            const uint32_t id = block * 4 + uint32_t(q);
            const QuadCell* cell = store.Cell(id);
            if (!cell->IsPresent() || !(cell->dirty & Refreshed)) continue;
            CellNormalFrom(id, store.CellBeside(block, beside, q, ToSouth), store.CellBeside(block, beside, q, ToEast));
            const uint32_t n = store.CellBeside(block, beside, q, ToNorth);
            const uint32_t w = store.CellBeside(block, beside, q, ToWest);
            if (n && !(store.Cell(n)->dirty & Refreshed)) stale.cells.push_back(n);
            if (w && !(store.Cell(w)->dirty & Refreshed)) stale.cells.push_back(w);
        }
        return;
    }
    for (uint32_t link : node->children)
        if (QuadNode* child = store.Up(link); child && (child->dirty & Refreshed)) RefreshNormals(child, lowest, stale);
}

// Clears the marks of node and of the refreshed nodes under it down to
// level lowest.
void QuadTreeUpdater::ClearMarks(QuadNode* node, int lowest)
{
    node->dirty = 0;
    if (node->level <= lowest) return;
    if (node->level == 2) {
        if (QuadCellBlock* block = store.cells.At(node->children[0]))
            for (QuadCell& cell : block->cells)
                if (cell.IsPresent() && (cell.dirty & Refreshed)) cell.dirty = 0;
        return;
    }
    for (uint32_t link : node->children)
        if (QuadNode* child = store.Up(link); child && (child->dirty & Refreshed)) ClearMarks(child, lowest);
}

namespace {
// The normal from the slopes toward the east and south neighbours, for a
// node of full size s.
inline void SlopeNormal(double s, double value, double east, double south, int16_t normal[3])
{
    const double a = value - east;
    const double b = south - value;
    const double d = std::sqrt(s * s + a * a + b * b);
    const double n[3] = {a / d, b / d, s / d};
    PackNormal(n, normal);
}
}  // namespace

// The normal from the slopes toward the east and south neighbours; flat when
// either is missing.
inline void QuadTreeUpdater::ComputeNormal(QuadNode* node)
{
    const QuadNode* south = store.Up(node->south);
    const QuadNode* east = store.Up(node->east);
    if (!south || !east) PackUp(node->normal);
    else SlopeNormal(store.halfSizes[node->level], node->value, east->value, south->value, node->normal);
}

// The same for a base cell.
void QuadTreeUpdater::ComputeCellNormal(uint32_t id)
{
    CellNormalFrom(id, store.CellNeighbour(id, ToSouth), store.CellNeighbour(id, ToEast));
}

// A base cell's normal from its south and east neighbours (0 for none).
inline void QuadTreeUpdater::CellNormalFrom(uint32_t id, uint32_t south, uint32_t east)
{
    QuadCell* cell = store.Cell(id);
    if (!south || !east) PackUp(cell->normal);
    else SlopeNormal(store.halfSizes[1], cell->value, store.Cell(east)->value, store.Cell(south)->value, cell->normal);
}
