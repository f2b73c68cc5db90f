/*
 * Checks helpers that let a vector act as a queue, helpers that copy or overwrite, cloning through
 * a member table, and a dictionary with two levels of keys. The copy tests change the source
 * afterwards, which would show up in the result if the two shared storage.
 */
#include "ormek/data/CollectionExtend.h"

#include <gtest/gtest.h>

#include "ormek/data/MultiKeyDictionary.h"
#include "tests/ormek/data/DataTestRecords.h"

using ormek::CollectionExtend;

TEST(CollectionExtend, QueueOperationsOnLists) {
    std::vector<int> list;
    CollectionExtend::Enqueue(list, 1);
    CollectionExtend::Enqueue(list, 2);
    EXPECT_EQ(CollectionExtend::Peek(list), 1);
    EXPECT_EQ(CollectionExtend::Dequeue(list), 1);
    EXPECT_EQ(CollectionExtend::Dequeue(list), 2);
    // Both elements are gone by now; an empty list has to throw instead of reading past its end.
    EXPECT_THROW(CollectionExtend::Dequeue(list), std::out_of_range);
    EXPECT_THROW(CollectionExtend::Peek(list), std::out_of_range);
}

TEST(CollectionExtend, CopiesAndForcedValues) {
    ormek::OrderedMap<std::string, int> map{{"a", 1}};
    // The key exists, so its value changes from 1 to 5 and keeps its place. The returned reference
    // is the map itself, which allows chained calls.
    auto& same = CollectionExtend::ForceAddValue(map, std::string("a"), 5);
    CollectionExtend::ForceAddValue(map, std::string("b"), 6);
    EXPECT_EQ(&same, &map);
    EXPECT_EQ(map, (ormek::OrderedMap<std::string, int>{{"a", 5}, {"b", 6}}));

    std::vector<std::string> keys = {"x", "y"};
    auto untyped = CollectionExtend::ToArrayList(keys);
    ASSERT_EQ(untyped.size(), 2u);
    EXPECT_EQ(std::any_cast<std::string>(untyped[1]), "y");
    auto copy = CollectionExtend::ToListCopy<std::string>(keys);
    keys.clear();
    EXPECT_EQ(copy, (std::vector<std::string>{"x", "y"}));
}

TEST(CollectionExtend, CloneIsADeepCopyOfPublishedMembers) {
    struct Partly {
        std::vector<int> Shown;
        int hidden = 0;
        static void DescribeMembers(ormek::MemberTable<Partly>& m) {
            // Only Shown is published, so the clone's hidden field keeps its default 0 and does
            // not receive the 9.
            m.Field("Shown", &Partly::Shown);
        }
    };
    auto original = std::make_shared<Partly>();
    original->Shown = {1, 2};
    original->hidden = 9;
    auto clone = CollectionExtend::Clone(original);
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.get(), original.get());
    original->Shown.push_back(3);
    EXPECT_EQ(clone->Shown, (std::vector<int>{1, 2}));
    EXPECT_EQ(clone->hidden, 0);
    // A null pointer clones to null.
    EXPECT_EQ(CollectionExtend::Clone(std::shared_ptr<Partly>()), nullptr);
}

TEST(MultiKeyDictionary, IndexCreatesInnerMapsAndContainsKeyChecksBothLevels) {
    ormek::MultiKeyDictionary<std::string, int, std::string> map;
    EXPECT_FALSE(map.ContainsKey("a", 1));
    EXPECT_FALSE(map.ContainsKey("a"));
    map["a"][1] = "one";
    auto& inner = map["b"]; // a new key stores an empty inner map
    EXPECT_TRUE(inner.empty());
    EXPECT_TRUE(map.ContainsKey("b"));
    // The outer key "b" exists now, but its inner map is empty, so the check on both levels still
    // fails.
    EXPECT_FALSE(map.ContainsKey("b", 1));
    EXPECT_TRUE(map.ContainsKey("a", 1));
    EXPECT_FALSE(map.ContainsKey("a", 2));
    EXPECT_EQ(map.size(), 2u);
}
