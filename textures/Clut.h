// Clut: a colour look-up table mapping a value (as a rule a height in metres)
// to an RGBA colour.  Entries are sorted by value; a value takes the colour
// of the first entry whose value is not below it (a stepped table).  Realised
// as a one-dimensional texture whose s coordinate is generated from the
// height of the geometry.  Its file, "clut1.0", has no BEGIN header.
#ifndef KV_TEXTURES_CLUT_H
#define KV_TEXTURES_CLUT_H

#include <cstdint>
#include <functional>
#include <vector>
#include "textures/TextureMap.h"

struct ClutEntry {
    ClutEntry* next = nullptr;
    double value = 0;
    uint8_t rgba[4] = {0, 0, 0, 255};

    ClutEntry() = default;
    ClutEntry(double v, uint8_t r, uint8_t g, uint8_t b, uint8_t a) : value(v), rgba{r, g, b, a} {}
};

class Clut : public TextureMap {
public:
    // The built-in eleven-entry table, 0 .. 1000.
    Clut();
    ~Clut() override;

    int Load() override;
    int LoadOrCreateDefault() override;
    int Save(const char* path) override;
    void Bind() override;
    void BindWithTexGen(const double geoRef[3], const float position[3]) override;
    void Unbind() override;
    void Build() override;
    // Frees every entry (the value range is kept) and renews the texture
    // name; the texel buffer and its width stay.
    void Destroy() override;
    // Inserts the eleven built-in entries (on top of what is there).
    void CreateDefault() override;
    // The entry lines of the file format, on standard output.
    void Print() override;
    // The table as a 100-row colour bar at the window's lower-left corner.
    void Display() override;

    // Whether the colour-table editor changed the table since it was read
    // or last saved (a scene saved with it must keep the edits).
    bool Edited() const { return edited; }
    void SetEdited(bool on) { edited = on; }

    float GetMin() const { return minValue; }
    float GetMax() const { return maxValue; }
    float GetRange() const { return range; }
    double GetTexScale() const { return texScale; }
    double GetTexOffset() const { return texOffset; }
    // The first (lowest) entry, or null.
    ClutEntry* FirstEntry() const { return entries; }

    // Takes ownership and inserts in order; an old entry of equal value is
    // replaced.  Then UpdateRange.
    void Insert(ClutEntry* entry);
    // Takes ownership of entries of strictly rising values and inserts them
    // as Insert does, in one walk of the table.
    void InsertAscending(const std::vector<ClutEntry*>& rising);
    // After an entry's value was changed in place: unlinks it and inserts it
    // again.  Nothing happens for a table of one entry.
    void Reinsert(ClutEntry* entry);
    // Unlinks and frees the entry (never the only one, nor one not in the
    // table); answers the first entry.
    ClutEntry* Remove(ClutEntry* entry);
    // The first entry with value >= v; the last when all are below; null for
    // an empty table.
    ClutEntry* FindEntryAtOrAbove(float v) const;
    // Component 0 .. 3 (red, green, blue, alpha) of FindEntryAtOrAbove(v); 0
    // for an empty table or another component.
    uint8_t Lookup(float v, int component) const;
    // Linear blend of component k between the entries around v (for the
    // colours of new ramp entries); writes one diagnostic line per blend.
    uint8_t InterpolatedComponent(float v, int component) const;
    // The texel of the built table for v (building first when there is no
    // texel buffer), or null below minValue by a texel or more and above
    // maxValue.
    const uint8_t* TexelFor(float v);
    int EntryCount() const;
    // rgba of the i-th entry from the lowest, or null.
    const uint8_t* EntryColour(int i) const;
    // minValue, maxValue and range from the entries; notes a changed range
    // of a built table so that the next Build announces it.
    void UpdateRange();

    // Editing operations; each ends with UpdateRange and Build in the OpenGL
    // context that is current.
    // Every value := scale * value + offset.
    void Rescale(float scale, float offset);
    // Maps the values linearly so that the lowest becomes newMinimum and the
    // highest newMaximum, exactly (a table of one value moves to
    // newMinimum); in double precision, so the values between land where
    // the mapping says.
    void MoveExtents(double newMinimum, double newMaximum);
    // Entries at start, start + step, ... up to end, coloured by blending the
    // table as it was; a step that is not positive adds the entry at start only.
    // A ramp longer than MaxRampEntries adds nothing: its caller refuses it.
    void AddRamp(float end, float start, float step);
    // The number of entries AddRamp(end, start, step) would make, counted as
    // it accumulates its values, and MaxRampEntries + 1 for any longer ramp.
    static int RampLength(float end, float start, float step);
    // More entries than the widest texture has texels could not be told
    // apart, and each costs a blend against the whole table.
    static const int MaxRampEntries = 2048;
    // The most entries a table holds, read from a file or made by the
    // editor: 32 to each texel of the widest texture, far more than can
    // be told apart, and still drawn by the editor without a stall.
    static const int MaxEntries = 65536;
    // One entry at 0, blue.
    void ResetToSingle();

    // A new table of the built-in colours spread evenly from low to high
    // (for an object coloured over its own range), not yet built, so no
    // OpenGL context is needed; null when memory runs out.  A span of no
    // width is widened to one unit.  Its first entry takes the second's
    // colour: low itself is drawn in the lowest band's colour.
    static Clut* NewFitted(double low, double high);

    // Fills the texel buffer (allocating width texels when there is none)
    // from the entries without touching OpenGL; Build uses it.
    void FillTexels(int width);
    // The widest 1-D texture (2048 down to 1) the current context accepts;
    // 2048 when no context is current.
    static int ChooseTextureWidth();

    // Removes trailing line feeds, form feeds and carriage returns.
    static void StripLineEnd(char* line);

private:
    // Every entry's value := map(entry), the table sorted again and its
    // range updated; the texture is not built again.
    void MapValues(const std::function<double(const ClutEntry*)>& map);
    // MoveExtents without the Build; false when nothing was moved.
    bool SpreadValues(double newMinimum, double newMaximum);
    void FreeEntries();
    void LinkSorted(std::vector<ClutEntry>& read);
    // Unlinks entry from the list; false when it is not there.
    bool Unlink(ClutEntry* entry);

    ClutEntry* entries = nullptr;
    float minValue = 0;
    float maxValue = 0;
    float range = 0;
    double texScale = 1.0;
    double texOffset = 0.0;
    bool rangeChanged = false;
    bool edited = false;
};

#endif
