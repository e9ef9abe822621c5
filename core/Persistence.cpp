// Keyword text files: header check, line splitting, field readers, paths and
// safe saving.
#include "core/Persistence.h"
#include "core/FileCheck.h"
#include "core/Messages.h"
#include "core/NumberReaders.h"

#include <vector>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The same set as isspace in the "C" locale, but it does not depend on the locale and is defined
// for a negative char, which isspace is not.
bool IsFieldSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

Persistence::Persistence() = default;

// Frees the names, closes both streams (an open output is kept as written).
Persistence::~Persistence()
{
    if (input)
        std::fclose(input);
    input = nullptr;
    CloseOutput(true);
}

// Writes one diagnostic line to the error stream and flushes it; it is also
// the reason the work on the file (a load, a save) reports.
void Persistence::Message(const std::string& text) const
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    Messages::Refuse("", text);
}

// Only the pointer is kept, so type must outlive this object's use of it. ReadHeader compares
// files with these values and WriteHeader writes them; a null or empty type turns the header check
// off and makes WriteHeader fail.
void Persistence::SetFileType(const char* type, int newVersion, int newRevision)
{
    fileType = type;
    version = newVersion;
    revision = newRevision;
}

// The table is not copied and must stay alive while lines are read. It ends at a null or an empty
// string, so neither can be a keyword; a null table leaves a count of 0.
void Persistence::SetKeywords(const char* const* table)
{
    keywords = table;
    keywordCount = 0;
    if (table)
        while (table[keywordCount] && table[keywordCount][0] != '\0')
            ++keywordCount;
}

// Splits at the last '/', or at the last '\\' when there is no '/'.
int Persistence::SetFilePath(const char* path)
{
    fileName.clear();
    hasFileName = false;
    directory.clear();
    hasDirectory = false;
    if (path == nullptr)
        return 1;
    std::string p(path);
    size_t sep = p.rfind('/');
    if (sep == std::string::npos)
        sep = p.rfind('\\');
    if (sep == std::string::npos) {
        fileName = p;
    } else {
        // The directory keeps its trailing separator, so that GetFullPath can simply join the two:
        // "/a/b/c.txt" gives "/a/b/" and "c.txt". A path ending in '/' leaves an empty file name,
        // which OpenInput refuses.
        fileName = p.substr(sep + 1);
        directory = p.substr(0, sep + 1);
        hasDirectory = true;
    }
    hasFileName = true;
    // Only the first path supplies a default name; a name already set, by SetName or by an earlier
    // path, survives a change of file.
    if (!hasName) {
        name = fileName;
        hasName = true;
    }
    return 0;
}

std::string Persistence::GetFullPath() const
{
    if (!hasFileName)
        return std::string();
    return (hasDirectory ? directory : std::string()) + fileName;
}

