// Keyword text files: splitting lines, header checks, field readers, paths
// and saving.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/Messages.h"
#include "core/NumberReaders.h"
#include "core/Persistence.h"
#include "TestFiles.h"

namespace {

// Takes Persistence through the life of a keyword text file. A line is split by Tokenize, or
// fetched and split by ReadLine once OpenForLoad has opened the input, and the field readers then
// take values from the fields the object holds. Saving goes through OpenForSave, GetOutput and
// CloseOutput, and the argument of the close decides whether the old file is replaced. File type,
// keywords and path are set before the calls that depend on them. Errors show twice, as a return
// value or status and as exact text captured from the error stream.
const char* const kObjectKeywords[] = {"PROJECT", "LOCAL_ORIGIN", "REVERSED_XY", "COLOR", "NAME", nullptr};

// A scratch directory removed with its files at the end of each test.
class PersistenceTest : public ::testing::Test {
protected:
    // Returns the path of the written file, ready for SetFilePath or OpenForLoad.
    std::string Write(const std::string& name, const std::string& text) { return scratch.Write(name, text); }

    ScratchDir scratch;
    // Must stay below scratch: members are initialized in the order they are declared, and this
    // one takes its value from scratch.
    const std::string dir = scratch.Path();
};

// Copies the fields, so the result outlasts the next line read. A field whose text was taken is a
// null pointer, from which no std::string may be built, so it shows as a marker instead.
std::vector<std::string> FieldsOf(Persistence& p)
{
    std::vector<std::string> out;
    for (int i = 0; i < p.FieldCount(); ++i)
        out.push_back(p.Field(i) ? p.Field(i) : "<null>");
    return out;
}

// One line and what its split must leave. The fields count even when the status is not 0: an open
// quote gives status 3 but keeps the fields before it, and too many fields give status 2 but keep
// the first twenty.
struct SplitCase {
    const char* line;
    bool upcase;
    std::vector<std::string> fields;
    int status;
    const char* message;  // expected on the error stream, "" for none
};

// Whitespace of any kind separates fields, and a % ends the line even in the middle of a word.
// Inside a quoted literal neither applies and the case is kept. A quote opens a literal only at
// the start of a field, so ab"cd stays one field, while a closing quote ends its field at once:
// "abc"def gives two.
TEST(PersistenceSplit, TableOfLines)
{
    std::string twenty, twentyOne;
    std::vector<std::string> twentyFields;
    for (int i = 0; i < 20; ++i) {
        twenty += "f" + std::to_string(i) + " ";
        twentyFields.push_back("f" + std::to_string(i));
    }
    // The twenty-first field, one more than a line may hold. The table below keeps pointers into
    // both strings, so neither may change from here on.
    twentyOne = twenty + "extra";
    const SplitCase cases[] = {
        {"a bc  d", true, {"A", "BC", "D"}, 0, ""},
        {"a bc  d", false, {"a", "bc", "d"}, 0, ""},
        {"\tx\vy\fz\r\n", false, {"x", "y", "z"}, 0, ""},
        {"abc%comment here", true, {"ABC"}, 0, ""},
        {"   % only a comment", true, {}, 0, ""},
        {"", true, {}, 0, ""},
        {"key \"Mixed Case %kept\" tail", true, {"KEY", "Mixed Case %kept", "TAIL"}, 0, ""},
        {"\"abc\"def", true, {"abc", "DEF"}, 0, ""},
        {"\"\"", true, {""}, 0, ""},
        {"ab\"cd x", false, {"ab\"cd", "x"}, 0, ""},
        {"1.5e3 -2 +.5", true, {"1.5E3", "-2", "+.5"}, 0, ""},
        {twenty.c_str(), false, twentyFields, 0, ""},
        {twentyOne.c_str(), false, twentyFields, 2, "Too many fields in a single input file line!\n"},
        {"open \"never closed", false, {"open"}, 3, "Unmatched quote at \"never closed\n"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.line);
        // A new object for each line, so no field or state of an earlier case can make a later one
        // pass.
        Persistence p;
        int status = 0;
        testing::internal::CaptureStderr();
        // The three flags are, in order: check the first field against the keywords, write
        // messages, turn unquoted text to upper case.
        int n = p.Tokenize(c.line, status, false, true, c.upcase);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(n, static_cast<int>(c.fields.size()));
        EXPECT_EQ(FieldsOf(p), c.fields);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(err, c.message);
        // The field array ends with a null pointer after the last field, so a caller can walk it
        // without the count. A line without fields has no array at all, and Fields() itself is
        // null.
        if (n > 0)
            EXPECT_EQ(p.Fields()[n], nullptr);
        else
            EXPECT_EQ(p.Fields(), nullptr);
    }
}

// Turning messages off silences the text only. The status still says 3, so a quiet caller has to
// look at it.
TEST(PersistenceSplit, QuietWhenNotVerbose)
{
    Persistence p;
    int status = 0;
    testing::internal::CaptureStderr();
    p.Tokenize("\"open", status, false, false, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(status, 3);
}

// The first field must be a keyword unless it starts like a number, with a digit, a sign or a
// point. A refused line loses all its fields: BOGUS 1 2 returns 0, not 3. The comparison respects
// case, so lower-case project fails when no upcasing is asked for. Quotes are gone before the
// lookup, which lets "NAME" pass.
TEST(PersistenceSplit, KeywordCheckOnFirstField)
{
    struct Case {
        const char* line;
        int status;
        int count;
        const char* message;
    } cases[] = {
        {"LOCAL_ORIGIN 1 2 3", 0, 4, ""},
        {"-5 1", 0, 2, ""},
        {"+3", 0, 1, ""},
        {".5 x", 0, 2, ""},
        {"7", 0, 1, ""},
        {"BOGUS 1 2", 1, 0, "Invalid keyword BOGUS in x.sample!\n"},
        {"\"NAME\" later", 0, 2, ""},
        {"project", 1, 0, "Invalid keyword project in x.sample!\n"},  // no upcase asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Persistence p;
        p.SetKeywords(kObjectKeywords);
        // Nothing is opened here. The path only supplies the name for the message, which leaves
        // out the directory.
        p.SetFilePath("dir/x.sample");
        int status = 0;
        testing::internal::CaptureStderr();
        int n = p.Tokenize(c.line, status, true, true, false);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(n, c.count);
    }
}

// A lookup gives the index in the table, or -1 when there is no match. A number such as -1 gives
// 0, which is also the index of PROJECT, so a result of 0 alone does not prove that the first
// keyword was found.
TEST(PersistenceKeywords, LookupAndTableEnd)
{
    const char* const table[] = {"PROJECT", "LOCAL_ORIGIN", "", "HIDDEN"};
    Persistence p;
    p.SetKeywords(table);
    EXPECT_EQ(p.GetKeywordCount(), 2);  // "" ends the table
    EXPECT_EQ(p.LookupKeyword("LOCAL_ORIGIN", true), 1);
    EXPECT_EQ(p.LookupKeyword("-1", true), 0);
    EXPECT_EQ(p.LookupKeyword(nullptr, true), -1);
    // HIDDEN stands after the end of the table, so it is not found, and the false flag keeps the
    // failed lookup quiet.
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.LookupKeyword("HIDDEN", false), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// While a quote is open, ReadLine goes on to the next line and joins the pieces with a plain line
// feed, also where the file has a carriage return before it. Within the literal the % and the
// leading blanks are kept. After the closing quote the normal rules return: the word touching it
// becomes a field of its own, in upper case.
TEST_F(PersistenceTest, QuotedLiteralOverThreeLinesKeepsLineBreaks)
{
    std::string path = Write("q.sample", "name \"First line\n  second % not a comment\r\nthird\"after x\nnext 1\n");
    Persistence p;
    p.SetFilePath(path.c_str());
    // A null name means the path given to SetFilePath. No file type is set, so no header is looked
    // for and the first line is data.
    ASSERT_EQ(p.OpenForLoad(nullptr), 0);
    char** f = p.ReadLine(false, true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FieldsOf(p), (std::vector<std::string>{"NAME", "First line\n  second % not a comment\nthird", "AFTER", "X"}));
    f = p.ReadLine(false, true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FieldsOf(p), (std::vector<std::string>{"NEXT", "1"}));
    EXPECT_EQ(p.ReadLine(false, true), nullptr);
    p.CloseInput();
}

// A quote that is never closed takes in the rest of the file, so the message quotes the text of
// both lines.
TEST_F(PersistenceTest, UnmatchedQuoteAtEndOfFile)
{
    std::string path = Write("u.sample", "a 1\nb \"open\nstill open\n");
    Persistence p;
    p.SetFilePath(path.c_str());
    ASSERT_EQ(p.OpenForLoad(nullptr), 0);
    ASSERT_NE(p.ReadLine(false, true), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.ReadLine(false, true), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unmatched quote at \"open\nstill open\n"), std::string::npos) << err;
    // Unlike a direct Tokenize, which keeps the fields before the open quote, the failed read
    // leaves none: b is gone as well.
    EXPECT_EQ(p.FieldCount(), 0);
}

// Thirty lines of 501 characters make 15030, past the limit of 10000. The closing quote does exist
// further on, but reading gives up before it gets there.
TEST_F(PersistenceTest, QuotedLiteralTooLong)
{
    std::string text = "x \"";
    for (int i = 0; i < 30; ++i)
        text += std::string(500, 'a') + "\n";
    text += "end\"\n";
    std::string path = Write("long.sample", text);
    Persistence p;
    p.SetFilePath(path.c_str());
    ASSERT_EQ(p.OpenForLoad(nullptr), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.ReadLine(false, true), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The cut to 80 characters keeps the long literal out of a failure report.
    EXPECT_EQ(err.rfind("Quoted literal too long (greater than 10000 at \"aaaa", 0), 0u) << err.substr(0, 80);
}

// Empty, blank and comment-only lines are passed over, so a null from ReadLine means the end of
// the file or a bad line. After a bad line the next call continues with the line below it, so a
// caller that loops until null stops early there.
TEST_F(PersistenceTest, ReadLineSkipsEmptyLinesAndStopsOnBadLines)
{
    std::string many;
    // Twenty-one fields, one over the limit of twenty.
    for (int i = 0; i < 21; ++i)
        many += " v";
    std::string path = Write("r.sample", "\n   \n% comment\nlocal_origin 1 2 3 % trailing\n" + many + "\nname 2\n");
    Persistence p;
    p.SetKeywords(kObjectKeywords);
    p.SetFilePath(path.c_str());
    ASSERT_EQ(p.OpenForLoad(nullptr), 0);
    ASSERT_NE(p.ReadLine(true, true), nullptr);
    EXPECT_EQ(FieldsOf(p), (std::vector<std::string>{"LOCAL_ORIGIN", "1", "2", "3"}));
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.ReadLine(false, true), nullptr);  // 21 fields
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Too many fields in a single input file line!\n");
    ASSERT_NE(p.ReadLine(true, true), nullptr);  // the input stays open
    EXPECT_EQ(FieldsOf(p), (std::vector<std::string>{"NAME", "2"}));
}

// One read takes at most 9999 characters. The rest of a longer line comes back from the next call
// as if it were a line of its own, without an error, so here bc turns up as a first field.
TEST_F(PersistenceTest, LongLineIsReadAsTwoPieces)
{
    std::string path = Write("l.sample", std::string(9999, 'a') + "bc\n");
    Persistence p;
    p.SetFilePath(path.c_str());
    ASSERT_EQ(p.OpenForLoad(nullptr), 0);
    ASSERT_NE(p.ReadLine(false, false), nullptr);
    EXPECT_EQ(std::string(p.Field(0)).size(), 9999u);
    ASSERT_NE(p.ReadLine(false, false), nullptr);
    EXPECT_STREQ(p.Field(0), "bc");
}

// A text to open as t.gutm, what OpenForLoad returns for it (0 accepted, 1 refused) and the exact
// message.
struct HeaderCase {
    const char* text;
    int result;
    const char* message;
};

// Lines before BEGIN are skipped, and the case of the header does not matter, but BEGIN has to
// stand at the very start of a line: one leading blank, or the word split over two lines, and the
// search runs to the end of the file. Fields after the version are ignored. A version too large
// for a 64-bit integer is refused rather than wrapped round to a small one.
TEST_F(PersistenceTest, HeaderChecks)
{
    const HeaderCase cases[] = {
        {"BEGIN GUTM 1.1\n", 0, ""},
        {"free text\nmore text\nbegin gutm 1.1\n", 0, ""},
        {"BEGIN GUTM 1.1 extra fields\r\n", 0, ""},
        {"BEGIN GUTM 1.0\n", 0, ""},
        {"BEGIN GUTM 1\n", 0, ""},
        {"BEGIN GUTM 0.9\n", 0, ""},
        {"BEGIN\tGUTM\t1.\n", 0, ""},
        {"BEGIN GUTM x1.5\n", 0, ""},
        {"BEGIN GUTM 1.2\n", 1, "Incorrect version or revision! Expecting 1.1 in t.gutm!\n"},
        {"BEGIN GUTM 2.0\n", 1, "Incorrect version or revision! Expecting 1.1 in t.gutm!\n"},
        {"BEGIN GUTM 1.10\n", 1, "Incorrect version or revision! Expecting 1.1 in t.gutm!\n"},
        {"BEGIN GUTM 99999999999999999999.0\n", 1, "Incorrect version or revision! Expecting 1.1 in t.gutm!\n"},
        {"BEGIN CLUT 1.0\n", 1, "Incorrect file type! Expecting GUTM in t.gutm!\n"},
        {"BEGINNING GUTM 1.0\n", 1, "Incorrect file type! Expecting GUTM in t.gutm!\n"},
        {"BEGIN GUTM\n", 1, "Missing file type and/or version after BEGIN in t.gutm!\n"},
        {"BEGIN\n", 1, "Missing file type and/or version after BEGIN in t.gutm!\n"},
        {" BEGIN GUTM 1.1\n", 1, "Unexpected end of file looking for BEGIN in t.gutm!\n"},
        {"", 1, "Unexpected end of file looking for BEGIN in t.gutm!\n"},
        {"BEG\nIN\n", 1, "Unexpected end of file looking for BEGIN in t.gutm!\n"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string path = Write("t.gutm", c.text);
        Persistence p;
        // Has to come before OpenForLoad, which compares the header with this type, version and
        // revision.
        p.SetFileType("GUTM", 1, 1);
        testing::internal::CaptureStderr();
        int result = p.OpenForLoad(path.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(result, c.result);
        // The header's own fields are not left behind, whether it was accepted or refused.
        EXPECT_EQ(p.FieldCount(), 0);
        // Reached after refused headers too, so CloseInput has to cope with an open that failed.
        p.CloseInput();
    }
}

// A successful open leaves the input just behind the BEGIN line, so the first ReadLine returns the
// first keyword line and not the header.
TEST_F(PersistenceTest, HeaderThenKeywordLines)
{
    std::string path = Write("h.gutm", "BEGIN GUTM 1.1\nlocal_origin 1 2\n");
    Persistence p;
    p.SetFileType("GUTM", 1, 1);
    p.SetKeywords(kObjectKeywords);
    ASSERT_EQ(p.OpenForLoad(path.c_str()), 0);
    ASSERT_NE(p.ReadLine(true, true), nullptr);
    EXPECT_STREQ(p.Field(0), "LOCAL_ORIGIN");
}

TEST_F(PersistenceTest, WithoutFileTypeBeginIsAnOrdinaryLine)
{
    // The cast gives both entries one type; the list type cannot be deduced from a bare nullptr
    // beside a string literal.
    for (const char* type : {static_cast<const char*>(nullptr), ""}) {
        std::string path = Write("n.sample", "BEGIN GUTM 1.1\n");
        Persistence p;
        p.SetFileType(type, 1, 0);
        ASSERT_EQ(p.OpenForLoad(path.c_str()), 0);
        ASSERT_NE(p.ReadLine(false, true), nullptr);
        EXPECT_EQ(FieldsOf(p), (std::vector<std::string>{"BEGIN", "GUTM", "1.1"}));
    }
}

// The part before the point is compared first, and the revision matters only when that part is
// equal. So 0.9 passes although 9 is more than 1, and 1.10 fails because its revision is ten, not
// one. A missing revision passes, and so does a first part that is not a plain number, as in 2a.0.
TEST(PersistenceVersion, Table)
{
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"1.1", true}, {"1.0", true}, {"1", true}, {"0.9", true}, {"1.", true}, {"1.2", false},
        {"2.0", false}, {"1.10", false}, {"a.5", true}, {"2a.0", true}, {"", true}, {"-1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Persistence::VersionAccepted(c.text, 1, 1), c.accepted) << c.text;
}

TEST_F(PersistenceTest, OpenInputFailures)
{
    Persistence p;
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.OpenInput(nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Load error, no filename specified!\n");
    std::string missing = dir + "/missing.sample";
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.OpenForLoad(missing.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Load error, can't open file: " + missing + "\n");
    // This path names the scratch directory itself. On Linux fopen opens a directory for reading
    // and only the reads fail, so the refusal has to come from a check made when opening.
    std::string folder = dir + "/";
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.OpenInput((folder + ".").c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Load error, can't open file: " + folder + ".\n");
}

// A name that leads to a device or a FIFO is not read: /dev/zero would
// yield zero bytes without end while the header is looked for, a FIFO
// would wait for a writer.  Each call returns at once, with the file
// named and the reason reported.
TEST_F(PersistenceTest, OpenForLoadRefusesWhatIsNoFile)
{
    // The names look like ordinary data files and two of them are links, so the check has to judge
    // what a link leads to and not the name.
    const std::string zero = dir + "/zero.gutm", random = dir + "/random.point", fifo = dir + "/feed.tube";
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    ASSERT_EQ(symlink("/dev/urandom", random.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {zero, "is a device, not a file"}, {random, "is a device, not a file"}, {fifo, "is a pipe, not a file"}};
    for (const Case& c : cases) {
        Persistence p;
        p.SetFileType("GUTM", 1, 1);
        // Collects what is reported while this case runs. The scope has to exist before the open,
        // or Take would have nothing to return.
        Messages::Scope scope(c.path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(p.OpenForLoad(c.path.c_str()), 1) << c.path;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Load error, can't open file: " + c.path + "\n");
        const std::vector<Messages::Message> said = scope.Take();
        // An ASSERT, because the second message is read next. The reason appears only among the
        // collected messages; the error stream carries just the line about the file.
        ASSERT_EQ(said.size(), 2u) << c.path;
        EXPECT_EQ(said[1].text, c.reason) << c.path;
        EXPECT_EQ(said[1].file, c.path);
    }
}

// A reader uses the number at the start of a field and ignores the rest: 12abc gives 12, and
// -3.5e1x gives -35. A field without a number gives 0 and still moves the index on. Past the end,
// or at a negative index, the result is 0 too but the index stays, so a 0 alone does not tell
// whether a field was there.
TEST(PersistenceFields, Readers)
{
    Persistence p;
    int status = 0;
    p.Tokenize("12abc -3.5e1x none 7", status, false, false, false);
    int i = 0;
    EXPECT_EQ(p.NextInt(i), 12);
    EXPECT_EQ(i, 1);
    EXPECT_DOUBLE_EQ(p.NextDouble(i), -35.0);
    EXPECT_DOUBLE_EQ(p.NextDouble(i), 0.0);  // no leading number
    EXPECT_EQ(i, 3);
    EXPECT_DOUBLE_EQ(p.ScanDouble(i), 7.0);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(p.NextInt(i), 0);  // past the end: i stays
    EXPECT_EQ(i, 4);
    EXPECT_DOUBLE_EQ(p.FieldAsDouble(1), -35.0);
    EXPECT_DOUBLE_EQ(p.FieldAsDouble(-1), 0.0);
    int bad = -3;
    EXPECT_EQ(p.NextInt(bad), 0);
    EXPECT_EQ(bad, -3);

    // Taking a field hands over its text and leaves a null in its place. The later fields keep
    // their positions, and the index does not move past the gap, unlike at a field that merely
    // holds no number.
    EXPECT_EQ(p.TakeField(2), "none");
    EXPECT_EQ(p.Field(2), nullptr);
    i = 2;
    EXPECT_DOUBLE_EQ(p.NextDouble(i), 0.0);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(p.TakeField(2), "");
    EXPECT_EQ(p.TakeField(99), "");
}

// With the flag set, the first two numbers change places: 10 20 is stored as 20, 10. A missing
// third number is stored as 0, not left at the old 9, and the index stops at 2 because only two
// fields were there.
TEST(PersistenceFields, Float3AndDouble3)
{
    Persistence p;
    int status = 0;
    p.Tokenize("10 20", status, false, false, false);
    float f[3] = {9, 9, 9};
    int i = 0;
    p.NextFloat3(f, i, true);
    EXPECT_EQ(i, 2);
    EXPECT_FLOAT_EQ(f[0], 20);
    EXPECT_FLOAT_EQ(f[1], 10);
    EXPECT_FLOAT_EQ(f[2], 0);
    // Splitting again on the same object replaces the earlier fields. Reading starts at 1 to step
    // over the keyword.
    p.Tokenize("LOCAL_ORIGIN 4000 3000 5", status, false, false, false);
    double d[3];
    i = 1;
    p.NextDouble3(d, i, false);
    EXPECT_EQ(i, 4);
    EXPECT_DOUBLE_EQ(d[0], 4000);
    EXPECT_DOUBLE_EQ(d[1], 3000);
    EXPECT_DOUBLE_EQ(d[2], 5);
}

// Each component is multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and is stored as 127.
// Missing colours become 0 and a missing alpha 255. A 2 gives 510, which keeps its low eight bits,
// 510 - 256 = 254.
TEST(PersistenceFields, ColorTable)
{
    struct Case {
        const char* line;
        uint8_t rgba[4];
    } cases[] = {
        {"0.5 1", {127, 255, 0, 255}},
        {"1 1 1 0.5", {255, 255, 255, 127}},
        {"0.2 0.4 0.6", {51, 102, 153, 255}},
        {"", {0, 0, 0, 255}},
        {"2 0 0 1", {254, 0, 0, 255}},  // wraps, not clamped
        {"1e30 0 0 1", {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Persistence p;
        int status = 0;
        p.Tokenize(c.line, status, false, false, false);
        // Starting values that differ from the expected ones, so a component that is never written
        // shows up.
        uint8_t out[4] = {1, 2, 3, 4};
        int i = 0;
        p.NextColor(out, i);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(out[k], c.rgba[k]) << k;
    }
}

// Under a decimal-comma locale (scripts/setup.sh installs de_DE.UTF-8) numbers
// in files read as they do in the C locale: a '.' is the decimal point, a ','
// ends the number.
TEST(PersistenceFields, NumbersIgnoreTheLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string saved = old ? old : "C";
    const char* comma = nullptr;
    // Systems spell the same locale differently, so the first name that can be set is used.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    // Fails instead of skipping: under a locale with a decimal point, the checks below would pass
    // without showing anything. No locale has been changed if this stops the test.
    ASSERT_NE(comma, nullptr) << "no locale with a decimal comma is installed: scripts/setup.sh makes de_DE.UTF-8";
    EXPECT_STREQ(std::localeconv()->decimal_point, ",") << comma;
    const struct {
        const char* text;
        double value;
    } cases[] = {{"2.75", 2.75}, {"-0.5", -0.5}, {"1.5e2", 150.0}, {"2,75", 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(LeadingFileNumber(c.text), c.value);
    }
    // A whole field is a number with a '.', never with a ','.
    double whole = 0.0;
    // ReadFileNumber wants the whole field to be a number, while LeadingFileNumber takes what it
    // can: 2,75 is refused here but read as 2 above.
    EXPECT_TRUE(ReadFileNumber("2.75", whole));
    EXPECT_DOUBLE_EQ(whole, 2.75);
    EXPECT_FALSE(ReadFileNumber("2,75", whole));
    // The same through a tokenized line and the field readers.
    Persistence p;
    int status = 0;
    p.Tokenize("SCALE 2.75 -0.5 1.5e2", status, false, false, false);
    int i = 1;
    double v[3];
    p.NextDouble3(v, i, false);
    EXPECT_DOUBLE_EQ(v[0], 2.75);
    EXPECT_DOUBLE_EQ(v[1], -0.5);
    EXPECT_DOUBLE_EQ(v[2], 150.0);
    EXPECT_DOUBLE_EQ(p.FieldAsDouble(1), 2.75);
    // The locale belongs to the whole process, so leaving the comma in force would change how
    // later tests in this program print and read numbers.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// The directory keeps its closing separator, so directory and file name put together give the path
// again.
struct PathCase {
    const char* path;
    const char* directory;  // null for none
    const char* fileName;
};

// The path is cut after its last separator, a slash or a backslash. A path that ends in one has an
// empty file name, while a path without any has a null directory, so callers must check for null
// before using it. With no name set, the file name serves as the name.
TEST(PersistencePaths, SetFilePathTable)
{
    const PathCase cases[] = {
        {"data/x.gutm", "data/", "x.gutm"},
        {"x.gutm", nullptr, "x.gutm"},
        {"a\\b/c.x", "a\\b/", "c.x"},
        {"a\\b\\c.x", "a\\b\\", "c.x"},
        {"/abs/dir/", "/abs/dir/", ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        Persistence p;
        EXPECT_EQ(p.SetFilePath(c.path), 0);
        EXPECT_STREQ(p.GetFileName(), c.fileName);
        if (c.directory)
            EXPECT_STREQ(p.GetDirectory(), c.directory);
        else
            EXPECT_EQ(p.GetDirectory(), nullptr);
        EXPECT_STREQ(p.GetName(), c.fileName);
        EXPECT_EQ(p.GetFullPath(), std::string(c.directory ? c.directory : "") + c.fileName);
    }
}

TEST(PersistencePaths, NameIsKeptAndNullPathFails)
{
    Persistence p;
    p.SetName("Mine");
    p.SetFilePath("d/first.sample");
    EXPECT_STREQ(p.GetName(), "Mine");
    // A null path is an error, but it still clears the earlier file name and directory, so nothing
    // of d/first.sample remains.
    EXPECT_EQ(p.SetFilePath(nullptr), 1);
    EXPECT_EQ(p.GetFileName(), nullptr);
    EXPECT_EQ(p.GetDirectory(), nullptr);
    EXPECT_EQ(p.GetFullPath(), "");
    EXPECT_EQ(p.GetRelativePath("/x/"), "");

    Persistence q;
    q.SetFilePath("first.sample");
    q.SetFilePath("second.sample");
    EXPECT_STREQ(q.GetName(), "first.sample");  // only the first path names it
}

// Leading components that both paths share are dropped, and each directory component left over
// costs one step up. From /a/c/d/ to /a/b/x.gutm only a is shared; c and d give ../../ and
// b/x.gutm follows.
TEST(PersistencePaths, RelativePath)
{
    struct Case {
        const char* path;
        const char* dir;
        const char* relative;
    } cases[] = {
        {"/data/sub/x.gutm", "/data/", "sub/x.gutm"},
        {"/data/x.gutm", "/data/", "x.gutm"},
        {"/datum/x.gutm", "/data/", "../datum/x.gutm"},  // components, not characters
        {"/data/x.gutm", "/other/", "../data/x.gutm"},
        {"/data/sub/x.gutm", "/data", "sub/x.gutm"},      // a directory without its '/'
        {"/a/b/x.gutm", "/a/c/d/", "../../b/x.gutm"},
        {"data/x.gutm", "/abs/", "data/x.gutm"},         // relative against absolute: as it is
        {"x.gutm", "/data/", "x.gutm"},
        {"/data/x.gutm", nullptr, "/data/x.gutm"},
    };
    for (const Case& c : cases) {
        Persistence p;
        p.SetFilePath(c.path);
        EXPECT_EQ(p.GetRelativePath(c.dir), c.relative) << c.path;
    }
}

// The old file is much longer than the new text, so writing over it in place without cutting it
// would leave a tail of z characters.
TEST_F(PersistenceTest, SaveReplacesTheWholeFileAndRoundTrips)
{
    std::string path = Write("out.gutm", std::string(5000, 'z') + "\n");
    Persistence writer;
    writer.SetFileType("GUTM", 1, 1);
    writer.SetFilePath(path.c_str());
    ASSERT_EQ(writer.OpenForSave(nullptr), 0);
    EXPECT_STREQ(writer.GetSaveFileName(), path.c_str());
    // Writes the BEGIN line from the type, version and revision set above. The reader below is
    // given the same three, or it would refuse the file.
    EXPECT_EQ(writer.WriteHeader(), 0);
    std::fprintf(writer.GetOutput(), "LOCAL_ORIGIN %f %f %f\n", 1.5, 2.0, 3.0);
    // The file is compared only after the close, since until then text may still sit in the
    // stream's buffer.
    EXPECT_EQ(writer.CloseOutput(), 0);
    EXPECT_EQ(ReadFile(path), "BEGIN GUTM 1.1\nLOCAL_ORIGIN 1.500000 2.000000 3.000000\n");

    Persistence reader;
    reader.SetFileType("GUTM", 1, 1);
    reader.SetKeywords(kObjectKeywords);
    ASSERT_EQ(reader.OpenForLoad(path.c_str()), 0);
    ASSERT_NE(reader.ReadLine(true, true), nullptr);
    int i = 1;
    double d[3];
    reader.NextDouble3(d, i, false);
    EXPECT_DOUBLE_EQ(d[0], 1.5);

    // No temporary file is left behind.
    std::string listing = dir + "/out.gutm.tmp*";
    // The shell expands the star, and ls fails when nothing matches, so a result other than 0
    // means that no temporary file is left.
    EXPECT_NE(std::system(("ls " + listing + " >/dev/null 2>&1").c_str()), 0);
}

// Passing false to CloseOutput abandons the save: the half-written text is dropped, the old file
// stays as it was, and the result is 0 because giving up on purpose is not an error.
TEST_F(PersistenceTest, FailedWriterLeavesTheOldFile)
{
    std::string path = Write("keep.sample", "old contents\n");
    Persistence p;
    ASSERT_EQ(p.OpenForSave(path.c_str()), 0);
    std::fprintf(p.GetOutput(), "half written");
    EXPECT_EQ(p.CloseOutput(false), 0);
    EXPECT_EQ(ReadFile(path), "old contents\n");
    EXPECT_NE(std::system(("ls " + dir + "/keep.sample.tmp* >/dev/null 2>&1").c_str()), 0);
}

// A missing directory is not created, and the message names the path the caller asked for. After a
// failed open there is no output stream, yet CloseOutput returns 0, so a caller may close without
// first checking.
TEST_F(PersistenceTest, SaveFailures)
{
    Persistence p;
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.OpenForSave(nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't save, no filename!\n");
    std::string bad = dir + "/no/such/dir/x.sample";
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.OpenForSave(bad.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't save, error opening file: " + bad + "\n");
    EXPECT_EQ(p.GetOutput(), nullptr);
    EXPECT_EQ(p.CloseOutput(), 0);
}

// What an attempt to save over path gave: OpenForSave's result and what it
// wrote on the error stream.
struct SaveAttempt {
    // Stays at -1 when no attempt was made, which matches neither success (0) nor refusal (1).
    int result = -1;
    std::string errors;
};

// Tries to save over path as a user whom permissions bind.  Root is not
// bound: it hands the directory and path to nobody, as a user's own files,
// and tries in a child process that runs as nobody.
SaveAttempt TrySaveAsUser(const std::string& dir, const std::string& path)
{
    SaveAttempt attempt;
    // An ordinary user is already bound by permissions and can try in this process, without a
    // child.
    if (geteuid() != 0) {
        Persistence p;
        testing::internal::CaptureStderr();
        attempt.result = p.OpenForSave(path.c_str());
        attempt.errors = testing::internal::GetCapturedStderr();
        return attempt;
    }
    const struct passwd* nobody = getpwnam("nobody");
    if (!nobody) {
        ADD_FAILURE() << "no user nobody to save as";
        return attempt;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    // Parent and child share no memory after the fork, so the child's error stream has to travel
    // through a file. It is made here, while the process may still create it and give it away.
    const std::string errors = WriteFile(dir + "/errors.txt", "");
    // The directory is handed over too: otherwise the save could fail because nobody may not
    // create files there, and the test would pass without the read-only file having mattered.
    for (const std::string& owned : {dir, path, errors})
        if (chown(owned.c_str(), uid, gid) != 0) ADD_FAILURE() << "cannot hand " << owned << " to nobody";
    const pid_t child = fork();
    // Inside the child the groups go first, then the group id, and the user id last, because a
    // process that is no longer root may not change its groups. Setting the real, effective and
    // saved ids together leaves no way back.
    if (child == 0) {
        // Only plain calls here, and _exit: the child must not run the test
        // program's exit handlers.
        if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0)
            _exit(90);
        // Proves that the permissions really bind. If the child were still root or could write the
        // file, a refusal would say nothing about read-only targets. access judges by the real
        // user id, which was changed above as well.
        if (geteuid() == 0 || access(path.c_str(), W_OK) == 0) _exit(91);
        const int fd = open(errors.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0 || dup2(fd, 2) < 0) _exit(92);
        Persistence p;
        // The exit code carries the result of OpenForSave, 0 or 1; the codes from 90 up are kept
        // for a failed setup.
        _exit(p.OpenForSave(path.c_str()));
    }
    int status = 0;
    // A failed fork is tested first, since waitpid with -1 would wait for any child. The exit code
    // means something only if the child ended by itself and not by a signal.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "the child that saves as nobody did not run to its end";
        return attempt;
    }
    EXPECT_LT(WEXITSTATUS(status), 90) << "the child could not become nobody (" << WEXITSTATUS(status) << ")";
    attempt.result = WEXITSTATUS(status);
    attempt.errors = ReadFile(errors);
    return attempt;
}

// Replacing a file by renaming another over it needs write permission on the directory, not on the
// file, so a read-only target would not stop it by itself. OpenForSave has to look at the target's
// own permissions, and must refuse before leaving a temporary file.
TEST_F(PersistenceTest, ReadOnlyTargetIsNotReplaced)
{
    std::string path = Write("ro.sample", "old\n");
    chmod(path.c_str(), 0444);
    const SaveAttempt attempt = TrySaveAsUser(dir, path);
    EXPECT_EQ(attempt.result, 1);
    EXPECT_EQ(attempt.errors, "Can't save, error opening file: " + path + "\n");
    EXPECT_EQ(ReadFile(path), "old\n");
    EXPECT_NE(std::system(("ls " + dir + "/ro.sample.tmp* >/dev/null 2>&1").c_str()), 0);
}

// FieldText has to make each value read back as exactly one field. The x behind it shows when it
// does not: bare, two words would give four fields, and the % in 50% would turn the x into a
// comment.
TEST_F(PersistenceTest, WrittenFieldsReadBackUnchanged)
{
    const std::string texts[] = {"plain", "two words", "50%", "\"quoted", "", "tab\there", "a\"b c"};
    std::string path = dir + "/fields.sample";
    Persistence writer;
    ASSERT_EQ(writer.OpenForSave(path.c_str()), 0);
    for (const std::string& t : texts)
        std::fprintf(writer.GetOutput(), "NAME %s x\n", Persistence::FieldText(t).c_str());
    ASSERT_EQ(writer.CloseOutput(), 0);
    Persistence reader;
    ASSERT_EQ(reader.OpenForLoad(path.c_str()), 0);
    for (const std::string& t : texts) {
        ASSERT_NE(reader.ReadLine(false, false), nullptr) << t;
        EXPECT_EQ(reader.FieldCount(), 3) << t;
        std::string expected = t;
        // A double quote comes back as a single one, so a"b c is expected as a'b c. Other
        // characters, the tab included, must return unchanged.
        for (char& c : expected)
            if (c == '"')
                c = '\'';  // no way to write a quote inside a literal
        EXPECT_EQ(reader.Field(1), expected);
    }
}

// Without a name, the path of the last save wins over the object's own path, so a second save goes
// to the same place as the first.
TEST_F(PersistenceTest, SaveUsesLastSavePathThenOwnPath)
{
    Persistence p;
    p.SetFilePath((dir + "/own.sample").c_str());
    std::string other = dir + "/other.sample";
    ASSERT_EQ(p.OpenForSave(other.c_str()), 0);
    p.CloseOutput();
    ASSERT_EQ(p.OpenForSave(nullptr), 0);  // the last save path again
    std::fprintf(p.GetOutput(), "second\n");
    p.CloseOutput();
    EXPECT_EQ(ReadFile(other), "second\n");
    struct stat st;
    // The object's own file must not even have been created along the way.
    EXPECT_NE(stat((dir + "/own.sample").c_str(), &st), 0);
}

TEST_F(PersistenceTest, NestedSectionSharesTheInput)
{
    std::string path = Write("nest.gutm", "BEGIN GUTM 1.1\nouter 1\ninner 2\nouter 3\n");
    Persistence outer;
    outer.SetFileType("GUTM", 1, 1);
    ASSERT_EQ(outer.OpenForLoad(path.c_str()), 0);
    ASSERT_NE(outer.ReadLine(false, true), nullptr);
    {
        Persistence inner;
        // The inner object now reads from the same open input, so it continues at the line where
        // the outer one stopped, and the outer one later continues behind the inner's line.
        inner.CopyFileInfo(outer);
        EXPECT_STREQ(inner.GetFileName(), "nest.gutm");
        ASSERT_NE(inner.ReadLine(false, true), nullptr);
        EXPECT_STREQ(inner.Field(0), "INNER");
        // Lets go of the shared input without closing it, before the inner object ends. The outer
        // object still reads the last line and does the closing.
        inner.ForgetFileInfo();
        EXPECT_EQ(inner.GetInput(), nullptr);
    }
    ASSERT_NE(outer.ReadLine(false, true), nullptr);
    EXPECT_STREQ(outer.Field(1), "3");
    outer.CloseInput();
}

}  // namespace
