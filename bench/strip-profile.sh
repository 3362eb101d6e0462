#!/usr/bin/env bash
# Where the strip's cost at rest goes: memory by process and mapping, CPU by
# thread, and with FOOTPRINT_PERF=1 a perf profile. See strip_profile.py.
#
#   FOOTPRINT_SECONDS=25 bench/strip-profile.sh                  # the strip
#   FOOTPRINT_VARIANTS=bare FOOTPRINT_SECONDS=25 bench/strip-profile.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
  exec env NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
exec python3 bench/strip_profile.py "$@"
