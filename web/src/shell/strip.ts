// The desktop strip page: sizes the stage for the work area, fits the window
// to the stage plus room for panels, keeps the click-through mask current,
// starts window drags from the room, pushes the host settings once a second,
// follows the host's window, tray, fullscreen and updater events and starts
// the game.
import { initLocale, installPageText, translate } from '../core/i18n';
import { defaultStageScale, Stage } from '../stage/stage';
import { HitMaskSender, collectUiRects, toPhysical, type CanvasInfo, type MaskPiece } from './hitMask';
import { fitWindow, hostEvents, invokeHost, listenHost, setHitMask, setTracking, startDrag, updaterEvents } from './hostBridge';
import { mountGame, protectsStoredSave, type GameHandle } from './mount';
import { pushUpdateNotify, showUpdateBanner } from './updater';
import type { IsoRoom } from '../room/room';

export const STRIP_BASE_WIDTH = 204;
export const STRIP_BASE_HEIGHT = 186;
export const MIN_HEADROOM = 170;
export const MAX_HEADROOM = 310;
export const MIN_WINDOW_WIDTH = 364;
export const SETTINGS_CHECK_MS = 1000;
export const DRAG_SETTLED_EVENT = 'window://drag-settled';

export interface WorkArea {
  w: number;
  h: number;
}

/** The largest scale at which the stage plus the minimum headroom fits the work area (physical pixels). */
export function stripScaleLimit(work: WorkArea | null, baseWidth: number, baseHeight: number, dpr: number): number | null {
  if (!work || !(work.w > 0) || !(work.h > 0) || !(dpr > 0)) return null;
  const byWidth = Math.floor(work.w / baseWidth);
  const byHeight = Math.floor((work.h - Math.round(MIN_HEADROOM * dpr)) / baseHeight);
  return Math.max(1, Math.min(byWidth, byHeight));
}

/** Page pixels above the stage for panels; the most when the work area is unknown. */
export function stripHeadroom(workHeightPage: number | null, physicalHeight: number, dpr: number): number {
  if (workHeightPage === null || !(workHeightPage > 0)) return MAX_HEADROOM;
  return Math.floor(Math.min(MAX_HEADROOM, Math.max(MIN_HEADROOM, workHeightPage - physicalHeight / dpr)));
}

/** The window size in physical pixels for a stage size and headroom. */
export function stripWindowSize(
  physicalWidth: number,
  physicalHeight: number,
  headroom: number,
  dpr: number,
): { width: number; height: number } {
  return {
    width: Math.max(physicalWidth, Math.ceil(MIN_WINDOW_WIDTH * dpr)),
    height: physicalHeight + Math.floor(headroom * dpr),
  };
}

/** The strip draws one step larger than the stage's own default, unless the limit lowers it. */
export const stripScaleOverride = (dpr: number) => defaultStageScale(dpr) + 1;

export interface PixelRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

const inside = (x: number, y: number, r: PixelRect) => x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;

/** What a press at canvas pixel (x, y) lands on. */
export function classifyPress(
  x: number,
  y: number,
  room: Pick<IsoRoom, 'editMode' | 'opaqueRects'>,
  catBounds: readonly PixelRect[],
  scale: number,
): 'cat' | 'counter' | null {
  if (room.editMode) return null;
  if (catBounds.some((r) => inside(x, y, r))) return 'cat';
  const hit = room
    .opaqueRects()
    .some((r) => inside(x, y, { x: r.x * scale, y: r.y * scale, width: r.w * scale, height: r.h * scale }));
  return hit ? 'counter' : null;
}

export interface HostSettings {
  trackingEnabled: boolean;
  hideOnFullscreen: boolean;
  startWithOS: boolean;
}

export type HostSettingsSender = (
  command: 'set_tracking' | 'set_hide_on_fullscreen' | 'set_start_with_os',
  enabled: boolean,
) => void;

/**
 * Compares the three host settings as one value; on a change re-sends tracking and
 * the fullscreen setting, and start-with-OS only when it changed. Answers the new key.
 */
