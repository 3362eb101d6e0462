// The one way the client reaches the native host. The same modules run in a
// plain browser and in the phone host, where there is no desktop shell: every
// command then quietly answers the caller's fallback and every subscription is
// a no-op. Nothing here throws into the game.
import { desktopShell } from '../core/desktopShell';

/** Host events the client knows, by key. */
export const hostEvents = Object.freeze({
  fullscreen: 'system://fullscreen',
  scaleChanged: 'window://scale-changed',
  pointer: 'window://pointer',
  lock: 'tray://lock',
  pauseTracking: 'tray://pause-tracking',
  openRoom: 'tray://open-room',
  focusTick: 'focus://tick',
  resume: 'system://resume',
} as const);

export const updaterEvents = Object.freeze({
  status: 'updater://status',
  ready: 'updater://ready',
  installing: 'updater://installing',
} as const);

export type HostKind = 'desktop' | 'phone' | 'browser' | 'none';

export interface HitRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface HitMask {
  rects: HitRect[];
  /** What the page draws, when it differs from where it catches the mouse. */
  shape?: HitRect[];
  scale: number;
  origin: { x: number; y: number };
}

/** True when the page runs inside the desktop shell; asked anew on every call. */
export function inDesktopShell(): boolean {
  return typeof window !== 'undefined' && desktopShell(window) !== null;
}

/** Sends a host command; outside the shell, or when it fails, answers the fallback. */
export async function invokeHost<T = unknown>(command: string, args?: Record<string, unknown>, fallback?: T): Promise<T> {
  const shell = typeof window !== 'undefined' ? desktopShell(window) : null;
  if (!shell) return fallback as T;
  try {
    return (await shell.invoke(command, args ?? {})) as T;
  } catch (err) {
    console.error(`[host] ${command} failed`, err);
    return fallback as T;
  }
}

/** Subscribes to a host event's payloads; always answers an unsubscribe function. */
export async function listenHost<T = unknown>(event: string, handler: (payload: T) => void): Promise<() => void> {
  const shell = typeof window !== 'undefined' ? desktopShell(window) : null;
  if (!shell) return () => {};
  try {
    const off = await shell.listen(event, (payload) => handler(payload as T));
    return typeof off === 'function' ? off : () => {};
  } catch (err) {
    console.error(`[host] listen ${event} failed`, err);
    return () => {};
  }
}

/**
 * Tells the desktop shell, when it hides the page to quit or install, that
 * the page's last save is written: the host waits for exactly that. Outside
 * the shell, or under a shell without it, does nothing.
 */
export function answerHostHide(lastSave: () => Promise<unknown>): () => void {
  const shell = typeof window !== 'undefined' ? desktopShell(window) : null;
  if (typeof shell?.answerHide !== 'function') return () => {};
  try {
    return shell.answerHide(lastSave);
  } catch (err) {
    console.error('[host] answerHide failed', err);
    return () => {};
  }
}

export function setHitMask(mask: HitMask): Promise<unknown> {
  return invokeHost('set_hit_mask', {
    rects: mask.rects.map((r) => ({ ...r })),
    scale: mask.scale,
    origin: { ...mask.origin },
    ...(mask.shape ? { shape: mask.shape.map((r) => ({ ...r })) } : {}),
  });
}

export function fitWindow(width: number, height: number, scale: number): Promise<unknown> {
  return invokeHost('fit_window', { width, height, scale });
}

/** Starts the window's move; `at`, where the press was in page pixels, stays under the pointer. */
export function startDrag(at?: { x: number; y: number }): Promise<boolean> {
  return invokeHost('start_drag', at ? { at: { x: at.x, y: at.y } } : undefined, false);
}

/**
 * Keeps a file through the host; answers the path the host wrote, which
 * never replaces an existing file. Unlike the other commands a failure
 * rejects: the dialog that asked reports it.
 */
async function keepFile(command: 'save_picture' | 'save_text', args: Record<string, string>): Promise<string> {
  const shell = typeof window !== 'undefined' ? desktopShell(window) : null;
  if (!shell) throw new Error('no desktop shell');
  const written = await shell.invoke(command, args);
  if (typeof written !== 'string' || written === '') throw new Error(`${command} answered no file name`);
  return written;
}

/** Keeps a PNG (Base64) in the user's Pictures folder. */
export function savePicture(name: string, data: string): Promise<string> {
  return keepFile('save_picture', { name, data });
}

/** Keeps a text file (a café code) in the user's downloads folder. */
export function saveTextFile(name: string, text: string): Promise<string> {
  return keepFile('save_text', { name, text });
}

export function setTracking(enabled: boolean): Promise<unknown> {
  return invokeHost('set_tracking', { enabled });
}

/** Which host the page runs in: the desktop shell wins when both bridges are present. */
export function hostKind(win: unknown = typeof window !== 'undefined' ? window : undefined): HostKind {
  if (win === null || typeof win !== 'object') return 'none';
  if (desktopShell(win)) return 'desktop';
  const bridge = (win as { SorvaneAndroid?: unknown }).SorvaneAndroid;
  if (bridge === undefined || bridge === null) return 'browser';
  const open = typeof bridge === 'object' ? (bridge as { openExternal?: unknown }).openExternal : undefined;
  return typeof open === 'function' ? 'phone' : 'none';
}
