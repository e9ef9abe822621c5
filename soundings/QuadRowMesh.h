// QuadRowMesh: the triangles between one row of a quadtree level and the row
// to its south, as the sounding quadtree draws them: which triangles a row
// has, from its nodes' east and south links, and the one indexed array they
// are drawn as.  The tree names its nodes (pointers above the base level,
// cell numbers at it) and says how to reach a neighbour and make a vertex;
// the mesh keeps its arrays between rows, so drawing allocates only to grow.
// The drawer hands the arrays to its sink (QuadDrawSink).
#ifndef KV_SOUNDINGS_QUADROWMESH_H
#define KV_SOUNDINGS_QUADROWMESH_H

#include <cstdint>
#include <vector>

#include "soundings/QuadDirections.h"

class QuadRowMesh {
public:
    // A vertex as the GL takes it (single precision, as it keeps a vertex
    // given in double).
    struct Vertex {
        float position[3];
        float normal[3];
    };

    // Appends the corners of a row's triangles, three a triangle, for nodes
    // named by Ref (false for none), from the row's first node, the next
    // node along the row (next) and a node's neighbour in a direction
    // (toward).  For each node n with E its east and S its south neighbour:
    // (n, E, E's south) when E has a south, else (n, S, E) when S exists;
    // then (n, S, S's east) when S has an east, and, at a node without a
    // west neighbour, (n, S, S's west) when S has a west.
    template <class Ref, class Next, class Toward>
    static void Collect(Ref first, Next next, Toward toward, std::vector<Ref>& corners)
    {
        using namespace QuadDirections;
        auto triangle = [&corners](Ref a, Ref b, Ref c) {
            corners.push_back(a);
            corners.push_back(b);
            corners.push_back(c);
        };
        for (Ref n = first; n; n = next(n)) {
            const Ref e = toward(n, ToEast);
            const Ref s = toward(n, ToSouth);
            if (e) {
                if (const Ref es = toward(e, ToSouth)) triangle(n, e, es);
                else if (s) triangle(n, s, e);
            }
            if (s) {
                if (const Ref se = toward(s, ToEast)) triangle(n, s, se);
                if (!toward(n, ToWest))
                    if (const Ref sw = toward(s, ToWest)) triangle(n, s, sw);
            }
        }
    }

    // Makes the triangles of corners (three a triangle, not empty) into one
    // indexed array (Vertices, Indices), each corner's vertex made by
    // vertex(ref, v): the same
    // vertices in the same order as a call a vertex, but a node shared by
    // neighbouring triangles is fetched and lit once, which is most of the
    // cost in a software renderer.  A corner is looked up among the last
    // few vertices made: the triangles of a row walk east, so a shared node
    // recurs within a handful of corners; a node missed there gets a
    // second, equal vertex, which draws the same.
    template <class Ref, class MakeVertex>
    void Build(const std::vector<Ref>& corners, MakeVertex vertex)
    {
        constexpr int Recent = 8;
        Ref recentNode[Recent] = {};
        uint32_t recentIndex[Recent] = {};
        int next = 0;
        vertices.clear();
        indices.clear();
        for (const Ref n : corners) {
            int found = -1;
            for (int k = 0; k < Recent; ++k)
                if (recentNode[k] == n) found = k;
            if (found >= 0) {
                indices.push_back(recentIndex[found]);
                continue;
            }
            const uint32_t index = static_cast<uint32_t>(vertices.size());
            vertices.emplace_back();
            vertex(n, vertices.back());
            indices.push_back(index);
            recentNode[next] = n;
            recentIndex[next] = index;
            next = (next + 1) % Recent;
        }
    }
    const std::vector<Vertex>& Vertices() const { return vertices; }
    const std::vector<uint32_t>& Indices() const { return indices; }

    // Sets a vertex from a node's centre, height and 16-bit normal.
    static void SetVertex(Vertex& v, double cx, double cy, double value, const int16_t normal[3])
    {
        v.position[0] = static_cast<float>(cx);
        v.position[1] = static_cast<float>(cy);
        v.position[2] = static_cast<float>(value);
        for (int i = 0; i < 3; ++i) v.normal[i] = NormalComponent(normal[i]);
    }

private:
    // A 16-bit normal component as immediate mode takes it, (2c + 1) / 65535,
    // in single precision as the GL keeps its current normal.  Handing the
    // GL 16-bit array components instead would convert them as c / 32767
    // and shade a few pixels differently.
    static float NormalComponent(int16_t c) { return (2.0f * c + 1.0f) * (1.0f / 65535.0f); }

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

#endif
