#include <cstdio>
#include <cstring>

#include "engine_demo.h"

namespace {
void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: skarnhold [--headless] [--demo] [--help]\n"
               "  --headless  run without a window\n"
               "  --demo      step two engine instances for a few seconds of virtual time and print\n"
               "              their frame counts and routine timings\n"
               "  --help      print this text\n");
}
}  // namespace

int main(int argc, char** argv) {
  bool demo = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      PrintUsage(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--demo") == 0) {
      demo = true;
    } else if (std::strcmp(argv[i], "--headless") != 0) {
      std::fprintf(stderr, "skarnhold: unknown option %s\n", argv[i]);
      PrintUsage(stderr);
      return 2;
    }
  }
  if (!demo) {
    PrintUsage(stderr);
    return 2;
  }
  return skarnhold::RunEngineDemo({}, stdout);
}
