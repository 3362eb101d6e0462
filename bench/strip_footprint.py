#!/usr/bin/env python3
"""Footprint of the running strip next to a bare WebKitGTK window.

Runs the real strip (the host through WebKitWebDriver) and Debian's
MiniBrowser showing the same page, in turns, under the caller's X server, and
reports for each: memory of the process tree (its PSS, and its own pages: each
physical page once, as if nothing else ran; PSS shares pages with every other
web view on the machine, so it drifts under load), CPU of its processes and of the X
server over a quiet window (and over a window with pointer movement), the
stage's renders per second and busy share, and the time to the first picture
(the strip: until its window is mapped). Rounds interleave the programs so a
busy machine weighs on all of them alike; medians are printed with the load
average, then the ratios strip / bare.

Environment: FOOTPRINT_SECONDS (measured span, default 30), FOOTPRINT_SETTLE
(wait after start, default 15), FOOTPRINT_ROUNDS (default 3),
FOOTPRINT_VARIANTS (comma list, default all), FOOTPRINT_SCENES (comma list of
held states measured after the free rest, default idle,walk,sleep; empty for
none), FOOTPRINT_SCENE_SETTLE (wait after setting a scene, default 10),
FOOTPRINT_FIRST_ONLY (1: each run stops at its first picture, for many quick
rounds of start-up alone), FOOTPRINT_FIRST_DEADLINE (seconds a start may take,
default 90), SORVANE_HOST_BIN.

Each round also logs where its start-up went (the "startup" entry, seconds
from the session's request): when the program's process began, the page's
navigation, its DOM and load events, when its last file arrived and which
files took longest, so a slow first picture can be told from a slow machine.

Scenes hold every cat on the strip in one state for the whole span, so runs
compare like with like: "idle" (each idle clip turns its frames), "walk" (one
cat walks, the others idle) and "sleep" (nothing moves). The bare web view has
no cats to hold and is measured at rest only.

"strip-tour" measures the first minutes instead: the first-run card is
dismissed from the page and the tour left up; once the player counts as away,
FOOTPRINT_TOUR_SPANS spans (default 4) are measured with the tour showing
and every cat held asleep,
then the tour is skipped from the page (no input, so the player stays away),
the bar closes, the cards that waited for the tour come and go, and as many
spans are measured at rest. Its table sets the
mean of the tour's spans beside the mean at rest after it, from the same runs.
"strip-tour-composited" does the same in WebKit's compositing mode, the one
the host picks under a desktop compositor.

The strip is left as a player leaves it: the first-run card dismissed, the
tour ended with a real click on its skip button, and the pointer gone to the
desktop. "strip-bar-open" then holds the peek bar open, for what a bar left
open costs; the "bar" column says how the bar was at the end of each rest.

"At rest" means away: every span but the last waits until the X server has
seen no input for longer than the host's active limit, so the strip earns
nothing and writes no saves, as when the player has left the computer. The
pointer-moving span comes last, because it makes the player active (earning,
the once-a-second bean count, a save every ten seconds).
"""
import ctypes
import http.client
import json
import os
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HOST_BIN = os.environ.get('SORVANE_HOST_BIN', os.path.join(ROOT, 'build/host/sorvane'))
# An earlier build to compare against in the same rounds (variants "before", "before-composited").
BEFORE_BIN = os.environ.get('FOOTPRINT_BEFORE_BIN', '')
MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'
DRIVER = '/usr/bin/WebKitWebDriver'
DIST = os.environ.get('FOOTPRINT_DIST', os.path.join(ROOT, 'web/dist'))
SPAN = float(os.environ.get('FOOTPRINT_SECONDS', '30'))
SETTLE = float(os.environ.get('FOOTPRINT_SETTLE', '15'))
ROUNDS = int(os.environ.get('FOOTPRINT_ROUNDS', '3'))
# Wait after a scene is set before measuring it: the change itself (the cats'
# new clips, the garbage of the old ones) is not the scene's steady cost.
SCENE_SETTLE = float(os.environ.get('FOOTPRINT_SCENE_SETTLE', '10'))
SCENES = [x for x in os.environ.get('FOOTPRINT_SCENES', 'idle,walk,sleep').split(',') if x]
FIRST_ONLY = os.environ.get('FOOTPRINT_FIRST_ONLY', '') == '1'
# How long a start may take before its round has no first picture: on a machine loaded past 40 a start
# took up to 41 s, and a round cut off there was left without its first picture and its player's leaving.
FIRST_DEADLINE = float(os.environ.get('FOOTPRINT_FIRST_DEADLINE', '90'))
# Spans measured with the tour up, and again at rest after it ("strip-tour").
TOUR_SPANS = int(os.environ.get('FOOTPRINT_TOUR_SPANS', '4'))
HZ = os.sysconf('SC_CLK_TCK')
# The host counts the player active for 60 s after the last input; a second more to be sure.
AWAY_MS = 61_000

