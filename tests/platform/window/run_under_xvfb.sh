#!/usr/bin/env bash
# Runs a window test inside its own virtual X server with Mesa's software renderer and SDL's
# disk audio driver. Exits 77 (CTest's skip) with the reason when xvfb-run is not installed,
# unless SKARNHOLD_WINDOW_TESTS=required (tools/test sets it), which makes that a failure.
set -euo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed (tools/deps installs it)"
  [ "${SKARNHOLD_WINDOW_TESTS:-}" = required ] && exit 1
  exit 77
fi
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE=${SDL_DISKAUDIOFILE:-/dev/null}
export SDL_VIDEODRIVER=x11
# Tests run in parallel: each starts looking for a free server number at its own place.
start=$((100 + ($$ * 7 + RANDOM) % 5000))
exec xvfb-run -a -n "$start" -s "-screen 0 1280x720x24 -nolisten tcp" "$@"
