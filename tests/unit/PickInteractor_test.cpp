// Picking: the registration lists by button and kind and the ordering of
// hits from a fixture selection buffer (everything that needs no display).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/DrawContext.h"
#include "core/InputMediator.h"
#include "core/PickInteractor.h"

namespace {

struct Call {
    std::string who;
    int kind;
    std::vector<uint32_t> names;
    int hitIndex;
};

// The log is held by pointer, so it must be declared before the pickables and outlive them.
// Several pickables share one log, which therefore shows the order they were told in.
class RecordingPickable : public Pickable {
public:
    RecordingPickable(std::string name, PickMask mask, std::vector<Call>* log, bool answer = true)
        : Pickable(mask), name(std::move(name)), log(log), answer(answer) {}
    bool Picked(int kind, InteractionEvent*, const uint32_t* hits, int hitIndex) override {
        std::vector<uint32_t> names;
        // The first word counts the names after it, so {2, 0, 42} is logged as {0, 42}. Without
        // hits the list stays empty.
        if (hits) names.assign(hits + 1, hits + 1 + hits[0]);
        log->push_back({name, kind, names, hitIndex});
        return answer;
    }
    void DrawForPick(const DrawContext&) override {}
    std::string name;
    std::vector<Call>* log;
    bool answer;
};

bool Listed(const std::vector<Pickable*>& list, Pickable* p) {
    for (Pickable* q : list)
        if (q == p) return true;
    return false;
}

}  // namespace

TEST(PickInteractor, MasksSelectButtonsAndKinds) {
    std::vector<Call> log;
    PickInteractor& pi = PickInteractor::Instance();
    {
        // A mask has one hexadecimal digit for each button, button 1 lowest, and the digit's bits
        // are the kinds 1, 2 and 4. So 0x12 lists b under kind 2 of button 1 and kind 1 of button
        // 2, and 0x221 lists c under kind 1 of button 1 and kind 2 of buttons 2 and 3.
        RecordingPickable a("a", 0x1, &log);
        RecordingPickable b("b", 0x12, &log);
        RecordingPickable c("c", 0x221, &log);
        // The objects' mask: a single click of button 1, a press of 2 and 3.
        RecordingPickable d("d", ObjectPickMask, &log);
        struct Case {
            Pickable* p;
            int kind, button;
            bool listed;
        } cases[] = {
            {&a, 1, 1, true},  {&a, 2, 1, false}, {&a, 1, 2, false}, {&a, 4, 1, false},
            {&b, 2, 1, true},  {&b, 1, 2, true},  {&b, 1, 1, false}, {&b, 2, 2, false},
            {&c, 1, 1, true},  {&c, 2, 2, true},  {&c, 2, 3, true},  {&c, 1, 3, false},
            {&d, 1, 1, true},  {&d, 2, 2, true},  {&d, 2, 3, true},  {&d, 1, 3, false},
            {&d, 2, 1, false}, {&d, 1, 2, false}, {&d, 4, 1, false}, {&d, 4, 3, false},
        };
        for (const Case& k : cases)
            EXPECT_EQ(Listed(pi.List(k.kind, k.button), k.p), k.listed)
                << static_cast<RecordingPickable*>(k.p)->name << " kind " << k.kind << " button "
                << k.button;
        // Registration order is kept.
        const auto& list = pi.List(1, 1);
        auto ia = std::find(list.begin(), list.end(), &a);
        auto ic = std::find(list.begin(), list.end(), &c);
        EXPECT_LT(ia, ic);
    }
    // The recording pickables died with the block above, so none may remain. Pickables from
    // elsewhere in the program could still be listed, hence the cast and not a test for empty
    // lists.
    for (int kind : {1, 2, 4})
        for (int button = 1; button <= 3; ++button)
            for (Pickable* p : pi.List(kind, button)) EXPECT_EQ(dynamic_cast<RecordingPickable*>(p), nullptr);
    EXPECT_TRUE(pi.List(8, 1).empty());
    EXPECT_TRUE(pi.List(1, 4).empty());
}

TEST(PickInteractor, DestroyedPickablesLeaveEveryList) {
    std::vector<Call> log;
    PickInteractor& pi = PickInteractor::Instance();
    Pickable* raw;
    {
        // Each digit 7 sets all three kinds, so p is in all nine lists. Kind 4 of button 3 is bit
        // 0x400.
        RecordingPickable p("p", 0x777, &log);
        raw = &p;
        EXPECT_TRUE(Listed(pi.List(4, 3), raw));
    }
    // raw now dangles; it is compared as an address and not followed.
    for (int kind : {1, 2, 4})
        for (int button = 1; button <= 3; ++button) EXPECT_FALSE(Listed(pi.List(kind, button), raw));
}

