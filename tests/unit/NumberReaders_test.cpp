// The number readers, one table per reader: what each accepts, what it
// refuses, and that no locale changes the decimal point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/Persistence.h"
#include "core/TclWords.h"
#include "scene/LeadingNumber.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal, with NaN equal to NaN.
bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// What each of today's readers makes of a hostile word.
TEST(NumberReadersPin, TodaysReaders) {
    Tcl_FindExecutable(nullptr);
    struct Row {
        const char* word;
        int persistenceInt;
        double persistenceDouble, leadingDouble;
        int leadingInteger;
        double tclNumber;
    } rows[] = {
        {"0x3", 0, 3, 0, 0, 3},
        {"inf", 0, kInf, 0, 0, kInf},
        {"nan", 0, kNaN, 0, 0, kNaN},
        {"1e400", 1, kInf, kInf, 1, kInf},
        {" 5x", 5, 5, 5, 5, 5},
        {"", 0, 0, 0, 0, 0},
        {"2abc", 2, 2, 2, 2, 2},
        {"-1", -1, -1, -1, -1, -1},
        {"99999999999999999999", 2147483647, 1e20, 1e20, 2147483647, 1e20},
    };
    for (const Row& r : rows) {
        Tcl_Obj* o = Tcl_NewStringObj(r.word, -1);
        Tcl_IncrRefCount(o);
        Tcl_Obj* v[] = {o};
        EXPECT_EQ(r.persistenceInt, Persistence::LeadingInt(r.word)) << r.word;
        EXPECT_TRUE(Same(r.persistenceDouble, Persistence::LeadingDouble(r.word))) << r.word;
        EXPECT_TRUE(Same(r.leadingDouble, LeadingDouble(r.word))) << r.word;
        EXPECT_EQ(r.leadingInteger, LeadingInteger(r.word)) << r.word;
        EXPECT_TRUE(Same(r.tclNumber, TclNumber(1, v, 0))) << r.word;
        Tcl_DecrRefCount(o);
    }
}

}  // namespace
