// Service worker of the plain web build, and the bar that offers a reload
// when a new version has taken over. The desktop program never registers one.
import { keepAboveBottomPanels } from './bottomPanels';
import { isDesktopShell } from './desktopShell';
import { translate } from './i18n/messages';

export const UPDATE_CHECK_MS = 1_800_000;

export interface ServiceWorkerEnv {
  /** The build mode; only "web" registers a worker. */
  mode: string;
  win: Window;
  now: () => number;
}

function inFrame(win: Window): boolean {
  try {
    return win.top !== win.self;
  } catch {
    return true;
  }
}

/** Adds the update bar unless one is already there. Its text is set as text. */
export function showUpdateBar(doc: Document = document): HTMLButtonElement | null {
  if (doc.querySelector('.sv-update') || !doc.body) return null;
  const bar = doc.createElement('button');
  bar.type = 'button';
  bar.className = 'sv-update';
  bar.textContent = translate('swRegister.updateBar');
  bar.style.cssText = [
    'position:fixed',
    'left:50%',
    'transform:translateX(-50%)',
    'z-index:60',
    'max-width:calc(100vw - 32px)',
    'padding:8px 14px',
    'font-weight:600',
    'font-size:16px',
    'line-height:1',
    'font-family:var(--font-pixel, monospace)',
    'color:var(--on-primary, #2A2024)',
    'background:var(--primary, #E07A7A)',
    'border:2px solid var(--outline, #2A2024)',
    'border-radius:10px',
    'box-shadow:0 2px 0 rgb(42 32 36 / 0.35)',
    'cursor:pointer',
    'white-space:nowrap',
  ].join(';');
  bar.addEventListener('click', () => doc.defaultView?.location.reload());
  doc.body.appendChild(bar);
  keepAboveBottomPanels(bar);
  return bar;
}

export function registerServiceWorkerIn(env: ServiceWorkerEnv): void {
  const { win } = env;
  if (env.mode !== 'web') return;
  const container = win.navigator.serviceWorker as ServiceWorkerContainer | undefined;
  if (!container) return;
  if (isDesktopShell(win)) return;
  if (inFrame(win)) return;
  const protocol = win.location.protocol;
  if (protocol !== 'https:' && protocol !== 'http:') return;

  const controlledAtStart = Boolean(container.controller);
  let barShown = false;
  container.addEventListener('controllerchange', () => {
    if (!controlledAtStart || barShown) return;
    barShown = true;
    showUpdateBar(win.document);
  });

  const register = (): void => {
    container.register('./sw.js', { scope: './', updateViaCache: 'none' }).then(
      (registration) => {
        let checkedAt = env.now();
        win.document.addEventListener('visibilitychange', () => {
          if (win.document.visibilityState !== 'visible') return;
          if (env.now() - checkedAt < UPDATE_CHECK_MS) return;
          checkedAt = env.now();
          registration.update().catch(() => {
            // A failed check is retried at the next return to the page.
          });
        });
      },
      (error: unknown) => console.warn('[pwa] service worker not registered', error),
    );
  };
  if (win.document.readyState === 'complete') register();
  else win.addEventListener('load', register, { once: true });
}

/** Registers the worker in the plain web build; does nothing anywhere else. */
export function registerServiceWorker(): void {
  const win = globalThis.window;
  if (!win) return;
  registerServiceWorkerIn({ mode: import.meta.env.MODE, win, now: Date.now });
}