export function syncHostSettings(previous: string, settings: HostSettings, send: HostSettingsSender): string {
  const key = JSON.stringify([settings.trackingEnabled, settings.hideOnFullscreen, settings.startWithOS]);
  if (key === previous) return previous;
  const oldStart = previous === '' ? undefined : (JSON.parse(previous) as boolean[])[2];
  send('set_tracking', settings.trackingEnabled);
  send('set_hide_on_fullscreen', settings.hideOnFullscreen);
  if (oldStart !== settings.startWithOS) send('set_start_with_os', settings.startWithOS);
  return key;
}

/** A cat's hit box in canvas pixels. */
export function catCanvasBounds(
  actor: { hitBounds(): PixelRect; view: { parent: { toGlobal(p: { x: number; y: number }): { x: number; y: number } } | null } },
  scale: number,
): PixelRect | null {
  const b = actor.hitBounds();
  const parent = actor.view.parent;
  if (!parent) return null;
  const p = parent.toGlobal({ x: b.x, y: b.y });
  return { x: p.x, y: p.y, width: b.width * scale, height: b.height * scale };
}

interface StripState {
  work: WorkArea | null;
  fitKey: string;
  settingsKey: string;
  notifyKey: string | null;
  sender: HitMaskSender | null;
}

const pageDpr = () => (window.devicePixelRatio > 0 ? window.devicePixelRatio : 1);

/** Debug and browser-test access to the running strip. */
export interface StripDebug {
  handle: GameHandle | null;
  stage: Stage | null;
  sender: HitMaskSender | null;
  error: string | null;
}

declare global {
  interface Window {
    __sorvaneStrip?: StripDebug;
  }
}

