#!/usr/bin/env python3
"""Where the strip's cost at rest goes: one run of the real strip (or the bare
web view) left as a player leaves it, then, once the player counts as away:

- memory: PSS of each process of the tree, and within each by kind of mapping
  (the heap and anonymous memory, shared memory, the libraries, fonts, other files);
- CPU per thread of each process (and of the X server) over the span;
- with FOOTPRINT_PERF=1, a perf profile of the tree over the same span
  (perf.data under FOOTPRINT_PERF_DIR), reported by thread and library.

    bench/strip-footprint.sh is the comparison; this is the look inside.
    FOOTPRINT_VARIANTS=strip FOOTPRINT_SECONDS=25 bench/strip-profile.sh
"""
import json
import os
import subprocess
import sys
import tempfile
import time
from collections import defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import strip_footprint as fp  # noqa: E402

PERF = os.environ.get('FOOTPRINT_PERF', '') == '1'
PERF_DIR = os.environ.get('FOOTPRINT_PERF_DIR', tempfile.gettempdir())
# Optional script run in the page before measuring (a held scene name: idle, walk, sleep).
SCENE = os.environ.get('FOOTPRINT_SCENE', '')
# 1: also count the page's timer and animation-frame callbacks over the span, by where they were set.
TIMERS = os.environ.get('FOOTPRINT_TIMERS', '') == '1'

# Wraps the page's timers so each callback counts against the first frames of its setter's stack.
TIMERS_JS = """
const seen = window.__benchTimers = {};
const where = () => (new Error().stack || '').split('\\n').slice(2, 5).map((l) => l.replace(/https?:[^ ]*\\//, '').trim()).join(' < ');
const wrap = (name) => {
  const real = window[name].bind(window);
  window[name] = (fn, ...rest) => {
    const at = name + ' ' + where();
    return real(typeof fn === 'function' ? (...a) => { const t = performance.now(); try { return fn(...a); } finally {
      const s = seen[at] || (seen[at] = { n: 0, ms: 0 }); s.n++; s.ms += performance.now() - t; } } : fn, ...rest);
  };
};
['setTimeout', 'setInterval', 'requestAnimationFrame'].forEach(wrap);
return true;
"""
TIMERS_REPORT_JS = "return window.__benchTimers || {}"

# What the page can tell of itself: canvases and their pixels, images, the stage's textures.
PAGE_JS = """
const out = { canvases: 0, canvasPixels: 0, images: document.images.length, elements: document.getElementsByTagName('*').length };
for (const c of document.querySelectorAll('canvas')) { out.canvases++; out.canvasPixels += c.width * c.height; }
const s = window.__sorvaneStrip && window.__sorvaneStrip.stage;
if (s && s.app && s.app.renderer) {
  const r = s.app.renderer;
  out.renderer = r.name;
  out.stageCanvas = [r.canvas.width, r.canvas.height];
  const managed = r.texture && r.texture.managedTextures;
  if (managed) {
    out.textures = managed.length;
    out.texturePixels = managed.reduce((n, t) => n + (t.pixelWidth || 0) * (t.pixelHeight || 0), 0);
  }
}
if (performance.memory) out.jsHeap = performance.memory.usedJSHeapSize;
return out;
"""


def kind_of(name):
    if name in ('', '[anon]') or name.startswith('[anon:'):
        return 'anon'
    if name == '[heap]':
        return 'heap'
    if name.startswith('[stack'):
        return 'stack'
    if name.startswith('/memfd:') or name.startswith('/dev/shm') or name.startswith('/SYSV'):
        return 'shm'
    if '.so' in name:
        return 'libs'
    if name.endswith(('.ttf', '.otf', '.ttc', '.pcf.gz', '.woff', '.woff2')):
        return 'fonts'
    if name.startswith('['):
        return 'other'
    return 'files'


def pss_by_kind(pid):
    """PSS in KiB of one process by kind of mapping, and the biggest named mappings."""
    kinds = defaultdict(int)
    named = defaultdict(int)
    name = ''
    try:
        with open(f'/proc/{pid}/smaps') as f:
            for line in f:
                head = line.split(None, 1)[0]
                if '-' in head and not head.endswith(':'):
                    parts = line.split(None, 5)
                    name = parts[5].strip() if len(parts) > 5 else ''
                elif head == 'Pss:':
                    kb = int(line.split()[1])
                    kinds[kind_of(name)] += kb
                    named[name or '[anon]'] += kb
    except OSError:
        pass
    top = sorted(named.items(), key=lambda x: -x[1])[:8]
    return dict(kinds), top


