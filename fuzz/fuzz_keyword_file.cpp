// Fuzz target: the keyword-file reader (header, lines, fields, literals).
#include "core/Persistence.h"
#include "fuzz/FuzzFile.h"

namespace {
const char* const Keywords[] = {"LOCAL_ORIGIN", "PROJECT", "COLOR", "NAME", nullptr};
}

// Loads the input through one Persistence reader, whose file type and keywords are set before
// opening, and puts each line through the same series of field reads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzFile(data, size, "input.kw");
    Persistence reader;
    reader.SetFileType("SAMPLE", 1, 0);
    reader.SetKeywords(Keywords);
    if (reader.OpenForLoad(path.c_str()) == 0) {
        for (int lines = 0; lines < 100000; ++lines) {
            // The two flags depend on the line number modulo 2 and 3, so six successive lines
            // cover all four combinations.
            char** fields = reader.ReadLine(lines % 2 == 0, lines % 3 != 0);
            if (!fields) break;
            int i = 1;
            float v[3];
            uint8_t rgba[4];
            reader.NextFloat3(v, i, lines % 2 == 1);
            reader.NextColor(rgba, i);
            reader.NextInt(i);
            reader.ScanDouble(i);
            (void)reader.TakeField(1);
        }
        std::string raw;
        reader.ReadRawLine(raw);
    }
    // Reached after a failed open too.
    reader.CloseInput();
    return 0;
}