# label -> (program, extra environment)
VARIANTS = {
    'strip': ('host', {}),
    'strip-composited': ('host', {'SORVANE_COMPOSITING': 'on'}),
    # The strip with its peek bar held open at rest: what a bar left open costs.
    'strip-bar-open': ('host', {}),
    # The tour left showing, then ended: its cost beside the rest after it (tour_run).
    'strip-tour': ('host', {}),
    'strip-tour-composited': ('host', {'SORVANE_COMPOSITING': 'on'}),
    'before': ('before', {}),
    'before-composited': ('before', {'SORVANE_COMPOSITING': 'on'}),
    'bare': ('bare', {}),
    'bare-nocomp': ('bare', {'WEBKIT_DISABLE_COMPOSITING_MODE': '1'}),
}

# What the page reports: renders counted at the renderer and the time the
# stage runs its ticker (between waking and sleeping), by wrapping both the
# first time it is asked.
STATS_JS = """
const s = window.__sorvaneStrip && window.__sorvaneStrip.stage;
if (!s || !s.app || !s.app.renderer) return null;
const now = performance.now();
let c = s.__benchCounts;
if (!c) {
  c = s.__benchCounts = { renders: 0, busyMs: 0, since: s.running ? now : null };
  const r = s.app.renderer;
  const render = r.render.bind(r), animate = s.setAnimating.bind(s);
  r.render = (...a) => { c.renders++; return render(...a); };
  s.setAnimating = (on) => {
    const was = s.running;
    animate(on);
    const t = performance.now();
    if (!was && s.running) c.since = t;
    if (was && !s.running && c.since !== null) { c.busyMs += t - c.since; c.since = null; }
  };
}
const busy = c.busyMs + (c.since !== null ? now - c.since : 0);
return { renders: c.renders, busyMs: busy, now, renderer: s.app.renderer.name || '' };
"""
# Holds the cats on the stage in one state: "walk" walks the first, the rest idle.
SCENE_JS = """
const h = window.__sorvaneStrip && window.__sorvaneStrip.handle;
if (!h || !h.actors) return 0;
const present = new Set(h.director.presentIds);
let n = 0;
for (const a of h.actors.values()) {
  if (!present.has(a.id)) continue;
  a.setForced(arguments[0] === 'walk' && n > 0 ? 'idle' : arguments[0]);
  n++;
}
return n;
"""
DISMISS_JS = """
for (const sel of ['.sv-firstrun__ok', '.sv-coach__skip']) document.querySelector(sel)?.click();
return true;
"""
# Where a control's centre is in the page (CSS pixels, with the page's ratio), or null.
CENTRE_JS = """
const el = document.querySelector(arguments[0]);
if (!el) return null;
const r = el.getBoundingClientRect();
return { x: r.left + r.width / 2, y: r.top + r.height / 2, dpr: devicePixelRatio || 1 };
"""
# The page's start-up as its own clocks saw it: navigation, DOM and load events and the files it fetched,
# in seconds of the epoch (timeOrigin) so the bench can set them against its own start.
STARTUP_JS = """
const origin = performance.timeOrigin;
const at = (ms) => ms > 0 ? (origin + ms) / 1000 : null;
const nav = performance.getEntriesByType('navigation')[0];
const files = performance.getEntriesByType('resource').map((r) => ({
  name: r.name.split('/').pop(), start: r.startTime, end: r.responseEnd }));
files.sort((a, b) => (b.end - b.start) - (a.end - a.start));
const last = files.reduce((m, f) => Math.max(m, f.end), 0);
return {
  origin: origin / 1000,
  dom: nav ? at(nav.domContentLoadedEventEnd) : null,
  load: nav ? at(nav.loadEventEnd) : null,
  lastFile: at(last),
  files: files.length,
  slowest: files.slice(0, 3).map((f) => `${f.name} ${Math.round(f.start)}+${Math.round(f.end - f.start)}ms`),
  now: at(performance.now()),
  marks: performance.getEntriesByType('mark').map((m) => `${m.name} ${(at(m.startTime) ?? 0).toFixed(2)}`),
};
"""
BAR_OPEN_JS = "return !!document.querySelector('.sv-peek.is-open')"
TOUR_UP_JS = "return !!document.querySelector('.sv-coach-wrap')"
# The tour gone, the bar closed and no card (the season's, the founding gift's) left on screen.
SETTLED_JS = "return !document.querySelector('.sv-coach-wrap, .sv-peek.is-open, .sv-toasts > *')"
HOLD_BAR_OPEN_JS = "document.querySelector('.sv-peek')?.classList.add('is-open'); return true"


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def proc_children():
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
    return kids


