/*
 * Turns the command line into options and hands control to the one run they select, whose result
 * becomes the exit code.
 */
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "apps/skarnhold/engine_demo.h"
#include "apps/skarnhold/headless.h"
#include "apps/skarnhold/options.h"
#include "apps/skarnhold/windowed.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = skarnhold::ParseOptions(args, &error);
  if (!options) {
    // Usage follows the error on standard error, which keeps standard output free for a trace or
    // report.
    std::cerr << "skarnhold: " << error << "\n\n" << skarnhold::Usage();
    return 2;
  }
  switch (options->mode) {
    case skarnhold::ClientOptions::Mode::Help: std::cout << skarnhold::Usage(); return 0;
    case skarnhold::ClientOptions::Mode::Demo: {
      // The demo takes just the frame duration from the command line.
      skarnhold::EngineDemoOptions demo;
      demo.frameSeconds = options->frameSeconds;
      return skarnhold::RunEngineDemo(demo, stdout);
    }
    case skarnhold::ClientOptions::Mode::Summarize: return skarnhold::SummarizeTraces(*options, std::cout, std::cerr);
    case skarnhold::ClientOptions::Mode::Headless: return skarnhold::RunHeadless(*options, std::cout, std::cerr);
    case skarnhold::ClientOptions::Mode::Window: return skarnhold::RunWindowed(*options, std::cout, std::cerr);
  }
  // Without this, a mode outside the cases would leave main with the implicit 0, which means
  // success.
  return 2;
}
