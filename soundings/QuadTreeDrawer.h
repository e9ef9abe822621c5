// QuadTreeDrawer: draws a sounding quadtree through a QuadDrawSink: a level
// as a smooth-shaded surface, a row of triangles between each row and the
// row to its south (QuadRowMesh), and every node's square as an outline.
// It draws the values as they are: bringing them up to date first is the
// caller's.
#ifndef KV_SOUNDINGS_QUADTREEDRAWER_H
#define KV_SOUNDINGS_QUADTREEDRAWER_H

#include <cstdint>
#include <vector>

#include "soundings/QuadDrawSink.h"
#include "soundings/QuadLevel.h"
#include "soundings/QuadNode.h"
#include "soundings/QuadRowMesh.h"

class QuadCellViews;
class QuadTreeStore;

class QuadTreeDrawer {
public:
    QuadTreeDrawer(const QuadTreeStore& store, const QuadCellViews& views) : store(store), views(views) {}

    // Draws every row of a level the tree has (1 and above).
    void DrawLevel(int level, QuadDrawSink& sink);
    // Draws one row of the base level.
    void DrawBaseRow(const QuadRow& row, QuadDrawSink& sink) { DrawCellRow(row.first.cell, sink); }
    // Draws every node's square, coarser levels higher: a node of level l
    // at height times the full size of level l - 1.
    void DrawOutlines(double height, QuadDrawSink& sink);
    // Appends to corners the nodes of the triangles a row's drawing draws,
    // for the row that starts at first, three a triangle, in drawing order.
    void RowTriangles(const QuadNode* first, std::vector<const QuadNode*>& corners) const;

private:
    void DrawNodeRow(const QuadNode* first, QuadDrawSink& sink);
    void DrawCellRow(uint32_t first, QuadDrawSink& sink);
    void DrawOutline(const QuadNode* node, double height, QuadDrawSink& sink);
    void DrawCellOutline(uint32_t cell, double height, QuadDrawSink& sink);

    const QuadTreeStore& store;
    const QuadCellViews& views;
    // A row's corners and its triangles as drawn, kept between rows so
    // drawing allocates only to grow.
    std::vector<const QuadNode*> rowCorners;
    std::vector<uint32_t> rowCellCorners;
    QuadRowMesh mesh;
};

#endif