def tree(root):
    kids, out, todo = proc_children(), [], [root]
    while todo:
        pid = todo.pop()
        out.append(pid)
        todo.extend(kids.get(pid, []))
    return out


class _XssInfo(ctypes.Structure):
    _fields_ = [('window', ctypes.c_ulong), ('state', ctypes.c_int), ('kind', ctypes.c_int),
                ('til_or_since', ctypes.c_ulong), ('idle', ctypes.c_ulong), ('eventMask', ctypes.c_ulong)]


def x_idle_ms():
    """Milliseconds since the last input on DISPLAY, as the host's activity sampler reads it."""
    x11 = ctypes.CDLL('libX11.so.6')
    xss = ctypes.CDLL('libXss.so.1')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    xss.XScreenSaverAllocInfo.restype = ctypes.POINTER(_XssInfo)
    xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XssInfo)]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return None
    try:
        info = xss.XScreenSaverAllocInfo()
        ok = xss.XScreenSaverQueryInfo(display, x11.XDefaultRootWindow(display), info)
        idle = info.contents.idle if ok else None
        x11.XFree(info)
        return idle
    finally:
        x11.XCloseDisplay(display)


def wait_until_away():
    """Waits until the player counts as away (no input for longer than the host's active limit), so the
    spans at rest measure a strip that earns nothing and writes no saves."""
    deadline = time.monotonic() + AWAY_MS / 1000 + 30
    while time.monotonic() < deadline:
        idle = x_idle_ms()
        if idle is None:
            print('strip-footprint: cannot read the idle time (XScreenSaver); the rest spans may count as active',
                  file=sys.stderr)
            return
        if idle >= AWAY_MS:
            return
        time.sleep(min(5.0, (AWAY_MS - idle) / 1000 + 0.1))
    print('strip-footprint: input kept coming; the rest spans count as active', file=sys.stderr)


def process_started(pid):
    """When pid began, in seconds of the boot-time clock (the kernel counts start times from boot)."""
    try:
        fields = open(f'/proc/{pid}/stat').read().rsplit(')', 1)[1].split()
        return int(fields[19]) / HZ
    except OSError:
        return None


def startup_detail(drv, app, wall0, boot0):
    """Where the start-up went, in seconds after the session was asked for."""
    since = lambda t, zero: round(t - zero, 2) if t is not None else None
    started = process_started(app) if app else None
    web = [p for p in tree(app) if p != app] if app else []
    web_started = min((t for t in map(process_started, web) if t is not None), default=None)
    page = drv.run(STARTUP_JS) or {}
    out = {'process': since(started, boot0), 'web process': since(web_started, boot0)}
    for key in ('origin', 'dom', 'load', 'lastFile', 'now'):
        out[key] = since(page.get(key), wall0)
    out['files'] = page.get('files')
    out['slowest'] = page.get('slowest')
    # Marks a build under study sets on its way to the first picture, in the same seconds.
    out['marks'] = [f'{name} {float(t) - wall0:.2f}' for name, t in (m.rsplit(' ', 1) for m in page.get('marks') or [])]
    return out


