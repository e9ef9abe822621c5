// Persistence: reads and writes keyword text files.  A file may start with a
// header "BEGIN <type> <major.minor>", then holds lines of blank-separated
// fields whose first field is a keyword of the class's table, then data lines
// that each class reads itself.  The reader keeps one line at a time: the
// fields of the current line belong to the Persistence until the next line is
// read.  Besides the reader it keeps the file path, directory, base file name
// and display name, and opens the output file for saving.
//
// Saving is safe (SafeSave): OpenForSave opens a temporary file beside the
// target, refusing a target that is not a regular file, and
// CloseOutput(true) renames it over the target only when everything was
// written; CloseOutput(false) (a writer that failed) leaves the target as it
// was.
#ifndef KV_CORE_PERSISTENCE_H
#define KV_CORE_PERSISTENCE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/SafeSave.h"

class Persistence {
public:
    static constexpr int kMaxFields = 20;          // fields a line
    static constexpr int kMaxLineLength = 9999;    // characters a piece
    static constexpr int kMaxLiteral = 10000;      // a quoted literal stays below this

    Persistence();
    virtual ~Persistence();
    Persistence(const Persistence&) = delete;
    Persistence& operator=(const Persistence&) = delete;

    // The header type (upper case; null or "" for files without header) and
    // the newest accepted version.major and revision.  type is borrowed.
    void SetFileType(const char* type, int version, int revision);
    // Stores the keyword table (borrowed; ended by null or "") and counts it.
    void SetKeywords(const char* const* table);

    // Splits path into directory (up to and including the last '/', or the
    // last '\\' when there is no '/') and file name; the display name becomes
    // the file name when it has none yet.  1 for a null path, else 0.
    int SetFilePath(const char* path);
    // Directory followed by file name; "" without file name.
    std::string GetFullPath() const;
    // The path relative to dir, compared by whole components and climbing
    // with ".." where they part; "" without file name.
    std::string GetRelativePath(const char* dir) const;
    // Base file name, directory, last save path and display name; null when unset.
    const char* GetFileName() const { return hasFileName ? fileName.c_str() : nullptr; }
    const char* GetDirectory() const { return hasDirectory ? directory.c_str() : nullptr; }
    const char* GetSaveFileName() const { return hasSaveFileName ? saveFileName.c_str() : nullptr; }
    const char* GetName() const { return hasName ? name.c_str() : nullptr; }
    // Replaces the display name by a copy (null clears it); 0.
    virtual int SetName(const char* name);

    int GetKeywordCount() const { return keywordCount; }

    // OpenInput(path), then ReadHeader().  0 or 1.
    int OpenForLoad(const char* path);
    // Frees the fields; a non-empty path goes through SetFilePath; opens the
    // full path for reading.  0, or 1 with a message.
    int OpenInput(const char* path);
    // Finds and checks the "BEGIN" header; 0 at once without a file type.
    int ReadHeader();

    // The fields of the next line that has any (null-terminated array owned
    // by this object), or null at end of file or when a line fails to split
    // (too many fields, unmatched quote, unknown keyword when checkKeyword).
    char** ReadLine(bool checkKeyword, bool upcase);
    // Splits one line into the fields (see the file format); status is set
    // to 1 unknown keyword, 2 too many fields, 3 unmatched quote, 4 literal too
    // long, 5 read error inside a literal.  Answers the field count.
    int Tokenize(const char* line, int& status, bool checkKeyword, bool verbose, bool upcase);
    // Index of word in the keyword table; 0 for a word beginning with a digit,
    // '+', '-' or '.'; -1 (with a message when verbose) when not in the table.
    int LookupKeyword(const char* word, bool verbose);
    // Reads one raw piece of the input (a line of up to 9999 characters, a
    // "\r\n" ending turned into "\n"); false at end of file.  For classes that
    // read their own data lines.
    bool ReadRawLine(std::string& line);

    int FieldCount() const { return fieldCount; }
    // Field i, or null when i is outside the line or the field was taken.
    const char* Field(int i) const;
    // The current fields (null-terminated), or null when there are none.
    char** Fields();
    // Hands field i over to the caller and leaves null in its place; "" when
    // there is no such field.
    std::string TakeField(int i);

    // Field readers: the leading number of field i; i moves on by one.  A
    // missing field reads 0 and i stays.
    int NextInt(int& i);
    double NextDouble(int& i);
    double FieldAsDouble(int i) const;
    double ScanDouble(int& i);
    // Up to three fields; missing components are 0; swapXY exchanges the
    // first two.
    void NextFloat3(float out[3], int& i, bool swapXY);
    void NextDouble3(double out[3], int& i, bool swapXY);
    // Up to four fields as 0..1 floats times 255, truncated to bytes; with
    // fewer than four fields red, green, blue default 0 and alpha 255.
    void NextColor(uint8_t rgba[4], int& i);

    // Closes the input and frees the fields.
    void CloseInput();
    // Opens the output for path (or the last save path, or the file's own
    // path).  0, or 1 with a message.
    int OpenForSave(const char* path);
    // Writes "BEGIN <type> <version>.<revision>\n" to the output; 1 without
    // output or file type.
    int WriteHeader();
    // Finishes the output: with keep, the written file replaces the target
    // (0, or 1 with a message when writing failed); without keep, the target
    // stays untouched (answers 0).  0 when there is no output.
    int CloseOutput(bool keep = true);
    // Why the last OpenForSave or CloseOutput failed, in words for the user
    // (empty after a save that worked).
    const std::string& SaveError() const { return saveError; }
    void SetSaveError(const std::string& reason) { saveError = reason; }

    // Shares another Persistence's names and open streams (for a nested
    // section read by a helper object); afterwards exactly one of the two
    // calls ForgetFileInfo so the streams are closed once.
    void CopyFileInfo(const Persistence& other);
    // Drops names and streams without closing anything.
    void ForgetFileInfo();
    void FreeFields();

    FILE* GetInput() const { return input; }
    FILE* GetOutput() const { return output; }

    // The text as one field that this reader gives back unchanged: plain when
    // it has no blank, '%' or leading quote, else in double quotes.  A quote
    // inside such text cannot be written in this format and becomes '\''.
    static std::string FieldText(const std::string& text);
    // Version check of "M.m" against (version, revision): true when accepted.
    static bool VersionAccepted(const char* text, int version, int revision);

protected:
    FILE* input = nullptr;
    FILE* output = nullptr;

private:
    void Message(const std::string& text) const;
    const char* FileNameForMessages() const { return hasFileName ? fileName.c_str() : ""; }
    bool ReadPiece(std::string& piece, size_t maxChars);
    void SetFields(std::vector<std::string>&& taken);

    std::string fileName;
    bool hasFileName = false;
    std::string saveFileName;
    bool hasSaveFileName = false;
    std::string directory;
    bool hasDirectory = false;
    std::string name;
    bool hasName = false;

    std::vector<std::string> fieldText;
    std::vector<char*> fieldPointers;  // fieldCount entries and a null
    int fieldCount = 0;

    const char* fileType = nullptr;
    int version = 1;
    int revision = 0;
    const char* const* keywords = nullptr;
    int keywordCount = 0;

    std::vector<char> readBuffer;  // one line piece

    // The temporary file being written and the file it will replace.
    SafeSave save;
    std::string saveError;
};

#endif