export async function startStrip(): Promise<void> {
  const debug: StripDebug = { handle: null, stage: null, sender: null, error: null };
  window.__sorvaneStrip = debug;
  const state: StripState = { work: null, fitKey: '', settingsKey: '', notifyKey: null, sender: null };
  let stage: Stage | null = null;
  try {
    // 1–3
    const strip = document.getElementById('strip');
    if (!strip) throw new Error('#strip missing');
    document.addEventListener('contextmenu', (e) => e.preventDefault());
    try {
      await initLocale();
      installPageText();
    } catch (err) {
      console.warn('[overlay] locale failed; English', err);
    }

    // 4–6
    stage = await Stage.create({
      parent: strip,
      baseWidth: STRIP_BASE_WIDTH,
      baseHeight: STRIP_BASE_HEIGHT,
      scaleOverride: stripScaleOverride(pageDpr()),
    });
    debug.stage = stage;
    const st = stage;
    const workPhysical = (dpr: number): WorkArea => state.work ?? { w: screen.availWidth * dpr, h: screen.availHeight * dpr };
    const installLimit = () => st.setScaleLimit((bw, bh, dpr) => stripScaleLimit(workPhysical(dpr), bw, bh, dpr));
    installLimit();
    st.setScaleOverride(stripScaleOverride(pageDpr()));

    // 7
    const refreshWorkArea = async () => {
      const area = await invokeHost<{ w?: unknown; h?: unknown } | null>('host_work_area', undefined, null);
      if (!area || typeof area.w !== 'number' || typeof area.h !== 'number' || !(area.w > 0) || !(area.h > 0)) return;
      if (state.work && state.work.w === area.w && state.work.h === area.h) return;
      state.work = { w: area.w, h: area.h };
      installLimit();
    };
    await refreshWorkArea();

    // 8
    const layoutChanged = () => state.sender?.layoutChanged();
    const handle = await mountGame({
      stage: st,
      host: strip,
      simulated: false,
      streamMode: true,
      desktopNav: true,
      onCatsChanged: layoutChanged,
      onUiChanged: layoutChanged,
      onRoomChanged: layoutChanged,
    });
    debug.handle = handle;

    // 9
    const canvasInfo = (): CanvasInfo => {
      const dpr = pageDpr();
      return {
        width: Math.round(innerWidth * dpr),
        height: Math.round(innerHeight * dpr),
        offsetX: 0,
        offsetY: 0,
        dpr,
        scale: st.size.scale,
      };
    };
    const collect = (): MaskPiece[] => {
      const dpr = pageDpr();
      const scale = st.size.scale;
      const out: MaskPiece[] = [];
      if (handle.room.editMode) out.push({ x: 0, y: 0, w: st.size.physicalWidth, h: st.size.physicalHeight });
      else
        for (const r of handle.room.opaqueRects()) out.push({ x: r.x * scale, y: r.y * scale, w: r.w * scale, h: r.h * scale });
      for (const actor of handle.actors.values()) {
        const b = catCanvasBounds(actor, scale);
        if (b) out.push({ x: b.x, y: b.y, w: b.width, h: b.height });
      }
      const box = st.canvas.getBoundingClientRect();
      const dx = box.left * dpr;
      const dy = box.top * dpr;
      for (const r of out) {
        r.x += dx;
        r.y += dy;
      }
      for (const r of collectUiRects(document)) out.push(toPhysical(r, dpr));
      if (strip.querySelector('.sv-build-wrap.is-dragging')) {
        const c = canvasInfo();
        out.push({ x: 0, y: 0, w: c.width, h: c.height, hitOnly: true });
      }
      return out;
    };
    const sender = new HitMaskSender({ collect, canvas: canvasInfo, send: (mask) => void setHitMask(mask) });
    state.sender = sender;
    debug.sender = sender;
    const tick = () => sender.tick();
    st.onTick(tick);
    for (const type of [
      'animationstart',
      'animationend',
      'animationcancel',
      'transitionrun',
      'transitionend',
      'transitioncancel',
    ]) {
      document.addEventListener(type, tick, true);
    }
    new MutationObserver(tick).observe(document.body, {
      subtree: true,
      childList: true,
      attributes: true,
      attributeFilter: ['class', 'hidden', 'style', 'open', 'aria-hidden'],
    });

    // 10
    const fitStripWindow = (force = false) => {
      if (force) state.fitKey = '';
      const size = st.size;
      const dpr = pageDpr();
      const workHeightPage = state.work ? state.work.h / dpr : screen.availHeight;
      const headroom = stripHeadroom(workHeightPage, size.physicalHeight, dpr);
      const { width, height } = stripWindowSize(size.physicalWidth, size.physicalHeight, headroom, dpr);
      document.documentElement.style.setProperty('--sv-headroom', `${Math.floor((height - size.physicalHeight) / dpr)}px`);
      const key = `${width}x${height}@${size.scale}`;
      if (key !== state.fitKey) {
        state.fitKey = key;
        void fitWindow(width, height, size.scale).then(() => refreshWorkArea());
      }
      requestAnimationFrame(() => sender.layoutChanged());
    };
    st.onResize(() => fitStripWindow());
    window.addEventListener('resize', () => sender.layoutChanged());
    wireCounterDrag(st, handle);

    // 11
    await listenHost(hostEvents.scaleChanged, () => {
      st.setScaleOverride(stripScaleOverride(pageDpr()));
      st.requestRender();
      void refreshWorkArea().then(() => fitStripWindow(true));
    });
    await listenHost(DRAG_SETTLED_EVENT, () => {
      void refreshWorkArea().then(() => fitStripWindow(true));
    });
    await listenHost<{ on?: unknown }>(hostEvents.pauseTracking, (p) => {
      if (typeof p?.on === 'boolean') handle.engine.updateSettings({ trackingEnabled: !p.on });
    });

    // 12: while the stored save is protected, the café on screen is a stand-in
    // and its settings are not the player's: nothing is pushed to the host.
    const protectedSave = () => protectsStoredSave(handle.backend);
    const syncNotify = () => {
      if (protectedSave()) return;
      const value = handle.engine.save.settings.updateNotify;
      const key = value === undefined ? 'absent' : String(value);
      if (key === state.notifyKey) return;
      state.notifyKey = key;
      void pushUpdateNotify(value, false);
    };
    const syncSettings = () => {
      if (protectedSave()) return;
      state.settingsKey = syncHostSettings(state.settingsKey, handle.engine.save.settings, (command, enabled) => {
        if (command === 'set_tracking') void setTracking(enabled);
        else void invokeHost(command, { enabled });
      });
    };
    syncNotify();
    setInterval(syncNotify, SETTINGS_CHECK_MS);
    syncSettings();
    setInterval(syncSettings, SETTINGS_CHECK_MS);

    // 13
    await listenHost<{ fullscreen?: unknown }>(hostEvents.fullscreen, (p) => handle.setSuspended(p?.fullscreen === true));

    // 14
    void showUpdateBanner({
      parent: strip,
      onChange: () => sender.layoutChanged(),
      notify: {
        get: () => handle.engine.save.settings.updateNotify,
        set: (on) => void handle.engine.updateSettings({ updateNotify: on }),
      },
    });

    // 15
    const showPeekUpdateLine = (version: string) => {
      const panel = strip.querySelector('.sv-peek__panel');
      if (!panel) return;
      const title = translate('update.peekTitle', { version });
      // One line at most; a newer ready version only renames it.
      const line = panel.querySelector<HTMLElement>('.sv-peek__update');
      if (line) {
        line.title = title;
        return;
      }
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'sv-peek__link sv-peek__update';
      button.textContent = translate('update.peekLine');
      button.title = title;
      button.addEventListener('click', () => void invokeHost('apply_update'));
      panel.append(button);
      sender.layoutChanged();
    };
    await listenHost<{ version?: unknown }>(updaterEvents.ready, (p) => {
      if (typeof p?.version === 'string') showPeekUpdateLine(p.version);
    });
    let installing = false;
    await listenHost<{ state?: unknown }>(updaterEvents.status, (s) => {
      if (s?.state !== 'failed') return;
      strip.querySelector('.sv-peek__update')?.remove();
      // A failed install after "installing" hid the page: show it again and resume.
      if (installing) {
        installing = false;
        window.dispatchEvent(new Event('pageshow'));
        fitStripWindow(true);
      }
      sender.layoutChanged();
    });
    await listenHost(updaterEvents.installing, () => {
      installing = true;
      window.dispatchEvent(new Event('pagehide'));
    });

    // 16
    void invokeHost<unknown>('update_pending', undefined, null).then((v) => {
      if (typeof v === 'string' && v) showPeekUpdateLine(v);
      else if (v && typeof v === 'object' && typeof (v as { version?: unknown }).version === 'string')
        showPeekUpdateLine((v as { version: string }).version);
    });

    // 17
    fitStripWindow();
    handle.start();
  } catch (err) {
    console.error('[overlay] failed to start', err);
    debug.error = err instanceof Error ? err.message : String(err);
    showStartFailure(stage);
  }
}

