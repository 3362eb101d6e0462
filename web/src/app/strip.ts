// The desktop strip page: sizes the stage for the work area, fits the window
// to the stage plus room for panels, keeps the click-through mask current,
// starts window drags from the room, pushes the host settings once a second,
// follows the host's window, tray, fullscreen and updater events and starts
// the game. Each stage of that start is a function below or a module of its own.
import { initLocale, installPageText, translate } from '../core/i18n';
import { PointerTruth } from '../core/pointerTruth';
import { Stage } from '../stage/stage';
import { wireCounterDrag } from './counterDrag';
import { maskCatches, type HitMaskSender } from './hitMask';
import { fitWindow, hostEvents, listenHost, setHitMask } from './hostBridge';
import { startHostSettingsPush } from './hostSettingsSync';
import { exposeGame } from './gameHooks';
import { mountGame, protectsStoredSave, type ExposedGame, type GameHandle } from './mount';
import { startStripHitMask } from './stripHitMask';
import { MIN_WINDOW_WIDTH, STRIP_BASE_HEIGHT, STRIP_BASE_WIDTH, pageDpr, stripScaleOverride } from './stripSizing';
import { wireStripUpdates } from './stripUpdates';
import { StripWindow } from './stripWindow';

export const DRAG_SETTLED_EVENT = 'window://drag-settled';

/** Debug and browser-test access to the running strip. */
export interface StripDebug {
  /** The game's handle with the tests' hooks. */
  handle: ExposedGame | null;
  stage: Stage | null;
  sender: HitMaskSender | null;
  error: string | null;
  /** The game has started: what launching raises (a welcome-back receipt) is up. */
  started: boolean;
}

declare global {
  interface Window {
    __sorvaneStrip?: StripDebug;
  }
}

export async function startStrip(): Promise<void> {
  const debug: StripDebug = { handle: null, stage: null, sender: null, error: null, started: false };
  window.__sorvaneStrip = debug;
  // The mask sender starts after the game mounts; layout changes before then have nothing to send.
  const layoutChanged = () => debug.sender?.layoutChanged();
  try {
    const strip = await preparePage();
    const stage = await createStripStage(strip);
    debug.stage = stage;
    const win = new StripWindow(stage, layoutChanged);
    // Told before the first fit shows the window, so no report is missed.
    const pointer = new PointerTruth();
    await listenHost(hostEvents.pointer, (p) => pointer.report(p));
    stage.setScaleOverride(stripScaleOverride(pageDpr()));
    await win.refreshWorkArea();

    const { game: handle, hooks } = await mountGame({
      stage,
      host: strip,
      simulated: false,
      streamMode: true,
      desktopNav: true,
      catchesPointer: (x, y) => maskCatches(debug.sender?.current ?? null, x * pageDpr(), y * pageDpr()),
      pointer,
      onCatsChanged: layoutChanged,
      onUiChanged: layoutChanged,
      onRoomChanged: layoutChanged,
    });
    debug.handle = exposeGame(handle, hooks);
    debug.sender = startStripHitMask(stage, handle, strip);
    stage.onResize(() => win.fit());
    wireCounterDrag(stage, handle);
    // The first fit shows the window: the room is drawn and the game started in
    // the same turn, so it never shows empty; the host's events are wired after.
    win.fit();
    handle.start();

    await followHostWindow(stage, win, handle);
    startHostSettingsPush(handle, () => protectsStoredSave(handle.backend));
    await listenHost<{ fullscreen?: unknown }>(hostEvents.fullscreen, (p) => handle.setSuspended(p?.fullscreen === true));
    await wireStripUpdates({ strip, handle, layoutChanged, refit: () => win.fit(true) });
    debug.started = true;
  } catch (err) {
    console.error('[overlay] failed to start', err);
    debug.error = err instanceof Error ? err.message : String(err);
    showStartFailure(debug.stage);
  }
}

/** Finds the strip's element, keeps the browser's menu away and installs the page's texts. */
async function preparePage(): Promise<HTMLElement> {
  const strip = document.getElementById('strip');
  if (!strip) throw new Error('#strip missing');
  document.addEventListener('contextmenu', (e) => e.preventDefault());
  try {
    await initLocale();
    installPageText();
  } catch (err) {
    console.warn('[overlay] locale failed; English', err);
  }
  return strip;
}

function createStripStage(strip: HTMLElement): Promise<Stage> {
  return Stage.create({
    parent: strip,
    baseWidth: STRIP_BASE_WIDTH,
    baseHeight: STRIP_BASE_HEIGHT,
    scaleOverride: stripScaleOverride(pageDpr()),
  });
}

/** A new screen scale or a finished window drag refits the window; the tray's pause stops tracking. */
async function followHostWindow(stage: Stage, win: StripWindow, handle: GameHandle): Promise<void> {
  await listenHost(hostEvents.scaleChanged, () => {
    stage.setScaleOverride(stripScaleOverride(pageDpr()));
    stage.requestRender();
    void win.refreshWorkArea().then(() => win.fit(true));
  });
  await listenHost(DRAG_SETTLED_EVENT, () => {
    void win.refreshWorkArea().then(() => win.fit(true));
  });
  await listenHost<{ on?: unknown }>(hostEvents.pauseTracking, (p) => {
    if (typeof p?.on === 'boolean') handle.engine.updateSettings({ trackingEnabled: !p.on });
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
