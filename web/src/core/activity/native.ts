// The phone host's activity source. The host knows when the phone is in use
// and when the app goes to the background; it tells the page through the
// controls published on `window.__sorvaneNative`. Underneath is the browser's
// focus tracker in "system" mode, with an idle detector the host switches.
import { PAGE_KEYS } from '../pageStorage';
import { FocusTracker, type IdleDetectorClass, type IdleDetectorLike } from './focusTracker';

export interface NativeHooks {
  onPause?: () => void;
  onResume?: () => void;
  onBack?: () => boolean;
}

export interface NativeControls {
  pause(): void;
  resume(): void;
  setActive(active: boolean): void;
  back(): boolean;
}

declare global {
  interface Window {
    __sorvaneNative?: NativeControls;
  }
}

/** An idle detector whose user state the host sets; permission is the app's own. */
export function createNativeIdleDetector(): { cls: IdleDetectorClass; setActive(active: boolean): void } {
  const live = new Set<NativeIdleDetector>();
  let userState: 'active' | 'idle' = 'active';
  class NativeIdleDetector extends EventTarget implements IdleDetectorLike {
    static requestPermission(): Promise<string> {
      return Promise.resolve('granted');
    }
    get userState(): string {
      return userState;
    }
    start(options: { threshold: number; signal?: AbortSignal }): Promise<void> {
      live.add(this);
      options.signal?.addEventListener('abort', () => live.delete(this));
      return Promise.resolve();
    }
  }
  return {
    cls: NativeIdleDetector,
    setActive(active) {
      const next = active ? 'active' : 'idle';
      if (next === userState) return;
      userState = next;
      for (const d of [...live]) d.dispatchEvent(new Event('change'));
    },
  };
}

/** The page's visibility, hidden also while the host says the app is in the background. */
class HostVisibility extends EventTarget {
  hostHidden = false;
  constructor(private readonly doc: Document) {
    super();
    doc.addEventListener('visibilitychange', () => this.dispatchEvent(new Event('visibilitychange')));
  }
  get visibilityState(): string {
    return this.hostHidden ? 'hidden' : this.doc.visibilityState;
  }
  mark(hidden: boolean): void {
    if (hidden === this.hostHidden) return;
    this.hostHidden = hidden;
    this.dispatchEvent(new Event('visibilitychange'));
  }
}

export function createNativeActivity(hooks: NativeHooks = {}, win: Window = window) {
  const detector = createNativeIdleDetector();
  const store = new Map<string, string>([[PAGE_KEYS.focusMode, 'system']]);
  const visibility = new HostVisibility(win.document);
  const activity = new FocusTracker({
    hiddenIsIdle: true,
    doc: visibility,
    idleDetector: detector.cls,
    storage: { getItem: (k) => store.get(k) ?? null, setItem: (k, v) => void store.set(k, v) },
    queryPermission: () => Promise.resolve('granted'),
  });
  const controls: NativeControls = {
    pause() {
      detector.setActive(false);
      activity.pump();
      visibility.mark(true);
      hooks.onPause?.();
    },
    resume() {
      visibility.mark(false);
      detector.setActive(true);
      hooks.onResume?.();
    },
    setActive(active) {
      activity.pump();
      detector.setActive(active);
    },
    back: () => hooks.onBack?.() === true,
  };
  win.__sorvaneNative = controls;
  return { activity, controls };
}