/** Left primary presses on the room (not on a cat, not while editing) drag the window. */
export function wireCounterDrag(
  stage: Stage,
  handle: Pick<GameHandle, 'room' | 'actors'>,
  drag: () => unknown = startDrag,
): void {
  stage.canvas.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || !e.isPrimary) return;
    const canvas = stage.canvas;
    const box = canvas.getBoundingClientRect();
    if (!(box.width > 0) || !(box.height > 0)) return;
    const x = (e.clientX - box.left) * (canvas.width / box.width);
    const y = (e.clientY - box.top) * (canvas.height / box.height);
    const scale = stage.size.scale;
    const cats: PixelRect[] = [];
    for (const a of handle.actors.values()) {
      const b = catCanvasBounds(a, scale);
      if (b) cats.push(b);
    }
    if (classifyPress(x, y, handle.room, cats, scale) !== 'counter') return;
    e.preventDefault();
    void drag();
  });
}

/**
 * When the game cannot start (no WebGL in the web view, a failing mount), a
 * small card says so and the window is fitted to it, so the player is not left
 * with an invisible window.
 */
function showStartFailure(stage: Stage | null): void {
  const strip = document.getElementById('strip');
  if (!strip) return;
  try {
    stage?.destroy();
  } catch {
    // The stage may be half made; the card replaces it either way.
  }
  strip.replaceChildren();
  const card = document.createElement('div');
  card.className = 'sv-start-failed';
  card.setAttribute('data-hit-solid', '');
  card.setAttribute('role', 'alert');
  const title = document.createElement('strong');
  title.textContent = translate('overlay.startFailedTitle');
  const body = document.createElement('p');
  body.textContent = translate('overlay.startFailedBody');
  card.append(title, body);
  strip.append(card);
  const dpr = pageDpr();
  const box = card.getBoundingClientRect();
  const width = Math.max(Math.ceil(MIN_WINDOW_WIDTH * dpr), Math.ceil(box.width * dpr));
  const height = Math.ceil(box.height * dpr) + Math.round(8 * dpr);
  void fitWindow(width, height, 1).then(() =>
    setHitMask({ rects: [{ x: 0, y: 0, w: width, h: height }], scale: 1, origin: { x: 0, y: 0 } }),
  );
}
