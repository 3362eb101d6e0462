// One handler for every uncaught error and unhandled rejection of the page:
// it logs each with a fixed prefix and, once per installation, shows a small
// notice that the café is safe instead of leaving the player in the dark.
import { translate } from './i18n/messages';

export const NOTICE_MS = 6_000;

export interface ErrorBoundaryOptions {
  target?: EventTarget;
  log?: (...args: unknown[]) => void;
  toast?: (text: string) => void;
}

/** The browser's layout-observer warning and the opaque cross-origin report. */
export function isIgnoredFailure(message: string): boolean {
  const text = message.trim();
  if (/resizeobserver loop/i.test(text)) return true;
  return /^script error\.?$/i.test(text);
}

/** A readable text for any thrown value. */
export function describeFailure(value: unknown): string {
  if (value instanceof Error) return value.message;
  if (typeof value === 'string') return value;
  try {
    const json = JSON.stringify(value);
    if (typeof json === 'string') return json;
  } catch {
    // Cycles and BigInts have no JSON form; fall through to the plain text.
  }
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

/**
 * Shows the notice for duration ms. Built with text nodes only: the text
 * comes from a translation table and must never be read as markup.
 */
export function showErrorNotice(text: string, durationMs = NOTICE_MS): void {
  const doc = globalThis.document;
  if (!doc?.body) return;
  const notice = doc.createElement('div');
  notice.className = 'sv-hiccup';
  notice.setAttribute('data-hit-solid', '');
  notice.setAttribute('role', 'status');
  notice.textContent = text;
  notice.style.cssText = [
    'position:fixed',
    'left:50%',
    'top:8px',
    'transform:translateX(-50%)',
    'z-index:2147483000',
    'max-width:min(320px, calc(100vw - 32px))',
    'box-sizing:border-box',
    'padding:4px 12px',
    'pointer-events:none',
    'text-align:center',
    'font-weight:700',
    'font-size:12px',
    'line-height:1.35',
    'font-family:var(--font-body, system-ui, sans-serif)',
    'background:var(--surface, #FBF1D3)',
    'color:var(--on-surface, #2A2024)',
    'border:2px solid var(--outline, #2A2024)',
    'box-shadow:2px 2px 0 rgb(42 32 36 / 0.4)',
  ].join(';');
  doc.body.appendChild(notice);
  setTimeout(() => notice.remove(), durationMs);
}

function defaultLog(...args: unknown[]): void {
  console.error(...args);
}

function defaultToast(text: string): void {
  showErrorNotice(text, NOTICE_MS);
}

/** Installs the boundary; answers the operation that removes it. */
export function installErrorBoundary(options: ErrorBoundaryOptions = {}): () => void {
  const target = options.target ?? globalThis.window;
  const log = options.log ?? defaultLog;
  const toast = options.toast ?? defaultToast;
  let noticed = false;

  const report = (kind: string, message: string, detail: unknown): void => {
    if (isIgnoredFailure(message)) return;
    log(`[sorvane] ${kind}:`, detail);
    if (noticed) return;
    noticed = true;
    try {
      toast(translate('errorBoundary.hiccup'));
    } catch {
      // The notice is a courtesy; its own failure must not start a loop.
    }
  };

  const onError = (event: Event): void => {
    const e = event as ErrorEvent;
    const detail = e.error ?? e.message;
    const message = e.message ? e.message : describeFailure(e.error);
    report('uncaught error', message, detail);
  };
  const onRejection = (event: Event): void => {
    const reason = (event as PromiseRejectionEvent).reason;
    report('unhandled rejection', describeFailure(reason), reason);
  };

  if (!target) return () => {};
  target.addEventListener('error', onError);
  target.addEventListener('unhandledrejection', onRejection);
  return () => {
    target.removeEventListener('error', onError);
    target.removeEventListener('unhandledrejection', onRejection);
  };
}

/**
 * Listens for `type` on `target` (when there is one) with async work. The
 * page drops what a listener returns, so a failure the work does not handle
 * itself goes on as an unhandled rejection, to the boundary above: logged,
 * and the café's notice shown. Work that can fail in a way the player should read about
 * catches it itself and says so in its own words.
 */
export function listenAsync(target: EventTarget | null | undefined, type: string, run: (event: Event) => Promise<unknown>): void {
  target?.addEventListener(type, (event) => {
    void run(event);
  });
}
