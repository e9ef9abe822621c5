// The widget sub-commands turn the script's words into events for
// WindowEventMediator; the idle pass posts its notices around the tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InputMediator.h"
#include "TestInterp.h"
#include "shell/ToglWindow.h"
#include "shell/WidgetWords.h"

namespace {

class TestWindow : public ToglWindow {
public:
    void Display() override {}
};

// Sits in front of every other member of WindowEventMediator and records.
class Spy : public Interactor {
public:
    Spy() : Interactor(0) { WindowEventMediator().FrontMediator()->Add(this, -1); }
    ~Spy() override { WindowEventMediator().FrontMediator()->Remove(this, -1); }
    int HandleEvent(uint32_t code, InteractionEvent* e) override {
        codes.push_back(code);
        // The event pointer may be null; recording 0 then keeps the three vectors the same length.
        d1.push_back(e ? e->datum1 : 0);
        d2.push_back(e ? e->datum2 : 0);
        return 1;
    }
    std::vector<uint32_t> codes;
    std::vector<intptr_t> d1, d2;
};

class WidgetSubcommandTest : public ::testing::Test {
protected:
    int Run(const std::vector<std::string>& words) {
        std::vector<Tcl_Obj*> objv;
        for (const std::string& w : words) {
            objv.push_back(Tcl_NewStringObj(w.c_str(), -1));
            // A new Tcl object starts with no references. Taking one here keeps it alive through
            // the command, even if the handler takes and drops references of its own, until the
            // loop below gives it back.
            Tcl_IncrRefCount(objv.back());
        }
        int code = window.HandleCommand(static_cast<int>(objv.size()), objv.data());
        for (Tcl_Obj* o : objv) Tcl_DecrRefCount(o);
        return code;
    }
    // The order of these members matters: interp is initialised from host, and window is destroyed
    // first, while the interpreter still exists.
    TestInterp host;
    Tcl_Interp* const interp = host;
    TestWindow window;
};

TEST_F(WidgetSubcommandTest, InputWordsBecomeEvents) {
    struct Case {
        std::vector<std::string> words;
        uint32_t code;
        intptr_t datum1;
        intptr_t datum2;
    };
    // For a key the state goes to datum2, and datum1 takes the character, or the key number 65307
    // when the character is empty; 0xe9 arrives as a signed char, -23. For a mouse button, a last
    // word of 0 gives 0x1101 with button 3, and 1 gives 0x2041 with button 1; button 4 adds no bit
    // of its own, so 0x1001 or 0x2001 remains. The last word of a motion chooses 0x201, 0xa01 or
    // 0x601 for 0, -1 and 1.
    const Case cases[] = {
        {{".w", "keyboard", "5", "6", "4", "a", "0", "97"}, 0x11, 'a', 4},
        {{".w", "keyboard", "5", "6", "0", "", "1", "65307"}, 0x21, 65307, 0},
        {{".w", "keyboard", "5", "6", "0", "\xe9", "0", "233"}, 0x11, static_cast<signed char>('\xe9'), 0},
        {{".w", "mouse", "1", "2", "8", "3", "0"}, 0x1101, 3, 8},
        {{".w", "mouse", "1", "2", "0", "1", "1"}, 0x2041, 1, 0},
        {{".w", "mouse", "1", "2", "0", "4", "0"}, 0x1001, 4, 0},
        {{".w", "mouse", "1", "2", "0", "4", "1"}, 0x2001, 4, 0},
        {{".w", "motion", "1", "2", "16", "0"}, 0x201, 0, 16},
        {{".w", "motion", "1", "2", "0", "-1"}, 0xa01, 0, 0},
        {{".w", "motion", "1", "2", "0", "1"}, 0x601, 0, 0},
        {{".w", "motion", "x", "y"}, 0x201, 0, 0},  // missing and non-numeric words read as 0
    };
    for (const Case& c : cases) {
        Spy spy;
        EXPECT_EQ(Run(c.words), TCL_OK) << c.words[1];
        ASSERT_EQ(spy.codes.size(), 1u) << c.words[1];
        EXPECT_EQ(spy.codes[0], c.code) << c.words[1] << " " << c.words.size();
        EXPECT_EQ(spy.d1[0], c.datum1) << c.words[1];
        EXPECT_EQ(spy.d2[0], c.datum2) << c.words[1];
    }
}

TEST_F(WidgetSubcommandTest, IdlePassPostsAroundTheTick) {
    Spy spy;
    EXPECT_EQ(Run({".w", "idleCallBack"}), TCL_OK);
    // The order is part of the check: begin, tick, then the frame tick, whose datum1 carries the
    // interpreter.
    ASSERT_EQ(spy.codes.size(), 3u);
    EXPECT_EQ(spy.codes[0], static_cast<uint32_t>(IdlePassBegin));
    EXPECT_EQ(spy.codes[1], static_cast<uint32_t>(IdleTick));
    EXPECT_EQ(spy.codes[2], static_cast<uint32_t>(FrameTick));
    EXPECT_EQ(spy.d1[2], reinterpret_cast<intptr_t>(interp));
}

TEST_F(WidgetSubcommandTest, BackgroundColour) {
    EXPECT_EQ(Run({".w", "bgcolor", "#ff8000"}), TCL_OK);
    EXPECT_FLOAT_EQ(ToglWindow::BackgroundColour[0], 1.0f);
    // 0x80 is 128, so the middle byte gives 128 / 255 and not 0.5.
    EXPECT_FLOAT_EQ(ToglWindow::BackgroundColour[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(ToglWindow::BackgroundColour[2], 0.0f);
    // Words that are no hexadecimal colour keep the colour.
    EXPECT_EQ(Run({".w", "bgcolor", "red"}), TCL_OK);
    // A refused or absent colour still returns TCL_OK, so a script goes on with the colour it had.
    EXPECT_EQ(Run({".w", "bgcolor"}), TCL_OK);
    EXPECT_FLOAT_EQ(ToglWindow::BackgroundColour[0], 1.0f);
    EXPECT_FLOAT_EQ(ToglWindow::BackgroundColour[1], 128.0f / 255.0f);
}

TEST_F(WidgetSubcommandTest, UnknownWordsAreRefused) {
    EXPECT_EQ(Run({".w", "spin"}), TCL_ERROR);
    EXPECT_STREQ(Tcl_GetStringResult(interp),
                 "Togl: Unknown option: spin\n.w (an instance of ToglWindow) does not support this option.");
    EXPECT_EQ(Run({".w", "recordSomething"}), TCL_ERROR);
    EXPECT_EQ(Run({".w", "setPointerForRetrieval"}), TCL_OK);
}

// Every word of the program's list has its handler, Togl's own words are
// not in the list, and only the idle pass and forwarded input go on while
// long work runs.
TEST_F(WidgetSubcommandTest, EveryListedWordHasItsHandler) {
    const std::string unknown = "Togl: Unknown option";
    for (const WidgetWordRow& row : WidgetWordRows) {
        // Clears the answer of the row before, which could otherwise be taken for this word's.
        Tcl_ResetResult(interp);
        // The return code is ignored, since a word run without its arguments may fail; what counts
        // is that the answer does not start with the unknown-option text.
        Run({".w", row.word});
        EXPECT_NE(std::string(Tcl_GetStringResult(interp)).rfind(unknown, 0), 0u) << row.word;
        // Comparing addresses also rules out a word listed twice, as the lookup would return the
        // same row for both.
        EXPECT_EQ(FindWidgetWord(row.word), &row) << row.word;
    }
    struct Case {
        const char* word;
        bool listed, goesOnWhileBusy;
    };
    const Case cases[] = {
        {"idleCallBack", true, true}, {"keyboard", true, true},  {"mouse", true, true},
        {"motion", true, true},       {"bgcolor", true, false},  {"recorder", true, false},
        {"recordCommand", true, false}, {"cget", false, false},  {"configure", false, false},
        {"makecurrent", false, false},  {"Mouse", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        const WidgetWordRow* row = FindWidgetWord(c.word);
        ASSERT_EQ(row != nullptr, c.listed) << c.word;
        if (row) {
            EXPECT_EQ(row->goesOnWhileBusy, c.goesOnWhileBusy) << c.word;
        }
    }
}

}  // namespace
