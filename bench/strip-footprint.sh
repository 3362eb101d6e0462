#!/usr/bin/env bash
# Footprint of the running strip next to a bare WebKitGTK window (Debian's
# MiniBrowser) showing the same page: PSS, CPU of the programs and of the X
# server at rest and with the pointer moving, the stage's renders per second
# and busy share, the time to the first picture, and the strip while the
# tour shows beside its rest after it. See strip_footprint.py.
#
#   bench/strip-footprint.sh                       # 3 interleaved rounds, 30 s each
#   FOOTPRINT_ROUNDS=1 FOOTPRINT_SECONDS=10 FOOTPRINT_VARIANTS=strip,bare bench/strip-footprint.sh
#   FOOTPRINT_VARIANTS=strip-tour,strip-tour-composited FOOTPRINT_SCENES= bench/strip-footprint.sh   # the tour beside the rest after it, both drawing modes
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
  exec env NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
exec python3 bench/strip_footprint.py "$@"
