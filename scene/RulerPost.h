// RulerPost: a measuring post planted where the user clicked: a vertical
// line from the clicked height to the zero level of the geographic frame,
// a cross at the clicked point, scale ticks along the post, and a label
// with the point's geographic coordinates.  It is made by the ruler tool
// (or the script) and saved with a scene: a title line, the origin, and for
// a post made by a click the clicked offset.
#ifndef KV_SCENE_RULERPOST_H
#define KV_SCENE_RULERPOST_H

#include <string>
#include <vector>

#include "scene/Object.h"

class RulerPost : public Object {
public:
    // A post without offset or label (the registry's factory).
    RulerPost();
    // The post of a click at scene point (dx, dy, dz) with the scene origin.
    RulerPost(const double origin[3], double dx, double dy, double dz);

    static Object* Create();
    const ObjectTypeRecord* GetTypeRecord() override;
    // Reads the file Write writes; a post without offset line has no label.
    int Load(FILE* stream) override;
    int Write(FILE* stream) override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // The label with its point's coordinates, where the terrain cannot hide it.
    void DrawPostLabel(const DrawContext& context) const;
    void Explain(const uint32_t* hits, int hitCount) override;
    // What it draws, for framing: the post from its foot (local z 0) to the
    // zero level, and the cross at the clicked height, as wide as its
    // widest tick.
    bool GetExtent(double out[6]) override;

    const std::string& Label() const { return label; }
    // " (%8.2f, %8.2f, %8.2f)" of the three numbers.
    static std::string LabelOf(double x, double y, double z);
    // The half-width of a tick at height z: 10, 5, 1 or 0.5.
    static double TickHalfWidth(int z);
    // The heights of the interactive ticks for a view of pixel size p,
    // viewport height and view height (empty above p = 10).
    std::vector<int> InteractiveTicks(double pixelSize, int viewportHeight, double viewZ) const;

private:
    // The post and the cross, in one GL_LINES block already begun.
    void PostAndCross() const;
    void Tick(int z) const;

    double offset[3] = {0, 0, 0};
    std::string label;
};

#endif
