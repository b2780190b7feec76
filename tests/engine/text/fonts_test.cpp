/*
 * Checks how Fonts finds, shares and replaces faces inside an engine. Each test builds an engine
 * with a chosen font directory, adds Fonts to it and then asks for faces by family and style.
 * Faces are returned by reference, so comparing addresses shows whether two requests share one
 * face. Failures do not reach the caller as errors: a fallback face comes back and the engine's
 * log holds the message, which the tests count or search.
 */
#include "engine/text/fonts.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/engine.h"
#include "engine/text/font.h"
#include "platform/host/host_platform.h"

namespace engine {
namespace {

// The directory has to be in the options before the engine is built, because Fonts starts from the
// platform's setting. An empty string means the platform has none.
EngineOptions Quiet(std::string fontDirectory = platform::SystemFontDirectory()) {
  EngineOptions o;
  o.platform.fontDirectory = std::move(fontDirectory);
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
  // An empty family name stands for the default family.
  const Font& italic = fonts.Face({}, FontStyle::Italic);
  for (const Font* f : {&regular, &bold, &italic}) EXPECT_FALSE(f->IsFallback()) << f->Name();
  EXPECT_NE(&regular, &bold);
  EXPECT_NE(bold.Name().find("DejaVuSans-Bold.ttf"), std::string::npos);
  EXPECT_GT(bold.MeasureWidth("Scoreboard", 22), regular.MeasureWidth("Scoreboard", 22));
  EXPECT_EQ(&fonts.Face(), &regular) << "loaded once";
  EXPECT_EQ(ErrorLines(engine), 0);
}

TEST(Fonts, FacesComeFromThePlatformsDirectoryAndAMissingOneIsReportedOnce) {
  Engine engine(Quiet("/nonexistent/fonts"));
  Fonts& fonts = engine.Emplace<Fonts>();
  EXPECT_EQ(fonts.Directory(), "/nonexistent/fonts");
  const Font& missing = fonts.Default();
  EXPECT_TRUE(missing.IsFallback());
  // The fallback advances 0.6 of the size, 6 pixels at size 10 for each of the four characters.
  EXPECT_EQ(missing.MeasureWidth("abcd", 10), 4 * 6);
  EXPECT_EQ(&fonts.Face({}, FontStyle::Bold), &missing) << "a missing style draws with the family's regular face";
  fonts.Default();
  // Three requests, two for the regular face and one for bold, leave one error: a failed load is
  // remembered and not tried again.
  EXPECT_EQ(ErrorLines(engine), 1);
  EXPECT_TRUE(engine.GetLog().Contains("/nonexistent/fonts/DejaVuSans.ttf"));

  // Changing the directory must forget cached faces without destroying them, since the reference
  // in missing is still used below.
  fonts.SetDirectory(platform::SystemFontDirectory());
  EXPECT_FALSE(fonts.Default().IsFallback()) << "faces asked for later come from the new directory";
  EXPECT_TRUE(missing.IsFallback()) << "faces handed out earlier stay valid";
  EXPECT_GT(missing.MeasureWidth("abcd", 10), 0);
}

TEST(Fonts, APlatformWithoutAFontDirectoryReadsNoFileAndMeasuresWithTheFallback) {
  Engine engine(Quiet(""));
  Fonts& fonts = engine.Emplace<Fonts>();
  EXPECT_TRUE(fonts.Default().IsFallback());
  EXPECT_EQ(ErrorLines(engine), 1);
  EXPECT_TRUE(engine.GetLog().Contains("no font directory"));
  EXPECT_FALSE(engine.GetLog().Contains(".ttf")) << "no path was made up";
}

TEST(Fonts, RegisterRefusesAFileThatIsNoFont) {
  Engine engine(Quiet());
  const std::string path = ::testing::TempDir() + "not_a_font.ttf";
  std::ofstream(path) << "this is not a font file, only some text that is long enough to have a header";
  Fonts& fonts = engine.Emplace<Fonts>();
  EXPECT_FALSE(fonts.Register("Mine", FontStyle::Normal, path));
  EXPECT_TRUE(engine.GetLog().Contains("not registered"));
  // The refused attempt did not take the name, so the same family and style can be registered
  // again.
  EXPECT_TRUE(fonts.Register("Mine", FontStyle::Normal, platform::SystemFontDirectory() + "/DejaVuSans-Bold.ttf"));
  EXPECT_EQ(fonts.Face("Mine").MeasureWidth("Mine", 30), fonts.Face({}, FontStyle::Bold).MeasureWidth("Mine", 30));
}

}  // namespace
}  // namespace engine