// Splits a path into its directory components (empty ones dropped).
static std::vector<std::string> PathComponents(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound is inclusive because a trailing slash puts start at path.size(), where substr
    // still gives an empty part, which is dropped. "/a/b/" therefore yields "a" and "b".
    while (start <= path.size()) {
        size_t slash = path.find_first_of("/\\", start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

std::string Persistence::GetRelativePath(const char* dir) const
{
    if (!hasFileName)
        return std::string();
    if (!hasDirectory)
        return fileName;
    if (!dir)
        return directory + fileName;
    // Relative by whole components, climbing with "..": a scene file lists
    // paths that are joined to its own directory when it is read back, so a
    // file beside or above that directory must still be found.
    const std::string d = dir;
    auto isAbsolute = [](const std::string& p) { return !p.empty() && (p[0] == '/' || p[0] == '\\'); };
    // An absolute and a relative path have no known common root to climb from, so the stored path
    // is returned as it is.
    if (isAbsolute(d) != isAbsolute(directory))
        return directory + fileName;
    std::vector<std::string> from = PathComponents(d), to = PathComponents(directory);
    size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    std::string relative;
    // One step up for each component of dir below the common part, then down into the target. With
    // dir "/a/b" and a file "/a/c/d/x", the common part is "a", so the result is "../c/d/x"; equal
    // directories give just "x".
    for (size_t i = common; i < from.size(); ++i)
        relative += "../";
    for (size_t i = common; i < to.size(); ++i)
        relative += to[i] + "/";
    return relative + fileName;
}

int Persistence::SetName(const char* newName)
{
    // A null name clears the mark, so the next SetFilePath fills the name in again from the file;
    // an empty string counts as a name and stays.
    hasName = newName != nullptr;
    name = newName ? newName : "";
    return 0;
}

// A failed header check returns 1 but leaves the stream open; CloseInput, the next OpenInput or
// the destructor closes it.
int Persistence::OpenForLoad(const char* path)
{
    if (OpenInput(path) != 0)
        return 1;
    return ReadHeader();
}

int Persistence::OpenInput(const char* path)
{
    FreeFields();
    if (input) {
        std::fclose(input);
        input = nullptr;
    }
    // A null or empty path means the file already set, so the same file can be read again from its
    // start.
    if (path && path[0] != '\0')
        SetFilePath(path);
    if (!hasFileName || fileName.empty()) {
        Message("Load error, no filename specified!");
        return 1;
    }
    std::string full = GetFullPath();
    // A directory yields no line, a device (/dev/zero) never ends, a FIFO
    // or a socket holds the program until someone writes to it: only a
    // regular file is read.
    std::string problem;
    input = FileCheck::OpenRegular(full, &problem);
    if (!input) {
        Message("Load error, can't open file: " + full);
        // Why, where the window shows it (a missing file says no more).
        if (problem != "No such file") Messages::Refuse("", problem);
        return 1;
    }
    return 0;
}

// Reads at most maxChars characters up to and including a line feed; a
// "\r\n" ending becomes "\n".  False at end of file or on a read error.
bool Persistence::ReadPiece(std::string& piece, size_t maxChars)
{
    piece.clear();
    if (!input || maxChars == 0)
        return false;
    // fgets needs one more byte for the closing null. The buffer only grows, and is reused from
    // line to line.
    if (readBuffer.size() < maxChars + 1)
        readBuffer.resize(maxChars + 1);
    // A line longer than maxChars comes back in several pieces, and only the last of them ends in
    // a line feed.
    if (!std::fgets(readBuffer.data(), static_cast<int>(maxChars + 1), input))
        return false;
    piece.assign(readBuffer.data());
    size_t n = piece.size();
    if (n >= 2 && piece[n - 2] == '\r' && piece[n - 1] == '\n')
        piece.erase(n - 2, 1);
    return true;
}

bool Persistence::ReadRawLine(std::string& line)
{
    return ReadPiece(line, kMaxLineLength);
}

// Accepts M.m when M < version, or M == version and m <= revision.  A major
// part with a non-digit counts as older than every version.
bool Persistence::VersionAccepted(const char* text, int acceptVersion, int acceptRevision)
{
    if (text == nullptr)
        return false;
    const char* dot = std::strchr(text, '.');
    const char* end = dot ? dot : text + std::strlen(text);
    // 64 bits with saturation: a long major part neither overflows nor
    // wraps into an accepted value.
    const long long limit = 1000000000000LL;
    long long major = 0;
    for (const char* p = text; p < end; ++p) {
        if (*p >= '0' && *p <= '9')
            major = major * 10 + (*p - '0');
        else
            major = -99999;
        if (major > limit)
            major = limit;
        if (major < -limit)
            major = -limit;
    }
    int minor = 0;
    if (dot && dot[1] != '\0')
        minor = LeadingFileInteger(dot + 1);
    // For version 3, revision 2: "2.9" passes on its major part alone, "3.2" and "3" pass, "3.3"
    // and "4.0" are refused.
    return major < acceptVersion || (major == acceptVersion && minor <= acceptRevision);
}

int Persistence::ReadHeader()
{
    // Without an expected type there is no header to look for, and nothing is read, so the first
    // line stays available to ReadLine.
    if (fileType == nullptr || fileType[0] == '\0')
        return 0;
    std::string line;
    for (;;) {
        if (!ReadPiece(line, kMaxLineLength)) {
            Message(std::string("Unexpected end of file looking for BEGIN in ") + FileNameForMessages() + "!");
            return 1;
        }
        // Lines before BEGIN are skipped, whatever they hold; the length check also keeps the
        // five-character comparison below within the string.
        if (line.size() < 5)
            continue;
        bool isBegin = true;
        for (int k = 0; k < 5; ++k) {
            char c = line[static_cast<size_t>(k)];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            if (c != "BEGIN"[k])
                isBegin = false;
        }
        if (isBegin)
            break;
    }
    size_t start = 5;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    int status = 0;
    // The keyword check is off, since the file type is no keyword. Unquoted fields are raised to
    // capitals, so "begin mesh 1.0" matches a type "MESH"; the expected type itself must be in
    // capitals. The status is not used: the number of fields decides.
    Tokenize(line.c_str() + start, status, false, true, true);
    std::string problem;
    if (fieldCount < 2) {
        problem = "Missing file type and/or version after BEGIN";
    } else if (std::strcmp(fieldPointers[0], fileType) != 0) {
        problem = std::string("Incorrect file type! Expecting ") + fileType;
    } else if (!VersionAccepted(fieldPointers[1], version, revision)) {
        problem = "Incorrect version or revision! Expecting " + std::to_string(version) + "." +
                  std::to_string(revision);
    }
    // Only now may the fields go, because the checks above read them through fieldPointers. A
    // successful load thus starts with no fields.
    FreeFields();
    if (!problem.empty()) {
        Message(problem + " in " + FileNameForMessages() + "!");
        return 1;
    }
    return 0;
}

// Installs the fields of the line just split.
void Persistence::SetFields(std::vector<std::string>&& taken)
{
    fieldText = std::move(taken);
    fieldCount = static_cast<int>(fieldText.size());
    fieldPointers.clear();
    if (fieldCount > 0) {
        // The pointers are taken after the move, from the strings in their final place: a short
        // string may hold its characters inside the object itself, so fieldText must not be
        // resized or reordered while they are in use. The closing null lets a caller walk the
        // array without the count.
        for (std::string& text : fieldText)
            fieldPointers.push_back(&text[0]);
        fieldPointers.push_back(nullptr);
    }
}

// Splits a line into fields and installs them. status is written only on failure, so the caller
// sets it to 0 first: 1 for a bad keyword, 2 for too many fields, 3 for a quote still open at the
// end of input, 4 for a literal that is too long, 5 for a read error. An open quote makes it read
// further lines from input.
int Persistence::Tokenize(const char* lineIn, int& status, bool checkKeyword, bool verbose, bool upcase)
{
    FreeFields();
    std::string line = lineIn ? lineIn : "";
    size_t pos = 0;
    std::vector<std::string> taken;
    taken.reserve(kMaxFields);
    for (;;) {
        while (pos < line.size() && IsFieldSpace(line[pos]))
            ++pos;
        // '%' starts a comment that runs to the end of the line; inside a quoted literal it is
        // ordinary text.
        if (pos >= line.size() || line[pos] == '%')
            break;
        // Tested when another field begins, so a line of exactly kMaxFields fields still passes.
        if (taken.size() >= static_cast<size_t>(kMaxFields)) {
            status = 2;
            if (verbose)
                Message("Too many fields in a single input file line!");
            break;
        }
        std::string field;
        if (line[pos] == '"') {
            // A quoted literal may run over several lines, line breaks kept.
            std::string literal = line.substr(pos + 1);
            size_t searched = 0;
            size_t close;
            bool failed = false;
            // The search comes before the end-of-file test, so a closing quote on a last line
            // without a line feed is still found.
            while ((close = literal.find('"', searched)) == std::string::npos) {
                if (!input || std::feof(input)) {
                    status = 3;
                    if (verbose)
                        Message("Unmatched quote at \"" + literal);
                    failed = true;
                    break;
                }
                // The text so far holds no quote, so the next search starts at the piece about to
                // be added.
                searched = literal.size();
                if (literal.size() >= static_cast<size_t>(kMaxLiteral)) {
                    status = 4;
                    if (verbose)
                        Message("Quoted literal too long (greater than " + std::to_string(kMaxLiteral) +
                                " at \"" + literal);
                    failed = true;
                    break;
                }
                std::string piece;
                // At least 1, since the length was checked just above. The literal therefore stops
                // growing at kMaxLiteral characters even when a line is longer.
                size_t room = static_cast<size_t>(kMaxLiteral) - literal.size();
                if (room > static_cast<size_t>(kMaxLineLength))
                    room = static_cast<size_t>(kMaxLineLength);
                if (!ReadPiece(piece, room)) {
                    status = 5;
                    if (verbose)
                        Message("Unmatched quote at \"" + literal);
                    // A read error that is not the end of the file would
                    // repeat for ever: stop here.
                    if (!std::feof(input)) {
                        failed = true;
                        break;
                    }
                    // At the end of the file the search fails once more and the test at the top of
                    // the loop ends it, with status 3.
                    continue;
                }
                literal += piece;
            }
            if (failed)
                break;
            field = literal.substr(0, close);
            // Scanning goes on in the joined text, behind the closing quote. For the lines "ab and
            // c" 5 the literal is ab, a line feed, c" 5; close is 4, the field is the first four
            // characters, and 5 becomes the next field.
            line = literal;
            pos = close + 1;
        } else {
            size_t end = pos;
            // A quote inside an unquoted field is an ordinary character; only one at the start of
            // a field opens a literal. '%' ends the field too, so 12%note gives 12.
            while (end < line.size() && !IsFieldSpace(line[end]) && line[end] != '%')
                ++end;
            field = line.substr(pos, end - pos);
            if (upcase)
                for (char& c : field)
                    if (c >= 'a' && c <= 'z')
                        c = static_cast<char>(c - 'a' + 'A');
            pos = end;
        }
        // Only the first field is checked, before it is stored, so a line with an unknown keyword
        // leaves no fields.
        if (checkKeyword && taken.empty() && LookupKeyword(field.c_str(), verbose) == -1) {
            status = 1;
            break;
        }
        taken.push_back(std::move(field));
    }
    // Reached after a failure as well: the fields taken before it are installed, and it is for the
    // caller to look at status.
    SetFields(std::move(taken));
    return fieldCount;
}

// Returns the next line that has fields, passing over blank and comment lines. Null means the end
// of the file or a line that Tokenize refused. The pointers hold until the fields are next freed
// or split.
char** Persistence::ReadLine(bool checkKeyword, bool upcase)
{
    std::string line;
    while (ReadPiece(line, kMaxLineLength)) {
        int status = 0;
        Tokenize(line.c_str(), status, checkKeyword, true, upcase);
        if (status != 0)
            break;
        if (fieldCount > 0)
            return fieldPointers.data();
    }
    FreeFields();
    return nullptr;
}

int Persistence::LookupKeyword(const char* word, bool verbose)
{
    if (word == nullptr)
        return -1;
    char first = word[0];
    // A word that starts like a number passes as a data line. Its 0 is also the index of the first
    // keyword, so a caller that must tell them apart has to look at the word; only -1 is a
    // refusal.
    if ((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.')
        return 0;
    for (int k = 0; k < keywordCount; ++k)
        if (std::strcmp(keywords[k], word) == 0)
            return k;
    if (verbose)
        Message(std::string("Invalid keyword ") + word + " in " + FileNameForMessages() + "!");
    return -1;
}

const char* Persistence::Field(int i) const
{
    if (i < 0 || i >= fieldCount)
        return nullptr;
    return fieldPointers[static_cast<size_t>(i)];
}

char** Persistence::Fields()
{
    return fieldCount > 0 ? fieldPointers.data() : nullptr;
}

std::string Persistence::TakeField(int i)
{
    const char* field = Field(i);
    if (!field)
        return std::string();
    std::string result = std::move(fieldText[static_cast<size_t>(i)]);
    // The text has been moved out, so the pointer is cleared and Field(i) then reports the field
    // as missing. fieldCount and the positions of the other fields do not change.
    fieldPointers[static_cast<size_t>(i)] = nullptr;
    return result;
}

int Persistence::NextInt(int& i)
{
    const char* field = Field(i);
    if (!field)
        return 0;
    // The index moves only past a field that exists. A caller can thus tell a missing value (0, i
    // unchanged) from a field without a number (0, i advanced).
    ++i;
    return LeadingFileInteger(field);
}

double Persistence::NextDouble(int& i)
{
    const char* field = Field(i);
    if (!field)
        return 0.0;
    ++i;
    return LeadingFileNumber(field);
}

double Persistence::FieldAsDouble(int i) const
{
    // A missing field gives a null pointer, which LeadingFileNumber reads as 0.0.
    return LeadingFileNumber(Field(i));
}

// "%lf" reads the same leading number as strtod does; done here without the
// locale so that a ',' locale cannot change it.
double Persistence::ScanDouble(int& i)
{
    const char* field = Field(i);
    if (!field)
        return 0.0;
    ++i;
    return LeadingFileNumber(field);
}

void Persistence::NextFloat3(float out[3], int& i, bool swapXY)
{
    // All three are read in file order before any is stored, so the swap affects only where they
    // go: "1 2 3" with swapXY gives 2, 1, 3. Missing fields read 0.
    float v[3];
    for (float& component : v)
        component = static_cast<float>(NextDouble(i));
    out[0] = swapXY ? v[1] : v[0];
    out[1] = swapXY ? v[0] : v[1];
    out[2] = v[2];
}

void Persistence::NextDouble3(double out[3], int& i, bool swapXY)
{
    double v[3];
    for (double& component : v)
        component = NextDouble(i);
    out[0] = swapXY ? v[1] : v[0];
    out[1] = swapXY ? v[0] : v[1];
    out[2] = v[2];
}

// Bytes wrap rather than clamp (2.0 gives 254), as files have always been
// read; only values beyond any integer are pinned, to keep the conversion
// defined.
void Persistence::NextColor(uint8_t rgba[4], int& i)
{
    float v[4];
    int present = 0;
    for (float& component : v) {
        // A missing field does not advance i, so once one is missing the rest are too, and present
        // counts the leading components.
        if (Field(i)) {
            component = static_cast<float>(NextDouble(i));
            ++present;
        } else {
            component = 0.0f;
        }
    }
    // An incomplete colour is opaque, with its missing parts black: "1 0.5" gives 255, 127, 0,
    // 255, as 127.5 is cut to 127.
    if (present < 4) {
        for (int k = present; k < 3; ++k)
            v[k] = 0.0f;
        v[3] = 1.0f;
    }
    for (int k = 0; k < 4; ++k) {
        float scaled = v[k] * 255.0f;
        long long whole = 0;
        // NaN, infinities and huge values fail this test and leave 0. Negative values wrap like
        // large ones: -1.0 scales to -255, whose low byte is 1.
        if (std::isfinite(scaled) && std::fabs(scaled) < 1e15f)
            whole = static_cast<long long>(scaled);
        rgba[k] = static_cast<uint8_t>(whole & 0xff);
    }
    if (present < 4)
        rgba[3] = 255;
}

void Persistence::CloseInput()
{
    if (input)
        std::fclose(input);
    input = nullptr;
    FreeFields();
}

// Opens a fresh temporary file beside the file to replace (SafeSave);
// CloseOutput puts it in place.
int Persistence::OpenForSave(const char* path)
{
    if (path && path[0] != '\0') {
        saveFileName = path;
        hasSaveFileName = true;
    } else if (!hasSaveFileName) {
        if (!hasFileName) {
            saveError = "it has no file name";
            Message("Can't save, no filename!");
            return 1;
        }
        saveFileName = GetFullPath();
        hasSaveFileName = true;
    }
    // An output still open is finished first, under its own target, which save holds apart from
    // the saveFileName just changed.
    if (output)
        CloseOutput(true);
    // CloseOutput takes any text left here as a failure, so it must be empty when a new save
    // begins.
    saveError.clear();
    const int fd = save.Open(saveFileName);
    if (fd >= 0) {
        output = fdopen(fd, "w");
        if (!output) {
            // errno is read before close can change it. fdopen failed and so did not take over the
            // descriptor, which has to be closed here.
            saveError = std::strerror(errno);
            close(fd);
            save.Abandon();
        }
    } else {
        saveError = save.Error();
    }
    if (!output) {
        Message("Can't save, error opening file: " + saveFileName);
        return 1;
    }
    return 0;
}

// Writes text in a form that Tokenize reads back as one field. Blanks, '%', a leading quote or an
// empty text need quotes; an empty text would otherwise vanish from the line.
std::string Persistence::FieldText(const std::string& text)
{
    bool plain = !text.empty() && text[0] != '"';
    for (char c : text)
        if (IsFieldSpace(c) || c == '%')
            plain = false;
    if (plain)
        return text;
    std::string quoted = "\"";
    // Tokenize knows no escape for a quote inside a literal, so each becomes an apostrophe: say
    // "hi" is written as "say 'hi'".
    for (char c : text)
        quoted += c == '"' ? '\'' : c;
    return quoted + "\"";
}

int Persistence::WriteHeader()
{
    if (!output || !fileType || fileType[0] == '\0')
        return 1;
    std::fprintf(output, "BEGIN %s %d.%d\n", fileType, version, revision);
    return 0;
}

int Persistence::CloseOutput(bool keep)
{
    if (!output)
        return 0;
    // The error mark must be read before fclose destroys the stream. fclose writes out what is
    // still buffered, so a full disk may show only there; both results count.
    bool failed = std::ferror(output) != 0;
    if (std::fclose(output) != 0)
        failed = true;
    output = nullptr;
    int result = 0;
    if (!keep) {
        save.Abandon();
    } else if (failed) {
        save.Abandon();
        saveError = "it could not be written in full";
    } else if (!save.Commit()) {
        // Commit comes only after the stream is closed without error, so a partly written file
        // does not replace the old one.
        saveError = save.Error();
    }
    if (keep && !saveError.empty()) {
        Message("Can't save, error writing file: " + save.Target());
        result = 1;
    }
    // Reset after the message, which still needs the target name. saveError is kept, so the reason
    // can be read after the call.
    save = SafeSave();
    return result;
}

void Persistence::CopyFileInfo(const Persistence& other)
{
    fileName = other.fileName;
    hasFileName = other.hasFileName;
    saveFileName = other.saveFileName;
    hasSaveFileName = other.hasSaveFileName;
    directory = other.directory;
    hasDirectory = other.hasDirectory;
    name = other.name;
    hasName = other.hasName;
    // The stream pointers are shared, not duplicated: both objects now refer to the same open
    // files, so one of them must call ForgetFileInfo before either closes them or is destroyed.
    // File type, keywords and fields are not copied.
    input = other.input;
    output = other.output;
    save = other.save;
}

void Persistence::ForgetFileInfo()
{
    fileName.clear();
    hasFileName = false;
    saveFileName.clear();
    hasSaveFileName = false;
    directory.clear();
    hasDirectory = false;
    name.clear();
    hasName = false;
    // Dropped without closing, for when another object has taken the streams over through
    // CopyFileInfo.
    input = nullptr;
    output = nullptr;
    save = SafeSave();
}

void Persistence::FreeFields()
{
    // Pointers handed out earlier by ReadLine, Fields or Field are invalid from here on; a text to
    // be kept must be copied or taken with TakeField before.
    fieldText.clear();
    fieldPointers.clear();
    fieldCount = 0;
}
