// The JSON value tree that templates, maps and weapon tables are written in.
#include "engine/core/data.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Data;

TEST(Data, ParsesAndWritesBackTheSameDocument) {
  const std::string json =
      R"({"name":"Soldier","price":2500,"ratio":0.25,"ok":true,"none":null,"list":[1,-2.5e3,"x"],"nested":{"a":[]}})";
  std::string error;
  const auto d = Data::Parse(json, &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->Find("name")->AsString(), "Soldier");
  EXPECT_EQ(d->Find("price")->AsNumber(), 2500);
  EXPECT_EQ(d->Find("list")->AsList()[1].AsNumber(), -2500);
  EXPECT_TRUE(d->Find("none")->IsNull());
  // An absent member gives a null pointer, unlike a member whose value is null, which is found.
  EXPECT_EQ(d->Find("missing"), nullptr);
  std::string canonical = json;
  // The input is already in the form the writer produces except for this number, whose six
  // characters come back as -2500.
  canonical.replace(canonical.find("-2.5e3"), 6, "-2500");
  EXPECT_EQ(d->ToJson(), canonical);  // members keep their written order
}

TEST(Data, StringsEscapeBothWays) {
  const auto d = Data::Parse(R"(["a\"b\\c\n\t\u00e9\ud83d\ude00/"])");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->AsList()[0].AsString(), "a\"b\\c\n\t\xC3\xA9\xF0\x9F\x98\x80/");
  const auto again = Data::Parse(d->ToJson());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->AsList()[0].AsString(), d->AsList()[0].AsString());
  EXPECT_EQ(Data(std::string("\x01")).ToJson(), "\"\\u0001\"");
}

TEST(Data, RefusesMalformedInputWithTheLine) {
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {"{\"a\":1,}", "line 1: expected a member name"},
      {"[1,\n2,\n]", "line 3: expected a value"},
      {"[1 2]", "expected ',' or ']'"},
      {"{\"a\":1,\"a\":2}", "appears twice"},
      {"\"open", "unterminated string"},
      {"01", "unexpected text after the value"},
      {"1e999", "number out of range"},
      {"[\"\\ud800\"]", "unpaired surrogate"},
      {"nul", "expected a value"},
      {"", "unexpected end of input"},
      {"[1] x", "unexpected text"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Data::Parse(c.json, &error)) << c.json;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " gave: " << error;
  }
}

TEST(Data, NestingIsBounded) {
  std::string error;
  // A depth of 64 has to work, while an extreme depth must end in an error and not exhaust the
  // stack.
  EXPECT_TRUE(Data::Parse(std::string(64, '[') + std::string(64, ']')));
  EXPECT_FALSE(Data::Parse(std::string(100000, '['), &error));
  EXPECT_NE(error.find("nesting"), std::string::npos);
}

TEST(Data, SetReplacesOrAppendsAndAccessorsFallBack) {
  // A default value turns into an object on the first Set. Setting "a" again changes its value but
  // keeps its place before "b".
  Data d;
  d.Set("a", 1);
  d.Set("b", "two");
  d.Set("a", 3);
  EXPECT_EQ(d.ToJson(), R"({"a":3,"b":"two"})");
  // Reading a value as the wrong type gives the fallback, or an empty string or list when none is
  // passed.
  EXPECT_EQ(d.Find("b")->AsNumber(7), 7);
  EXPECT_EQ(d.Find("a")->AsString(), "");
  EXPECT_TRUE(d.AsList().empty());
}

}  // namespace
