// The what's-new moment: after a start on a newer version than the player last
// saw, one toast with that version's changelog entry, once nothing covers the page.
import { readSeenVersion, storeSeenVersion, whatsNewEntry, whatsNewToast, type ChangelogEntry } from './changelog';
import type { ToastTexts } from './toasts';

export interface WhatsNewOptions {
  /** This build's version; nothing is shown without one. */
  version: string | null | undefined;
  toast: (texts: ToastTexts, o?: { key?: string }) => void;
  /** Whether something keeps the moment waiting (a dialog, a panel, a hidden page). */
  isHeld: () => boolean;
  onModalChange: (listener: () => void) => () => void;
  setTimer: (fn: () => void, ms: number) => ReturnType<typeof setTimeout>;
  clearTimer: (t: ReturnType<typeof setTimeout>) => void;
}

export interface WhatsNew {
  afterStart(firstRun: boolean): void;
  destroy(): void;
}

export function scheduleWhatsNew(o: WhatsNewOptions): WhatsNew {
  const version = o.version;
  let waiting: ChangelogEntry | null = null;
  let attemptTimer: ReturnType<typeof setTimeout> | null = null;
  const attempt = (): void => {
    attemptTimer = null;
    if (!waiting || !version || o.isHeld()) return;
    const entry = waiting;
    waiting = null;
    storeSeenVersion(version);
    o.toast(whatsNewToast(entry), { key: 'whatsNew' });
  };
  const schedule = (ms: number): void => {
    if (attemptTimer) o.clearTimer(attemptTimer);
    attemptTimer = o.setTimer(attempt, ms);
  };
  const offModals = o.onModalChange(() => {
    if (waiting) schedule(1200);
  });
  return {
    afterStart(firstRun) {
      if (!version) return;
      if (firstRun) {
        storeSeenVersion(version);
        return;
      }
      const entry = whatsNewEntry(readSeenVersion(), version);
      if (!entry) {
        storeSeenVersion(version);
        return;
      }
      waiting = entry;
      schedule(2500);
    },
    destroy() {
      offModals();
      if (attemptTimer) o.clearTimer(attemptTimer);
    },
  };
}
