// CellTriangles: the height between the nodes of a regular grid of heights,
// on the two triangles each cell is drawn as.  The strips of every terrain
// grid split a cell along its diagonal from (column, row + 1) to
// (column + 1, row), so a height read here lies on the surface drawn.
#ifndef KV_GEODATA_CELLTRIANGLES_H
#define KV_GEODATA_CELLTRIANGLES_H

namespace CellTriangles {

// The height at fractional node position (fx, fy) (column, row) of a grid
// of cols x rows nodes, heightOf(row, column) giving a node's height.
// Answers false outside the grid; a position within 1e-5 of the last column
// or row still lies on it.
template <class HeightOf>
bool HeightAt(double fx, double fy, int cols, int rows, const HeightOf& heightOf, double& out) {
    // West or south of the grid is outside, also within the first cell
    // (truncation toward zero would fold it onto column or row 0).
    if (!(fx >= 0.0 && fx < double(cols) + 1.0 && fy >= 0.0 && fy < double(rows) + 1.0)) return false;
    const int ix = int(fx);
    const int iy = int(fy);
    const double tx = fx - ix;
    const double ty = fy - iy;
    const int ix2 = (ix == cols - 1 && tx < 1e-5) ? ix : ix + 1;
    const int iy2 = (iy == rows - 1 && ty < 1e-5) ? iy : iy + 1;
    if (ix < 0 || iy < 0 || ix2 >= cols || iy2 >= rows) return false;
    const double d = (1.0 - tx) * heightOf(iy2, ix) + tx * heightOf(iy, ix2);
    double e, w;
    if (ty < 1.0 - tx) {
        e = (1.0 - tx) * heightOf(iy, ix) + tx * heightOf(iy, ix2);
        w = ty / (1.0 - tx);
    } else {
        e = (1.0 - tx) * heightOf(iy2, ix) + tx * heightOf(iy2, ix2);
        w = (1.0 - ty) / tx;
    }
    out = (1.0 - w) * e + w * d;
    return true;
}

}  // namespace CellTriangles

#endif
