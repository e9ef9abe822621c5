// The object-type table as the program fills it: every kind has a factory
// and is registered under its own names, and what the factory makes is an
// object of that kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/Object.h"
#include "scene/ObjectTypeRegistry.h"
#include "shell/ObjectTypes.h"

namespace {

TEST(ObjectTypes, EveryKindHasAFactoryThatMakesItsOwnKind) {
    RegisterObjectTypes();
    EXPECT_GE(ObjectTypeRegistry::Count(), kObjectKindCount);
    for (int k = 0; k < kObjectKindCount; ++k) {
        const ObjectTypeRecord* row = ObjectTypeRegistry::TableRecord(static_cast<ObjectKind>(k));
        ASSERT_NE(row, nullptr) << k;
        ASSERT_NE(row->factory, nullptr) << row->className;
        // Registered in its table place, and found by its class name.
        EXPECT_EQ(ObjectTypeRegistry::At(k), row) << row->className;
        EXPECT_EQ(ObjectTypeRegistry::FindByClass(row->className), row) << row->className;
        EXPECT_EQ(ObjectTypeRegistry::TableRecord(row->className), row) << row->className;
        // The class answers this row as its record, not another kind's.
        std::unique_ptr<Object> made(row->factory());
        ASSERT_NE(made, nullptr) << row->className;
        EXPECT_EQ(made->GetTypeRecord(), row) << row->className;
    }
    EXPECT_EQ(ObjectTypeRegistry::TableRecord(static_cast<ObjectKind>(kObjectKindCount)), nullptr);
}

}  // namespace