def cpu_of(pid):
    try:
        fields = open(f'/proc/{pid}/stat').read().rsplit(')', 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / HZ  # utime + stime
    except OSError:
        return 0.0


def pss_of(pid):
    try:
        for line in open(f'/proc/{pid}/smaps_rollup'):
            if line.startswith('Pss:'):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


PAGE = os.sysconf('SC_PAGE_SIZE')
PFN_MASK = (1 << 55) - 1
EMPTY_CHUNK = bytes(8 * 8192)


def resident_mappings(pid):
    """(start, end) of each mapping of pid that holds resident pages, from its smaps."""
    spans, span = [], None
    for line in open(f'/proc/{pid}/smaps'):
        head = line.split(' ', 1)[0]
        if '-' in head and ':' not in head:
            lo, hi = head.split('-')
            span = (int(lo, 16), int(hi, 16))
        elif line.startswith('Rss:') and span and int(line.split()[1]) > 0:
            spans.append(span)
    return spans


def own_pages_of(pids):
    """MiB the tree holds in memory, each physical page once however many of its processes map it.

    PSS splits a shared page among every process that maps it, the other web
    views of a busy machine included, so it moves with whatever else runs;
    this is what the tree would hold alone. Needs root for the frame numbers.
    """
    frames = set()
    for pid in pids:
        try:
            spans = resident_mappings(pid)
            with open(f'/proc/{pid}/pagemap', 'rb') as pagemap:
                for lo, hi in spans:
                    pagemap.seek(lo // PAGE * 8)
                    left = (hi - lo) // PAGE * 8
                    while left > 0:
                        chunk = pagemap.read(min(left, len(EMPTY_CHUNK)))
                        if not chunk:
                            break
                        left -= len(chunk)
                        if chunk == EMPTY_CHUNK[:len(chunk)]:
                            continue
                        for (entry,) in struct.iter_unpack('<Q', chunk):
                            if entry >> 63 and entry & PFN_MASK:
                                frames.add(entry & PFN_MASK)
        except OSError:
            continue
    return len(frames) * PAGE / 2**20 if frames else None


def x_server_pid():
    """The Xvfb serving our DISPLAY (only read from /proc)."""
    display = os.environ.get('DISPLAY', '')
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            argv = open(f'/proc/{entry}/cmdline', 'rb').read().split(b'\0')
        except OSError:
            continue
        if argv and os.path.basename(argv[0]) == b'Xvfb' and display.encode() in argv:
            return int(entry)
    return None


class Driver:
    """A tiny WebDriver client for WebKitWebDriver on loopback."""

    def __init__(self, env):
        self.port = free_port()
        self.proc = subprocess.Popen([DRIVER, f'--port={self.port}'], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.session = None
        for _ in range(100):
            try:
                socket.create_connection(('127.0.0.1', self.port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.05)

    def call(self, method, path, body=None, timeout=60):
        conn = http.client.HTTPConnection('127.0.0.1', self.port, timeout=timeout)
        conn.request(method, path, json.dumps(body) if body is not None else None,
                     {'Content-Type': 'application/json'})
        answer = json.loads(conn.getresponse().read() or b'{}')
        conn.close()
        return answer.get('value')

    def start(self, binary, args):
        caps = {'capabilities': {'alwaysMatch': {'webkitgtk:browserOptions': {'binary': binary, 'args': args}}}}
        value = self.call('POST', '/session', caps, timeout=120)
        self.session = value['sessionId']

    def run(self, script, *args):
        return self.call('POST', f'/session/{self.session}/execute/sync', {'script': script, 'args': list(args)})

    def navigate(self, url):
        return self.call('POST', f'/session/{self.session}/url', {'url': url})

    def close(self):
        try:
            if self.session:
                self.call('DELETE', f'/session/{self.session}', timeout=20)
        except (OSError, http.client.HTTPException):
            pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def program_pid(driver_pid, binary):
    for pid in tree(driver_pid):
        try:
            if os.readlink(f'/proc/{pid}/exe') == os.path.realpath(binary):
                return pid
        except OSError:
            pass
    return None


def xtool(*argv):
    return subprocess.run(argv, capture_output=True, text=True).stdout


def viewable_window(pid, name=None):
    args = ['xdotool', 'search', '--onlyvisible', '--pid', str(pid)]
    if name:
        args += ['--name', name]
    ids = xtool(*args).split()
    return ids[0] if ids else None


def window_box(window):
    geo = xtool('xdotool', 'getwindowgeometry', '--shell', window)
    vals = dict(line.split('=', 1) for line in geo.split() if '=' in line)
    return tuple(int(vals.get(k, 0)) for k in ('X', 'Y', 'WIDTH', 'HEIGHT'))


def wiggle(window, stop):
    """Moves the pointer over the window in small steps until stop is set."""
    x, y, w, h = window_box(window)
    step = 0
    while not stop.is_set():
        px = x + (step * 37) % max(1, w)
        py = y + h - 1 - (step * 13) % max(1, min(h, 200))
        subprocess.run(['xdotool', 'mousemove', str(px), str(py)], capture_output=True)
        step += 1
        stop.wait(0.1)


def leave_like_a_player(drv, window):
    """Dismisses the first-run card, then ends the tour as a player does: the pointer goes to the tour's
    skip button, clicks it, and leaves the strip for the desktop. Falls back to clicks from the page."""
    drv.run("document.querySelector('.sv-firstrun__ok')?.click(); return true")
    x, y, _, _ = window_box(window) if window else (0, 0, 0, 0)
    deadline = time.monotonic() + 10
    while window and time.monotonic() < deadline:
        at = drv.run(CENTRE_JS, '.sv-coach__skip')
        if at:
            px, py = int(x + at['x'] * at['dpr']), int(y + at['y'] * at['dpr'])
            subprocess.run(['xdotool', 'mousemove', str(px), str(py)], capture_output=True)
            time.sleep(0.5)
            subprocess.run(['xdotool', 'click', '1'], capture_output=True)
            time.sleep(0.5)
            subprocess.run(['xdotool', 'mousemove', '5', '5'], capture_output=True)
            break
        time.sleep(0.2)
    drv.run(DISMISS_JS)


def wait_for(drv, script, seconds):
    """Polls a page script until it answers true; False when it never did within seconds."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if drv.run(script):
            return True
        time.sleep(0.2)
    return False


def stays_settled(drv, hold, seconds):
    """Waits until the page has stayed settled for hold seconds: the cards that waited for the tour
    (the season's, the founding gift's) come a moment after it ends, and their showing is not the rest."""
    deadline = time.monotonic() + seconds
    since = None
    while time.monotonic() < deadline:
        if not drv.run(SETTLED_JS):
            since = None
        elif since is None:
            since = time.monotonic()
        elif time.monotonic() - since >= hold:
            return True
        time.sleep(0.5)
    return False


def tour_run(app, xpid, drv):
    """The tour's spans, then the spans at rest after it: all away, with no input between them."""
    # A click before the page listens is lost: again until the tour shows.
    ack = "document.querySelector('.sv-firstrun__ok')?.click(); return !!document.querySelector('.sv-coach-wrap')"
    if not wait_for(drv, ack, 60):
        print('strip-footprint: the tour never showed', file=sys.stderr)
        return [], []
    time.sleep(SETTLE)
    wait_until_away()

    def held_span():
        # The cats held asleep (those come since too): a cat's arrival or clip in one span and not
        # the other would outweigh the tour itself.
        drv.run(SCENE_JS, 'sleep')
        return sample(app, xpid, drv, SPAN)

    tour = [dict(held_span(), up=drv.run(TOUR_UP_JS)) for _ in range(TOUR_SPANS)]
    drv.run("document.querySelector('.sv-coach__skip')?.click(); return true")
    if not stays_settled(drv, SETTLE, 120):
        print('strip-footprint: the page did not settle after the tour', file=sys.stderr)
    rest = [held_span() for _ in range(TOUR_SPANS)]
    return tour, rest


def sample(app_pid, xpid, drv, span, window=None):
    """CPU of the app tree and the X server over span, with the page's counters."""
    pids = tree(app_pid)
    before = {p: cpu_of(p) for p in pids}
    x0 = cpu_of(xpid) if xpid else 0.0
    s0 = drv.run(STATS_JS)
    stop = threading.Event()
    mover = None
    if window:
        mover = threading.Thread(target=wiggle, args=(window, stop))
        mover.start()
    time.sleep(span)
    stop.set()
    if mover:
        mover.join()
    s1 = drv.run(STATS_JS)
    after = tree(app_pid)
    used = sum(max(0.0, cpu_of(p) - before.get(p, 0.0)) for p in after)
    x_used = (cpu_of(xpid) - x0) if xpid else 0.0
    out = {'cpu': used / span * 100, 'x': x_used / span * 100, 'pss': sum(pss_of(p) for p in after) / 1024,
           'own': own_pages_of(after), 'bar': drv.run(BAR_OPEN_JS)}
    if s0 and s1:
        wall = (s1['now'] - s0['now']) / 1000
        out['rps'] = (s1['renders'] - s0['renders']) / wall
        out['busy'] = (s1['busyMs'] - s0['busyMs']) / (wall * 1000) * 100
        out['renderer'] = s1.get('renderer', '')
    return out


def prepare_run(label, work):
    """A variant's kind, program and environment with fresh data folders, and for the bare view a server of
    the built page (server, port; else None, None)."""
    kind, extra = VARIANTS[label]
    run_dir = tempfile.mkdtemp(prefix=f'{label}-', dir=work)
    env = dict(os.environ, GDK_BACKEND='x11', NO_AT_BRIDGE='1', SORVANE_NO_UPDATE='1', **extra)
    for key, sub in (('XDG_DATA_HOME', 'data'), ('XDG_CONFIG_HOME', 'config'), ('XDG_CACHE_HOME', 'cache'),
                     ('XDG_RUNTIME_DIR', 'run')):
        env[key] = os.path.join(run_dir, sub)
        os.makedirs(env[key], mode=0o700, exist_ok=True)
    server = port = None
    if kind == 'bare':
        port = free_port()
        server = subprocess.Popen([sys.executable, '-m', 'http.server', str(port), '--bind', '127.0.0.1',
                                   '--directory', DIST], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
    binary = {'host': HOST_BIN, 'before': BEFORE_BIN}.get(kind, MINIBROWSER)
    return kind, binary, env, server, port


def one_run(label, work):
    kind, binary, env, server, port = prepare_run(label, work)
    drv = Driver(env)
    xpid = x_server_pid()
    app = None
    try:
        t0 = time.monotonic()
        wall0, boot0 = time.time(), time.clock_gettime(time.CLOCK_BOOTTIME)
        drv.start(binary, ['--automation'])
        if kind == 'bare':
            drv.navigate(f'http://127.0.0.1:{port}/overlay.html')
        app = program_pid(drv.proc.pid, binary)
        first = None
        window = None
        deadline = t0 + FIRST_DEADLINE
        while time.monotonic() < deadline and first is None:
            if kind != 'bare':
                window = viewable_window(app, '^Sorvane$')
                if window:
                    first = time.monotonic() - t0
            elif drv.run('return !!document.querySelector("canvas")'):
                first = time.monotonic() - t0
            if first is None:
                time.sleep(0.05)
        startup = startup_detail(drv, app, wall0, boot0)
        if FIRST_ONLY:
            return {'first': first, 'startup': startup, 'rest': {}, 'moving': {}, 'scenes': {}}
        if label.startswith('strip-tour'):
            tour, after = tour_run(app, xpid, drv)
            return {'first': first, 'startup': startup, 'rest': after[0] if after else {}, 'moving': {},
                    'scenes': {}, 'tour_spans': tour, 'rest_spans': after}
        if kind == 'bare':
            window = viewable_window(app)
            drv.run(DISMISS_JS)
        else:
            leave_like_a_player(drv, window)
        time.sleep(SETTLE)
        if label == 'strip-bar-open':
            drv.run(HOLD_BAR_OPEN_JS)
        wait_until_away()
        rest = sample(app, xpid, drv, SPAN)
        held = {}
        for scene in SCENES if kind != 'bare' else []:
            cats = drv.run(SCENE_JS, scene)
            time.sleep(SCENE_SETTLE)
            held[scene] = dict(sample(app, xpid, drv, SPAN), cats=cats)
        # Last: moving the pointer makes the player active, and the strip earns from then on.
        moving = sample(app, xpid, drv, SPAN / 2, window) if window else {}
        return {'first': first, 'startup': startup, 'rest': rest, 'moving': moving, 'scenes': held}
    finally:
        end_run(drv, app, server)


def end_run(drv, app, server):
    """Ends the session, the program's whole tree and the bare view's page server."""
    drv.close()
    for pid in tree(app) if app else []:
        try:
            os.kill(pid, 15)
        except OSError:
            pass
    if server:
        server.terminate()
        server.wait()


def med(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(v, spec='.1f'):
    return format(v, spec) if v is not None else '-'


def main():
    import signal
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    for need in (HOST_BIN, MINIBROWSER, DRIVER, os.path.join(DIST, 'overlay.html')):
        if not os.path.exists(need):
            sys.exit(f'strip-footprint: missing {need} (run make host / make web)')
    default = [v for v in VARIANTS if not v.startswith('before') or BEFORE_BIN]
    wanted = os.environ.get('FOOTPRINT_VARIANTS', ','.join(default)).split(',')
    work = tempfile.mkdtemp(prefix='footprint-')
    results = {label: [] for label in wanted}
    loads = []
    round_loads = []
    try:
        for r in range(ROUNDS):
            round_loads.append(os.getloadavg()[0])
            for label in wanted:
                loads.append(os.getloadavg()[0])
                res = one_run(label, work)
                results[label].append(res)
                print(f'round {r + 1} {label}: {json.dumps(res)}', file=sys.stderr, flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if FIRST_ONLY:
        print_first_pictures(results, wanted, round_loads)
        return
    print(f'strip footprint: medians of {ROUNDS} interleaved rounds, {SPAN:.0f} s at rest and {SPAN / 2:.0f} s '
          f'with the pointer moving; load average {min(loads):.1f}..{max(loads):.1f}; CPU in % of one core')
    head = f'{"variant":<18}{"PSS MiB":>8}{"own MiB":>8}{"app %":>7}{"X %":>6}{"sum %":>7}{"rend/s":>7}{"busy %":>7}' \
           f'{"move app %":>11}{"move X %":>9}{"first s":>8}{"bar":>7}  renderer'
    print(head)
    table = {}
    for label in wanted:
        runs = results[label]
        row = {
            'pss': med([x['rest'].get('pss') for x in runs]),
            'own': med([x['rest'].get('own') for x in runs]),
            'cpu': med([x['rest'].get('cpu') for x in runs]),
            'x': med([x['rest'].get('x') for x in runs]),
            'sum': med([x['rest']['cpu'] + x['rest']['x'] for x in runs if 'cpu' in x['rest']]),
            'rps': med([x['rest'].get('rps') for x in runs]),
            'busy': med([x['rest'].get('busy') for x in runs]),
            'mcpu': med([x['moving'].get('cpu') for x in runs]),
            'mx': med([x['moving'].get('x') for x in runs]),
            'first': med([x['first'] for x in runs]),
            'renderer': runs[-1]['rest'].get('renderer', ''),
            # The peek bar at the end of the rest span, in every round: "open", "closed" or "mixed".
            'bar': {frozenset([True]): 'open', frozenset([False]): 'closed'}.get(
                frozenset(bool(x['rest'].get('bar')) for x in runs), 'mixed'),
        }
        table[label] = row
        print(f'{label:<18}{fmt(row["pss"]):>8}{fmt(row["own"]):>8}{fmt(row["cpu"]):>7}{fmt(row["x"]):>6}{fmt(row["sum"]):>7}'
              f'{fmt(row["rps"]):>7}{fmt(row["busy"], ".0f"):>7}{fmt(row["mcpu"]):>11}{fmt(row["mx"]):>9}'
              f'{fmt(row["first"], ".2f"):>8}{row["bar"]:>7}  {row["renderer"]}')
    if SCENES:
        print(f'held scenes, {SPAN:.0f} s each: app % + X % = sum % at renders/s (cats held)')
        for label in wanted:
            cells = []
            for scene in SCENES:
                runs = [x['scenes'][scene] for x in results[label] if scene in x.get('scenes', {})]
                if not runs:
                    continue
                cpu, xs = med([x['cpu'] for x in runs]), med([x['x'] for x in runs])
                cells.append(f'{scene} {fmt(cpu)} + {fmt(xs)} = {fmt(cpu + xs)} at {fmt(med([x.get("rps") for x in runs]))}'
                             f' ({runs[-1].get("cats")})')
            if cells:
                print(f'{label:<18}' + ' | '.join(cells))
    print_ratios(table, results, wanted, round_loads)
    print_tour(results)


def print_tour(results):
    """The strip while the tour shows beside the same runs at rest after it: means over every span."""
    mean = lambda spans, f: statistics.mean(f(x) for x in spans)
    total = lambda x: x['cpu'] + x['x']
    for label, runs in results.items():
        tour = [x for run in runs for x in run.get('tour_spans', [])]
        rest = [x for run in runs for x in run.get('rest_spans', [])]
        if not tour or not rest:
            continue
        print(f'{label}: the tour against the rest after it, means of {len(tour)} and {len(rest)} spans of {SPAN:.0f} s '
              f'({sum(1 for x in tour if x.get("up"))} with the tour still up); CPU in % of one core')
        print(f'{"":<10}{"app %":>7}{"X %":>6}{"sum %":>7}{"rend/s":>7}')
        for name, spans in (('tour', tour), ('rest', rest)):
            print(f'{name:<10}{mean(spans, lambda x: x["cpu"]):>7.1f}{mean(spans, lambda x: x["x"]):>6.1f}'
                  f'{mean(spans, total):>7.1f}{fmt(mean(spans, lambda x: x.get("rps") or 0)):>7}')
        print(f'{label}: ratio tour / rest, CPU with X {mean(tour, total) / max(mean(rest, total), 1e-9):.2f}')


def print_first_pictures(results, wanted, round_loads):
    """First pictures alone: each program's time per round, and the strip against the bare web view."""
    print(f'first picture, {ROUNDS} interleaved rounds, seconds (load average at the round\'s start)')
    print(f'{"round":<7}{"load":>6}' + ''.join(f'{label:>18}' for label in wanted) + '   strip / bare')
    for r in range(ROUNDS):
        firsts = [results[label][r]['first'] for label in wanted]
        row = f'{r + 1:<7}{round_loads[r]:6.1f}' + ''.join(f'{fmt(v, ".2f"):>18}' for v in firsts)
        if 'strip' in results and 'bare' in results:
            s, b = results['strip'][r]['first'], results['bare'][r]['first']
            row += f'   {s / b:.2f}' if s and b else '   n/a'
        print(row)
    for label in wanted:
        print(f'median {label}: {fmt(med([x["first"] for x in results[label]]), ".2f")} s')


def rest_sum(run):
    return run['rest']['cpu'] + run['rest']['x']


def asleep_sum(run):
    held = run.get('scenes', {}).get('sleep')
    return held['cpu'] + held['x'] if held else None


def moving_sum(run):
    m = run.get('moving') or {}
    return m['cpu'] + m['x'] if 'cpu' in m else None


def print_ratios(table, results, wanted, round_loads):
    """The strip against the bare web view (and an earlier build) of the same run: medians, then each round."""
    ratio = lambda a, c: f'{a / c:.2f}' if a is not None and c else 'n/a'
    for other in ('bare', 'before'):
        if 'strip' not in table or other not in table:
            continue
        s, b = table['strip'], table[other]
        asleep = med([asleep_sum(x) for x in results['strip']])
        moving = med([moving_sum(x) for x in results['strip']])
        other_moving = med([moving_sum(x) for x in results[other]])
        print(f'ratio strip / {other}: memory {ratio(s["pss"], b["pss"])} (own pages {ratio(s["own"], b["own"])}), CPU with X at rest {ratio(s["sum"], b["sum"])}, '
              f'asleep {ratio(asleep, b["sum"])} (of its rest), pointer moving {ratio(moving, other_moving)}, '
              f'renders {ratio(s["rps"], b["rps"])}, first picture {ratio(s["first"], b["first"])}')
        if 'strip-bar-open' in table:
            print(f'ratio strip-bar-open / {other}: CPU with X at rest {ratio(table["strip-bar-open"]["sum"], b["sum"])}')
        print(f'per round, strip / {other}:  load  rest CPU  asleep  memory  own  first picture (strip s / {other} s)')
        for r, (mine, theirs) in enumerate(zip(results['strip'], results[other])):
            print(f'  round {r + 1:<22}{round_loads[r]:5.1f}{ratio(rest_sum(mine), rest_sum(theirs)):>9}'
                  f'{ratio(asleep_sum(mine), rest_sum(theirs)):>8}'
                  f'{ratio(mine["rest"]["pss"], theirs["rest"]["pss"]):>8}'
                  f'{ratio(mine["rest"].get("own"), theirs["rest"].get("own")):>5}'
                  f'{ratio(mine["first"], theirs["first"]):>8}'
                  f' ({fmt(mine["first"], ".2f")} / {fmt(theirs["first"], ".2f")})')

if __name__ == '__main__':
    main()
