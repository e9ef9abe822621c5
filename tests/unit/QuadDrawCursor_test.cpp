// The progressive draw cursor of the sounding quadtree: rows in order, a
// restart, and a row that leaves its level while the cursor names it.
#include <gtest/gtest.h>

#include "soundings/QuadDrawCursor.h"

namespace {
// Three rows linked a, b, c.
struct Rows {
    QuadRow a, b, c;
    Rows()
    {
        a.next = &b;
        b.prev = &a;
        b.next = &c;
        c.prev = &b;
    }
};
}  // namespace

TEST(QuadDrawCursor, WalksTheRowsAndStartsOver)
{
    Rows rows;
    QuadDrawCursor cursor;
    EXPECT_EQ(cursor.At(), nullptr);
    EXPECT_EQ(cursor.Now(&rows.a), &rows.a);
    EXPECT_TRUE(cursor.Advance());
    EXPECT_EQ(cursor.Now(&rows.a), &rows.b);  // goes on, not back to the first
    EXPECT_TRUE(cursor.Advance());
    EXPECT_EQ(cursor.At(), &rows.c);
    EXPECT_FALSE(cursor.Advance());
    EXPECT_EQ(cursor.Now(&rows.a), &rows.a);  // after the last, the first again
    cursor.Advance();
    cursor.Restart();
    EXPECT_EQ(cursor.Now(&rows.a), &rows.a);
    EXPECT_EQ(cursor.Now(nullptr), &rows.a);
    QuadDrawCursor empty;
    EXPECT_EQ(empty.Now(nullptr), nullptr);
    EXPECT_FALSE(empty.Advance());
}

// A row about to be freed never stays named: the cursor moves to the row
// after it, and a row it does not name leaves it where it was.
TEST(QuadDrawCursor, ADroppedRowHandsOnToTheNext)
{
    struct Case {
        int at;       // the row the cursor names: 0 a, 1 b, 2 c
        int dropped;  // the row that goes
        int after;    // what it names then: a row, or -1 for none
    };
    const Case cases[] = {{1, 1, 2}, {2, 2, -1}, {0, 1, 0}, {2, 0, 2}};
    for (const Case& c : cases) {
        Rows rows;
        QuadRow* byNumber[] = {&rows.a, &rows.b, &rows.c};
        QuadDrawCursor cursor;
        cursor.Now(&rows.a);
        for (int i = 0; i < c.at; ++i) cursor.Advance();
        ASSERT_EQ(cursor.At(), byNumber[c.at]);
        cursor.Dropped(byNumber[c.dropped]);
        EXPECT_EQ(cursor.At(), c.after < 0 ? nullptr : byNumber[c.after]) << c.at << " " << c.dropped;
    }
}
