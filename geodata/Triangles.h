// Triangles: triangle strips given vertex by vertex in a free-format strip
// file ("strip"), drawn yellow with flat face normals: pairs of vertices
// skipped while the view moves, one whole strip more per tick while it
// rests.
#ifndef KV_GEODATA_TRIANGLES_H
#define KV_GEODATA_TRIANGLES_H

#include <cstdint>
#include <vector>

#include "scene/Object.h"

class FreeFormatScanner;

class Triangles : public Object {
public:
    static constexpr long kMaxStrips = 1000000;
    static constexpr long kMaxVertices = 10000000;  // a strip

    struct Strip {
        std::vector<float> vertices;  // 3 a vertex
        std::vector<int16_t> normals;  // 3 a vertex, times 32767
        int Size() const { return static_cast<int>(vertices.size() / 3); }
    };

    Triangles();
    ~Triangles() override;

    // The registry's factory.
    static Object* Create();
    // Reads the strip file at path into a fresh object that belongs to no
    // scene and has no window, then drops it: the reader alone, for fuzzing.
    // 0 when the file loads, 1 otherwise.
    static int ReadFromPath(const char* path);
    // The vertices a strip of n vertices sends at step: the pairs 2j, 2j + 1
    // for j = 0, step, 2 x step, ... below n / 2, then the last vertex when n
    // is odd (so an odd strip keeps it).
    static std::vector<int> DrawOrder(int n, int step);
    // The interactive step: 1 (factor near 0) to 5 (factor 1).
    static int InteractiveStep(float factor);

    // Reads the strip file; 0, or 1 with a message for a field that is not a
    // number, a count out of range, or a file that ends early.
    int Load(FILE* stream) override;
    const ObjectTypeRecord* GetTypeRecord() override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // progressIndex := 0, progress := 0.
    void RestartDraw() override;

    int StripCount() const { return static_cast<int>(strips.size()); }
    const Strip& StripAt(int s) const { return strips[s]; }
    int ProgressIndex() const { return progressIndex; }

private:
    // Load's steps.
    bool ReadHeader(FreeFormatScanner& scan, long& count);
    bool ReadStrip(FreeFormatScanner& scan, long s);
    void ComputeNormals();
    void DrawStrip(int s, int step);

    int progressIndex = 0;
    std::vector<Strip> strips;
};

#endif
