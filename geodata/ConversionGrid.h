// ConversionGrid: the CONVERSION_GRID section of a GUTM file, a grid of values
// on geographic coordinates (longitude per column, latitude per row) that a
// conversion method resamples into a projected terrain grid.  The header says
// how the body is laid out: rows or columns per record, listed or regular
// coordinates, full or partial records, value triples, valid bounds.
#ifndef KV_GEODATA_CONVERSIONGRID_H
#define KV_GEODATA_CONVERSIONGRID_H

#include <string>
#include <vector>

#include "core/KeywordTable.h"
#include "core/Persistence.h"

// Marks a missing source value: negative infinity.
extern const float NoDataValue;

// The keyword table, index name and word on one row.
#define KV_CONVERSION_GRID_WORDS(ROW)              \
    ROW(K_LAYOUT, "LAYOUT")                        \
    ROW(K_COLS_ROWS, "COLS_ROWS")                  \
    ROW(K_CELLSIZE, "CELLSIZE")                    \
    ROW(K_GRID_ORIGIN, "GRID_ORIGIN")              \
    ROW(K_SHAPE, "SHAPE")                          \
    ROW(K_VALID_DATA, "VALID_DATA")                \
    ROW(K_END_HEADER, "END_HEADER")                \
    ROW(K_FULLGRID, "FULLGRID")                    \
    ROW(K_PARTIAL, "PARTIAL")                      \
    ROW(K_VARIABLE, "VARIABLE")                    \
    ROW(K_LITERAL, "LITERAL")                      \
    ROW(K_ROW_MAJOR, "ROW_MAJOR")                  \
    ROW(K_COLUMN_MAJOR, "COLUMN_MAJOR")            \
    ROW(K_PER_RECORD, "PER_RECORD")                \
    ROW(K_IMPLICIT, "IMPLICIT")                    \
    ROW(K_SECTION_DELIMITER, "SECTION_DELIMITER")  \
    ROW(K_LESS_THAN, "LESS_THAN")                  \
    ROW(K_GREATER_THAN, "GREATER_THAN")            \
    ROW(K_BETWEEN, "BETWEEN")                      \
    ROW(K_INVERTED_ROWS, "INVERTED_ROWS")

class ConversionGrid : public Persistence {
public:
    // Keyword indices of the header table.
    enum Keyword { KV_CONVERSION_GRID_WORDS(KV_KEYWORD_NAME) };
    static const char* const Keywords[];

    // A grid never holds more cells than this (counts come from files).
    static const long long MaxCells = 1LL << 28;

    ConversionGrid();
    ~ConversionGrid() override;

    // Reads the section: from the current position of a file handed over
    // with CopyFileInfo (looking for its BEGIN line there), else from the
    // file named by SetFilePath.  0 ok, 1 failure (with a message).
    virtual int Load();
    // The section's keyword lines up to END_HEADER (this hides the BEGIN
    // search of Persistence::ReadHeader, which Load calls first).  0 ok, 1
    // for an unknown VALID_DATA or SHAPE word.
    virtual int ReadHeader();
    virtual int ReadBody();
    virtual int ReadXCoords();
    virtual int ReadYCoords();
    virtual int ReadValues();
    // count > 0: exactly that many numbers; otherwise numbers up to the
    // delimiter (or, with a limit >= 0, up to the first token that ends past
    // that file position), and *count receives how many.  False on failure.
    virtual bool ReadNumberList(int* count, long limitPosition, std::vector<float>& out);

    virtual void SetCols(int n) { cols = n; }
    virtual void SetRows(int n) { rows = n; }
    virtual void SetSectionDelimiter(const char* word) { delimiter = word ? word : ""; }
    // mode 1: high bound a; 2: low bound a; 3: low a, high b.
    virtual void SetValidRange(int mode, float a, float b);
    virtual void SetRowMajor(bool on) { rowMajor = on; }
    virtual void SetCellSizeX(float size);
    virtual void SetCellSizeY(float size);
    virtual void SetPerRecordY(bool on) { perRecord = on; }

    // After loading: cols x rows values, row-major, row 0 at yCoords[0].
    int Cols() const { return cols; }
    int Rows() const { return rows; }
    float Value(int row, int col) const { return values[size_t(row) * cols + col]; }
    const std::vector<float>& Values() const { return values; }
    const std::vector<float>& XCoords() const { return xCoords; }
    const std::vector<float>& YCoords() const { return yCoords; }
    float CellX() const { return cellX; }
    float CellY() const { return cellY; }
    float MinValue() const { return minValue; }
    float MaxValue() const { return maxValue; }
    // True once Load succeeded with at least one cell.
    bool HasData() const { return cols > 0 && rows > 0 && values.size() == size_t(cols) * rows; }

private:
    enum Got { GotToken, GotDelimiter, GotEnd };
    // The next whitespace-separated body token (at most 255 characters kept).
    bool ReadToken(std::string& token);
    Got Next(std::string& token);
    int HandleHeaderLine(int index);
    int GenerateCoords(std::vector<float>& out, int count, float cell, float origin);
    void UpdateRange(float v);
    void ApplyValidBounds();

    // The steps of ReadValues.  Records are rows, or columns for
    // column-major data; "along" is the axis inside a record, "across" the
    // axis that numbers the records.
    struct Records {
        bool byColumns = false;
        bool partial = false;
        int length = 0;  // cells per record
        int count = 0;   // records expected; 0 or less: up to the delimiter
        std::vector<std::vector<float>> list;
    };
    // The record length from the count of numbers on the block's first line
    // (the file position is restored); 0, or 1 after a message.
    int MeasureRecordLength(Records& records);
    // Reads records until the expected count, the delimiter or the end of
    // the file; 0, or 1 after a message.
    int ReadRecords(Records& records);
    // One record's cells (and, for implicit grids, its coordinates); false
    // when the tokens ran out inside it.
    bool ReadRecord(Records& records, std::vector<float>& record, size_t index, bool& warnedX);
    // The next body token into token; false at the delimiter or the end.
    // A token put back by Unread comes first.
    bool Take();
    void Unread() { tokenPending = true; }
    // Checks the coordinates against the records read and stores the
    // records row-major (transposing column records); 0, or 1 after a
    // message.
    int StoreRecords(Records& records);
    // Reverses the row order with the rows' y coordinates (INVERTED_ROWS).
    void InvertRows();
    // Reverses the column order with the x coordinates.
    void ReverseColumns();
    // Makes both axes ascend: a descending axis is reversed with its values;
    // coordinates that are not finite or not strictly monotonic are refused.
    // 0, or 1 after a message.
    int OrderCoordinates();
    void ReportLoaded();
    // Prints "<file>: <text>" on the error stream; answers 1.
    int Refuse(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    std::vector<float> values;
    std::vector<float> xCoords;
    std::vector<float> yCoords;
    float cellX = 0, cellY = 0;
    float originX = 0, originY = 0;
    bool originGiven = false;
    float validLow = 0, validHigh = 0;
    int validMode = 0;
    float minValue = 1e8f, maxValue = -1e8f;
    bool rowMajor = true;
    bool perRecord = false;
    bool implicit = false;
    bool invertedRows = false;
    int cols = 0, rows = 0;
    int shape = K_FULLGRID;
    std::string delimiter = "END";
    // Body reading state.
    std::string token;
    bool tokenPending = false;
    bool bodyEnded = false;  // the file ended inside the value block
};

#endif
