// The strip's side of the updater: the banner, the peek bar's "update ready"
// line, and hiding the page while an update installs (showing it again when
// the install fails).
import { translate } from '../core/i18n';
import { invokeHost, listenHost, updaterEvents } from './hostBridge';
import type { GameHandle } from './mount';
import { showUpdateBanner } from './updater';

export interface StripUpdatesOptions {
  strip: HTMLElement;
  handle: Pick<GameHandle, 'engine'>;
  /** The interface changed shape: the click-through mask must follow. */
  layoutChanged: () => void;
  /** Fits the window again after the page comes back. */
  refit: () => void;
}

export async function wireStripUpdates(options: StripUpdatesOptions): Promise<void> {
  const { strip, handle, layoutChanged } = options;
  void showUpdateBanner({
    parent: strip,
    onChange: layoutChanged,
    notify: {
      get: () => handle.engine.save.settings.updateNotify,
      set: (on) => void handle.engine.updateSettings({ updateNotify: on }),
    },
  });
  const showLine = (version: string) => showPeekUpdateLine(strip, version, layoutChanged);
  await listenHost<{ version?: unknown }>(updaterEvents.ready, (p) => {
    if (typeof p?.version === 'string') showLine(p.version);
  });
  await followInstall(options);
  void invokeHost<unknown>('update_pending', undefined, null).then((v) => {
    if (typeof v === 'string' && v) showLine(v);
    else if (v && typeof v === 'object' && typeof (v as { version?: unknown }).version === 'string')
      showLine((v as { version: string }).version);
  });
}

/** One line at most in the peek bar's panel; a newer ready version only renames it. */
function showPeekUpdateLine(strip: HTMLElement, version: string, layoutChanged: () => void): void {
  const panel = strip.querySelector('.sv-peek__panel');
  if (!panel) return;
  const title = translate('update.peekTitle', { version });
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
  layoutChanged();
}

/** "Installing" hides the page; a failed install after it shows the page again and resumes. */
async function followInstall({ strip, layoutChanged, refit }: StripUpdatesOptions): Promise<void> {
  let installing = false;
  await listenHost<{ state?: unknown }>(updaterEvents.status, (s) => {
    if (s?.state !== 'failed') return;
    strip.querySelector('.sv-peek__update')?.remove();
    if (installing) {
      installing = false;
      window.dispatchEvent(new Event('pageshow'));
      refit();
    }
    layoutChanged();
  });
  await listenHost(updaterEvents.installing, () => {
    installing = true;
    window.dispatchEvent(new Event('pagehide'));
  });
}