def comm(pid, tid=None):
    path = f'/proc/{pid}/task/{tid}/comm' if tid else f'/proc/{pid}/comm'
    try:
        return open(path).read().strip()
    except OSError:
        return '?'


def thread_cpu(pid):
    out = {}
    try:
        tids = os.listdir(f'/proc/{pid}/task')
    except OSError:
        return out
    for tid in tids:
        try:
            fields = open(f'/proc/{pid}/task/{tid}/stat').read().rsplit(')', 1)[1].split()
            out[(pid, int(tid))] = (int(fields[11]) + int(fields[12])) / fp.HZ
        except OSError:
            pass
    return out


def report_memory(pids):
    total = 0
    print('memory (PSS MiB) by process and kind of mapping')
    for pid in pids:
        kinds, top = pss_by_kind(pid)
        pss = sum(kinds.values())
        total += pss
        cells = ' '.join(f'{k} {v / 1024:.1f}' for k, v in sorted(kinds.items(), key=lambda x: -x[1]))
        print(f'  {comm(pid):<18}{pss / 1024:7.1f}  {cells}')
        print('    biggest: ' + ', '.join(f'{os.path.basename(n) or n} {kb / 1024:.1f}' for n, kb in top[:6]))
    print(f'  total {total / 1024:.1f}')


def report_threads(pids, xpid, span):
    every = pids + ([xpid] if xpid else [])
    before = {}
    for pid in every:
        before.update(thread_cpu(pid))
    perf = None
    if PERF:
        data = os.path.join(PERF_DIR, f'strip-profile-{os.getpid()}.data')
        perf = subprocess.Popen(['perf', 'record', '-F', '499', '-g', '-o', data, '-p', ','.join(map(str, every)),
                                 '--', 'sleep', str(span)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(span)
    if perf:
        perf.wait()
    after = {}
    for pid in every:
        after.update(thread_cpu(pid))
    rows = []
    for key, t in after.items():
        used = t - before.get(key, 0.0)
        if used > 0:
            rows.append((used / span * 100, comm(key[0]), comm(*key)))
    rows.sort(reverse=True)
    print(f'CPU per thread over {span:.0f} s (% of one core)')
    by_process = defaultdict(float)
    for share, proc, thread in rows:
        by_process[proc] += share
        print(f'  {share:6.2f}  {proc:<18}{thread}')
    print('  by process: ' + ', '.join(f'{p} {s:.2f}' for p, s in sorted(by_process.items(), key=lambda x: -x[1])))
    if perf:
        print(f'perf data: {data} (perf report -i {data} --sort comm,dso)')


def main():
    label = os.environ.get('FOOTPRINT_VARIANTS', 'strip').split(',')[0]
    span = fp.SPAN
    work = tempfile.mkdtemp(prefix='profile-')
    kind, binary, env, server, port = fp.prepare_run(label, work)
    drv = fp.Driver(env)
    app = None
    try:
        drv.start(binary, ['--automation'])
        if kind == 'bare':
            drv.navigate(f'http://127.0.0.1:{port}/overlay.html')
        app = fp.program_pid(drv.proc.pid, binary)
        window = None
        deadline = time.monotonic() + fp.FIRST_DEADLINE
        while time.monotonic() < deadline:
            window = fp.viewable_window(app, '^Sorvane$' if kind != 'bare' else None)
            if window and (kind != 'bare' or drv.run('return !!document.querySelector("canvas")')):
                break
            time.sleep(0.1)
        if kind == 'bare':
            drv.run(fp.DISMISS_JS)
        else:
            fp.leave_like_a_player(drv, window)
        time.sleep(fp.SETTLE)
        fp.wait_until_away()
        if SCENE:
            drv.run(fp.SCENE_JS, SCENE)
            time.sleep(fp.SCENE_SETTLE)
        if TIMERS:
            drv.run(TIMERS_JS)
        pids = fp.tree(app)
        print(f'{label}: load average {os.getloadavg()[0]:.1f}; page: {json.dumps(drv.run(PAGE_JS))}')
        report_memory(pids)
        report_threads(pids, fp.x_server_pid(), span)
        if TIMERS:
            counts = drv.run(TIMERS_REPORT_JS) or {}
            print(f'page callbacks over {span:.0f} s (count, ms in the callback), by where they were set')
            for at, c in sorted(counts.items(), key=lambda x: -x[1]['n'])[:25]:
                print(f"  {c['n']:5d} {c['ms']:8.1f}  {at}")
    finally:
        fp.end_run(drv, app, server)


if __name__ == '__main__':
    main()
