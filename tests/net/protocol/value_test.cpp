#include "net/protocol/value.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(Table, MergeOverwritesAddsAndRemovesWithNull) {
  Table t{{"Kills", 3}, {"Team", 1}, {"Name", "x"}};
  Table delta{{"Kills", 4}, {"Deaths", 1}};
  delta.Set("Team", Value());  // null: remove
  t.Merge(delta);
  EXPECT_EQ(t.GetInt("Kills"), 4);
  EXPECT_EQ(t.GetInt("Deaths"), 1);
  EXPECT_FALSE(t.Contains("Team"));
  EXPECT_EQ(t.GetString("Name"), "x");
  // Entries stay sorted whatever the insertion order, so equal tables compare equal.
  Table u;
  u.Set("Name", "x");
  u.Set("Kills", 4);
  u.Set("Deaths", 1);
  EXPECT_EQ(t, u);
}

TEST(Table, TypedReadersFallBackOnMissingOrOtherType) {
  Table t{{"HP", 50}, {"Duration", 600.0f}};
  EXPECT_EQ(t.GetInt("HP", 100), 50);
  EXPECT_EQ(t.GetInt("Missing", 100), 100);
  EXPECT_EQ(t.GetInt("Duration", -1), -1);  // a float is not an int
  EXPECT_FLOAT_EQ(t.GetFloat("Duration"), 600.0f);
  EXPECT_EQ(t.GetString("HP", "none"), "none");
}

}  // namespace
}  // namespace net