// Records {name count, z min, z max, names...}; the first name indexes the
// table of pickables drawn.
TEST(PickInteractor, NearestHitIsToldAndEqualDepthsAllHear) {
    std::vector<Call> log;
    RecordingPickable a("a", 0, &log), b("b", 0, &log), c("c", 0, &log, false);
    std::vector<Pickable*> table = {&a, &b, &c};
    // The smallest z min wins and z max plays no part: 300 to 400 ties with 300 to 500. When a hit
    // at 100 follows two at 300, a is told as well as c but b is not, and it counts as handled
    // because a answers true. The last two rows hold a record that would be nearest but is passed
    // over: name 7 has no entry in a table of three, and a count of 5 has one name left in the
    // buffer.
    struct Case {
        const char* what;
        std::vector<uint32_t> buffer;
        int hits;
        std::vector<std::string> told;
        bool handled;
    } cases[] = {
        {"nearest of three", {1, 500, 600, 0, 1, 300, 400, 1, 1, 700, 800, 2}, 3, {"b"}, true},
        {"equal depths, earlier first", {1, 300, 400, 0, 1, 300, 500, 1}, 2, {"a", "b"}, true},
        {"nearer after equal ones", {1, 300, 400, 0, 1, 300, 500, 1, 1, 100, 200, 2}, 3,
         {"a", "c"}, true},
        {"zero depths count as farthest", {1, 0, 0, 0, 1, 900, 950, 1}, 2, {"b"}, true},
        {"only zero depths", {1, 0, 0, 2}, 1, {"c"}, false},
        {"no hits", {}, 0, {}, false},
        {"name outside the table", {1, 100, 100, 7, 1, 200, 200, 0}, 2, {"a"}, true},
        {"record runs past the buffer", {1, 100, 100, 0, 5, 50, 50, 1}, 2, {"a"}, true},
    };
    for (const Case& k : cases) {
        log.clear();
        // The buffer length goes in beside the record count, so a record whose names would run
        // past the end can be told from a whole one.
        bool handled = PickInteractor::ProcessHitRecords(k.buffer.data(),
                                                         static_cast<int>(k.buffer.size()), k.hits,
                                                         table, 1, nullptr);
        std::vector<std::string> told;
        for (const Call& call : log) told.push_back(call.who);
        EXPECT_EQ(told, k.told) << k.what;
        EXPECT_EQ(handled, k.handled) << k.what;
    }
}

TEST(PickInteractor, PickablesHearTheirFurtherNamesAndTheRecordCount) {
    std::vector<Call> log;
    RecordingPickable a("a", 0, &log), b("b", 0, &log);
    std::vector<Pickable*> table = {&a, &b};
    // a hit with two part names, then a farther and a skipped record.
    std::vector<uint32_t> buffer = {3, 100, 120, 0, 0, 42, 1, 300, 300, 1, 2, 400, 400, 1, 9};
    // The nearest record has three names: the first, 0, picks a from the table, and the remaining
    // 0 and 42 are handed on. The last record names 9, beyond a table of two, yet it still counts
    // in the 3 that a hears.
    PickInteractor::ProcessHitRecords(buffer.data(), static_cast<int>(buffer.size()), 3, table, 32,
                                      nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].who, "a");
    EXPECT_EQ(log[0].kind, 32);
    EXPECT_EQ(log[0].names, (std::vector<uint32_t>{0, 42}));
    EXPECT_EQ(log[0].hitIndex, 3);
}

TEST(PickInteractor, DisabledPickingPassesEverything) {
    PickInteractor& pi = PickInteractor::Instance();
    // The switch is shared, so it must be on again before the test ends. The check in between is
    // an EXPECT, which carries on after a failure; an ASSERT would return and leave picking off
    // for later tests.
    PickInteractor::Disable();
    InteractionEvent press(EV_INPUT | EV_BUTTON1 | EV_PRESS);
    EXPECT_EQ(pi.HandleEvent(press.code, &press), 0);
    PickInteractor::Enable();
    EXPECT_TRUE(PickInteractor::IsEnabled());
    // Without a 3-D window as source nothing is picked.
    EXPECT_EQ(pi.HandleEvent(press.code, &press), 0);
    InteractionEvent other(EventCode::SceneChanged());
    EXPECT_EQ(pi.HandleEvent(other.code, &other), 0);
    InteractionEvent click(EventCode::ClickEvent());
    click.datum1 = 0;
    EXPECT_EQ(pi.HandleEvent(click.code, &click), 0);
}
