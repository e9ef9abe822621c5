// DataTriangles ("gdt"): surfaces given as triangle strips or fans, one per
// record, smooth shaded with normals from the geometry (or from columns),
// coloured per vertex, per record or for the whole set, or draped with the
// object's texture, and drawn filled or as outlines.
#ifndef KV_GEODATA_DATATRIANGLES_H
#define KV_GEODATA_DATATRIANGLES_H

#include <cstdint>
#include <vector>

#include "geodata/GeoData.h"

// The class's own keywords, index name and word on one row.
#define KV_DATA_TRIANGLES_WORDS(ROW)    \
    ROW(KwFill, "FILL")                 \
    ROW(KwNormals, "NORMALS")           \
    ROW(KwRightHanded, "RIGHT_HANDED")  \
    ROW(KwLeftHanded, "LEFT_HANDED")    \
    ROW(KwUp, "UP")                     \
    ROW(KwDown, "DOWN")                 \
    ROW(KwFan, "FAN")

class DataTriangles : public GeoData {
public:
    // Own words from SharedKeywordCount on (KwBeforeOwn only places them).
    enum Keyword { KwBeforeOwn = SharedKeywordCount - 1, KV_DATA_TRIANGLES_WORDS(KV_KEYWORD_NAME) };
    static const char* const Keywords[];

    // One strip or fan.
    struct Surface : RecordColours {
        std::vector<float> vertices;          // 3 per vertex
        std::vector<float> textureCoordinates;  // 2 per vertex, TEXTURE_COLUMNS only
        std::vector<int16_t> normals;         // 3 per vertex, unit x 32767
        int fillMode = KwOn;
        int normalsMode = KwRightHanded;
        int Count() const { return int(vertices.size() / 3); }
    };

    DataTriangles();
    ~DataTriangles() override;
    static Object* Create();

    const ObjectTypeRecord* GetTypeRecord() override;
    int HandleKeyword(int index, char** fields) override;
    int Load(FILE* stream) override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // Computed normals depend on the vertical scale: they are made again.
    void SetVerticalScale(float scale) override;
    void TextureChanged(TextureMap* texture) override;
    // init, position, color, size; other words to Object.
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    // The words Tell takes: the set's own, then every object's.
    int ListCommands(Tcl_Interp* interp) override;
    // The normals of every record.
    virtual void Rebuild();

    const Surface& Record(int r) const { return records[size_t(r)]; }

private:
    // The sub-commands of the set itself; -1 for words of Object.
    int TellRecords(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp);
    bool ReadRecord(int k);
    void ReadRecordColour(Surface& s, int& i);
    void ReadVertex(Surface& s);
    void ComputeNormals(Surface& s);
    void DrawRecord(int r, bool interactive, int stride);

    std::vector<Surface> records;
    int fillMode = KwOn;
    int normalsMode = KwRightHanded;
    int fanMode = KwOff;
};

#endif
