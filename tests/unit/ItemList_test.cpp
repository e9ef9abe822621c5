// The item list: its cursor, removal and the tail sentinel.
#include <gtest/gtest.h>

#include "scene/ItemList.h"

namespace {

TEST(ItemList, CursorAndRemoval)
{
    int a = 1, b = 2, c = 3;
    ItemList list;
    EXPECT_EQ(list.Next(1), nullptr);
    list.Append(&a);
    list.Append(&b);
    list.Append(&a);
    list.Append(&c);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Next(0), &a);  // step < 1 does not move
    EXPECT_EQ(list.Next(2), &a);
    EXPECT_EQ(list.Next(5), &a);  // moves past the end and stops there
    EXPECT_EQ(list.Next(1), nullptr);
    list.Rewind();
    EXPECT_EQ(list.Next(1), &a);
    EXPECT_EQ(list.Next(1), &b);

    EXPECT_EQ(list.Remove(&a), 2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Next(1), &b);  // cursor rewound
    EXPECT_EQ(list.Next(1), &c);
    EXPECT_EQ(list.Next(1), nullptr);
    EXPECT_EQ(list.Remove(&c), 1);  // the tail follows
    list.Append(&a);
    list.Rewind();
    EXPECT_EQ(list.Next(1), &b);
    EXPECT_EQ(list.Next(1), &a);
    EXPECT_EQ(list.Clear(), 2);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Next(1), nullptr);
}

TEST(ItemList, RemoveOfAnItemStoredTwice)
{
    int a = 1;
    ItemList list;
    list.Append(&a);
    list.Append(&a);
    EXPECT_EQ(list.Remove(&a), 2);
    EXPECT_EQ(list.Count(), 0);
    list.Append(&a);  // the tail is the sentinel again
    EXPECT_EQ(list.Next(1), &a);
}

}  // namespace
