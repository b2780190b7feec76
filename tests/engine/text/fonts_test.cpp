#include "engine/text/fonts.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/engine.h"
#include "engine/text/font.h"

namespace engine {
namespace {

EngineOptions Quiet() {
  EngineOptions o;
  o.echoLog = false;
  return o;
}

int ErrorLines(Engine& e) {
  int n = 0;
  for (const Log::Line& line : e.GetLog().Lines()) n += line.level == Log::Level::Error;
  return n;
}

TEST(Fonts, LoadsTheDefaultFamilyInEachStyle) {
  Engine engine(Quiet());
  Fonts& fonts = engine.Emplace<Fonts>();
  const Font& regular = fonts.Default();
  const Font& bold = fonts.Face("DejaVuSans", FontStyle::Bold);
  const Font& italic = fonts.Face({}, FontStyle::Italic);
  for (const Font* f : {&regular, &bold, &italic}) EXPECT_FALSE(f->IsFallback()) << f->Name();
  EXPECT_NE(&regular, &bold);
  EXPECT_NE(bold.Name().find("DejaVuSans-Bold.ttf"), std::string::npos);
  EXPECT_GT(bold.MeasureWidth("Scoreboard", 22), regular.MeasureWidth("Scoreboard", 22));
  EXPECT_EQ(&fonts.Face(), &regular) << "loaded once";
  EXPECT_EQ(ErrorLines(engine), 0);
}

TEST(Fonts, AMissingFontIsReportedOnceAndMeasuresWithTheFallback) {
  Engine engine(Quiet());
  Fonts& fonts = engine.Emplace<Fonts>();
  const Font& before = fonts.Default();
  fonts.SetDirectory("/nonexistent/fonts");
  const Font& missing = fonts.Default();
  EXPECT_TRUE(missing.IsFallback());
  EXPECT_EQ(missing.MeasureWidth("abcd", 10), 4 * 6);
  EXPECT_EQ(&fonts.Face({}, FontStyle::Bold), &missing) << "a missing style draws with the family's regular face";
  fonts.Default();
  EXPECT_EQ(ErrorLines(engine), 1);
  EXPECT_TRUE(engine.GetLog().Contains("/nonexistent/fonts/DejaVuSans.ttf"));
  EXPECT_FALSE(before.IsFallback()) << "faces handed out earlier stay valid";
  EXPECT_GT(before.MeasureWidth("abcd", 10), 0);
}

TEST(Fonts, RegisterRefusesAFileThatIsNoFont) {
  Engine engine(Quiet());
  const std::string path = ::testing::TempDir() + "not_a_font.ttf";
  std::ofstream(path) << "this is not a font file, only some text that is long enough to have a header";
  Fonts& fonts = engine.Emplace<Fonts>();
  EXPECT_FALSE(fonts.Register("Mine", FontStyle::Normal, path));
  EXPECT_TRUE(engine.GetLog().Contains("not registered"));
  EXPECT_TRUE(
      fonts.Register("Mine", FontStyle::Normal, std::string(Fonts::kDefaultDirectory) + "/DejaVuSans-Bold.ttf"));
  EXPECT_EQ(fonts.Face("Mine").MeasureWidth("Mine", 30), fonts.Face({}, FontStyle::Bold).MeasureWidth("Mine", 30));
}

}  // namespace
}  // namespace engine
