// The record store: positions and walks across chunk boundaries, records that stay where
// they were appended, and a store that is moved or cleared (ASan sees every record freed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/record_store.hpp"

namespace z7 {
namespace {

TEST(RecordStore, PositionsWalksAndStableReferences) {
  for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 47u, 48u, 49u, 111u, 112u, 5000u}) {
    SCOPED_TRACE(n);
    RecordStore<std::string> store;
    std::vector<const std::string*> where;
    for (std::size_t i = 0; i < n; ++i) {
      // Long enough to live on the heap, so that a record not destroyed shows as a leak.
      where.push_back(&store.emplace_back("record number " + std::to_string(i) + " of the store"));
    }
    ASSERT_EQ(store.size(), n);
    ASSERT_EQ(store.empty(), n == 0);
    std::size_t i = 0;
    for (const std::string& r : store) {
      ASSERT_EQ(&r, where[i]);  // appending never moved a record
      ASSERT_EQ(r, "record number " + std::to_string(i) + " of the store");
      ASSERT_EQ(&store[i], &r);
      ++i;
    }
    ASSERT_EQ(i, n);
    if (n != 0) {
      EXPECT_EQ(&store.back(), where.back());
    }
  }
}

TEST(RecordStore, MoveAndClear) {
  RecordStore<std::string> a;
  for (int i = 0; i < 40; ++i) a.emplace_back(std::string(30, static_cast<char>('a' + i % 26)));
  const std::string* third = &a[2];
  RecordStore<std::string> b(std::move(a));
  // NOLINTNEXTLINE(bugprone-use-after-move): a store moved from is left empty
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.size(), 40u);
  EXPECT_EQ(&b[2], third);
  a = std::move(b);
  EXPECT_EQ(a.size(), 40u);
  a.clear();
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.begin(), a.end());
  a.emplace_back("after clear");
  EXPECT_EQ(a[0], "after clear");
}

}  // namespace
}  // namespace z7
