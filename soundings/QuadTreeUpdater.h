// QuadTreeUpdater: brings a sounding quadtree's values and normals up to
// date.  An insertion marks the path from its cell to the root; an update
// recomputes each marked node once, bottom-up, and then its normal, the
// same as updating every ancestor after every insertion at a cost per
// sounding that does not grow with the height of the tree.  A large update
// runs on several cores, over subtrees that share nothing, to the same
// result bit for bit.
#ifndef KV_SOUNDINGS_QUADTREEUPDATER_H
#define KV_SOUNDINGS_QUADTREEUPDATER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "soundings/QuadCell.h"
#include "soundings/QuadNode.h"

class QuadCellViews;
class QuadTreeStore;

class QuadTreeUpdater {
public:
    // The updater of store, which brings views up to date after each update.
    QuadTreeUpdater(QuadTreeStore& store, QuadCellViews& views) : store(store), views(views) {}

    // Brings every changed value and normal up to date; threads bounds the
    // threads (1: in order on this thread, the reference; above 1: on that
    // many whatever the size; 0: one for every few tens of thousands of
    // changed nodes, up to the number of cores).
    void Update(unsigned threads);

private:
    // North and west neighbours whose normals an update must still work out.
    struct Stale {
        std::vector<QuadNode*> nodes;
        std::vector<uint32_t> cells;
    };
    std::vector<QuadNode*> MarkedSubtrees(size_t wanted) const;
    void RefreshNode(QuadNode* node);
    void RefreshCell(QuadCell* cell);
    void RefreshNormals(QuadNode* node, int lowest, Stale& stale);
    void ClearMarks(QuadNode* node, int lowest);
    void ComputeNormal(QuadNode* node);
    void ComputeCellNormal(uint32_t cell);
    void CellNormalFrom(uint32_t cell, uint32_t south, uint32_t east);

    QuadTreeStore& store;
    QuadCellViews& views;
};

#endif
