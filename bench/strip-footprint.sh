#!/usr/bin/env bash
# Footprint of the running strip at rest next to a bare WebKitGTK window
# (Debian's MiniBrowser) showing the same page, in one run: PSS summed over
# each program's process tree (UI, web and network processes) and the CPU
# time they use over a quiet window. Prints both ratios.
#
#   bench/strip-footprint.sh            # 60 s per program after 20 s to settle
#   FOOTPRINT_SECONDS=20 FOOTPRINT_SETTLE=10 bench/strip-footprint.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

if [ -z "${DISPLAY:-}" ]; then
  exec env NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

HOST_BIN=${SORVANE_HOST_BIN:-$ROOT/build/host/sorvane}
MINIBROWSER=/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser
SECONDS_MEASURED=${FOOTPRINT_SECONDS:-60}
SETTLE=${FOOTPRINT_SETTLE:-20}
for need in "$HOST_BIN" "$MINIBROWSER" "$ROOT/web/dist/overlay.html"; do
  [ -e "$need" ] || { echo "strip-footprint: missing $need (run make host / make web)" >&2; exit 1; }
done

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# measure PID SECONDS: "pss_kib cpu_seconds processes" for PID and its descendants
measure() {
  python3 - "$1" "$2" <<'PY'
import os, sys, time
root, span = int(sys.argv[1]), float(sys.argv[2])
hz = os.sysconf('SC_CLK_TCK')

def tree():
    kids = {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            stat = open(f'/proc/{entry}/stat').read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(')') + 2:].split()[1])
        kids.setdefault(ppid, []).append(int(entry))
    out, todo = [], [root]
    while todo:
        pid = todo.pop()
        out.append(pid)
        todo.extend(kids.get(pid, []))
    return out

def cpu(pid):
    try:
        fields = open(f'/proc/{pid}/stat').read().rsplit(')', 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / hz  # utime + stime
    except OSError:
        return 0.0

def pss(pid):
    try:
        for line in open(f'/proc/{pid}/smaps_rollup'):
            if line.startswith('Pss:'):
                return int(line.split()[1])
    except OSError:
        pass
    return 0

before = {pid: cpu(pid) for pid in tree()}
time.sleep(span)
after_pids = tree()
used = sum(max(0.0, cpu(pid) - before.get(pid, 0.0)) for pid in after_pids)
print(sum(pss(pid) for pid in after_pids), f'{used:.2f}', len(after_pids))
PY
}

run_and_measure() {  # label pid
  local label=$1 pid=$2
  sleep "$SETTLE"
  if ! kill -0 "$pid" 2>/dev/null; then echo "strip-footprint: $label exited early" >&2; exit 1; fi
  read -r kib cpu procs < <(measure "$pid" "$SECONDS_MEASURED")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$label $kib $cpu $procs"
}

env_for() {  # a fresh set of XDG folders per program
  local dir=$WORK/$1
  mkdir -p "$dir/data" "$dir/config" "$dir/cache" "$dir/run"
  chmod 700 "$dir/run"
  echo "XDG_DATA_HOME=$dir/data XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$dir/cache XDG_RUNTIME_DIR=$dir/run"
}

# 1. The strip in the real host.
# shellcheck disable=SC2046
env $(env_for host) GDK_BACKEND=x11 NO_AT_BRIDGE=1 SORVANE_NO_UPDATE=1 "$HOST_BIN" >"$WORK/host.log" 2>&1 &
HOST_PID=$!
PIDS+=("$HOST_PID")
strip=$(run_and_measure strip "$HOST_PID")

# 2. The same page in a bare web view, served over local HTTP.
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$ROOT/web/dist" >"$WORK/http.log" 2>&1 &
PIDS+=("$!")
sleep 1
# shellcheck disable=SC2046
env $(env_for bare) GDK_BACKEND=x11 NO_AT_BRIDGE=1 "$MINIBROWSER" "http://127.0.0.1:$PORT/overlay.html" >"$WORK/bare.log" 2>&1 &
BARE_PID=$!
PIDS+=("$BARE_PID")
bare=$(run_and_measure bare "$BARE_PID")

python3 - "$strip" "$bare" "$SECONDS_MEASURED" <<'PY'
import sys
rows = [line.split() for line in sys.argv[1:3]]
span = float(sys.argv[3])
print(f'strip footprint at rest, {span:.0f} s measured (PSS over each process tree; CPU as % of one core)')
print(f'{"program":<34}{"PSS MiB":>9}{"CPU %":>8}{"procs":>7}')
names = {'strip': 'Sorvane strip (host + web view)', 'bare': 'MiniBrowser, same page'}
vals = {}
for label, kib, cpu, procs in rows:
    mib, pct = int(kib) / 1024, float(cpu) / span * 100
    vals[label] = (mib, pct)
    print(f'{names[label]:<34}{mib:>9.1f}{pct:>8.2f}{procs:>7}')
(sm, sc), (bm, bc) = vals['strip'], vals['bare']
print(f'ratio strip / bare: memory {sm / bm:.2f}, CPU ' + (f'{sc / bc:.2f}' if bc > 0 else 'n/a (bare used none)'))
PY
