// Using the café without a mouse, with a screen reader, with calmer motion,
// larger text or more contrast: the root-element switches, and the wiring that
// applies them, installs the shortcut keys and raises the what's-new moment.
import { onModalStackChange, openModals, topModal, type ModalEntry } from './modalStack';
import { intentionHudLine } from '../game/rules/achievements';
import type { Settings, ReadonlySave } from '../game/save';
import { buildVersion } from './changelog';
import { scheduleWhatsNew } from './whatsNew';
import { installShortcuts, type ShortcutAction } from './shortcuts';
import type { ToastTexts } from './toasts';
import { ensureStyle } from './dom';

// ---- root switches ----

type A11ySettings = Pick<Settings, 'calmMotion' | 'largeText' | 'highContrast'>;

function moreContrastWanted(win: Window | null | undefined = globalThis.window): boolean {
  try {
    return !!win?.matchMedia?.('(prefers-contrast: more)').matches;
  } catch {
    return false;
  }
}

export function applyAccessibilityClasses(
  settings: Partial<A11ySettings>,
  root: HTMLElement = document.documentElement,
  prefersMoreContrast: boolean = moreContrastWanted(root.ownerDocument.defaultView),
): void {
  const set = (name: string, on: boolean): void => {
    if (root.classList.contains(name) !== on) root.classList.toggle(name, on);
  };
  set('sv-calm', !!settings.calmMotion);
  set('sv-large-text', !!settings.largeText);
  set('sv-high-contrast', !!settings.highContrast || prefersMoreContrast);
  const scale = settings.largeText ? '1.15' : '1';
  if (root.style.getPropertyValue('--sv-text-scale') !== scale) root.style.setProperty('--sv-text-scale', scale);
}

export function calmMotionOn(prefersReducedMotion: boolean, settings: Partial<A11ySettings>): boolean {
  return prefersReducedMotion || !!settings.calmMotion;
}

export const A11Y_CSS = `
:root.sv-calm *, :root.sv-calm *::before, :root.sv-calm *::after {
  transition-duration: 1ms !important; transition-delay: 0s !important;
  animation-duration: 1ms !important; animation-delay: 0s !important; animation-iteration-count: 1 !important; scroll-behavior: auto !important; }
:root.sv-high-contrast { --on-surface-muted: #3E302A; --on-disabled: #2A2024; --error-text: #7E2C28; --focus-ring: #2A2024; }
@media (prefers-color-scheme: dark) {
  :root.sv-high-contrast { --on-surface: #FFF6E0; --on-surface-muted: #E2D0B4; --outline: #000; --error-text: #F2A3B8; --focus-ring: #F8D488; }
}
[class^="sv-"]:focus-visible, [class*=" sv-"]:focus-visible { outline-color: var(--focus-ring); }
.sv-coach__btn:focus-visible { outline-color: #F2A3B8; }
:root.sv-high-contrast [class^="sv-"]:focus-visible, :root.sv-high-contrast [class*=" sv-"]:focus-visible { outline-width: 3px; }
:root.sv-high-contrast ::placeholder { color: var(--on-surface-muted); opacity: 1; }
:root.sv-high-contrast .sv-codex__chip, :root.sv-high-contrast .sv-errand-badge, :root.sv-high-contrast .sv-codex__add { border-style: solid; }
.sv-sr-live { position: fixed; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); clip-path: inset(50%); white-space: nowrap;
  pointer-events: none; margin: -1px; padding: 0; border: 0; }
`;

export function installAccessibilityStyle(doc: Document = document): void {
  ensureStyle(doc, 'sv-a11y-style', A11Y_CSS);
}

interface EngineLike {
  readonly save: ReadonlySave;
  on(name: 'settings', handler: (settings: Settings) => void): () => void;
  on(name: 'reset', handler: (save: ReadonlySave) => void): () => void;
}

export interface ToastPush {
  (texts: ToastTexts, o?: { key?: string; onShow?: () => void; say?: string }): void;
}

export interface AccessibilityOptions {
  host: HTMLElement;
  engine: EngineLike;
  toast: ToastPush;
  isSuspended: () => boolean;
  isBlocked: () => boolean;
  /** A shortcut key, help's included; app/ opens and closes the panels. */
  onShortcut: (action: ShortcutAction) => void;
  /** Whether the surface on top of the stack keeps the shortcuts off. */
  blocksShortcuts?: (id: string) => boolean;
  /** The page's modal stack; the module's page stack when left out. */
  modals?: {
    top(): ModalEntry | null;
    open(): ModalEntry[];
    onChange(listener: () => void): () => void;
  };
  root?: HTMLElement;
  onCommunity?: () => void;
  version?: string;
  /** Whether app/ shows a blocking dialog (receipt, first run, coach marks). */
  isDialogBlocking?: () => boolean;
  setTimer?: (fn: () => void, ms: number) => ReturnType<typeof setTimeout>;
  clearTimer?: (t: ReturnType<typeof setTimeout>) => void;
}

export interface AccessibilityWiring {
  peekIntention(): string | null;
  afterStart(firstRun: boolean): void;
  destroy(): void;
}

export function wireAccessibility(o: AccessibilityOptions): AccessibilityWiring {
  const doc = o.host.ownerDocument;
  const win = doc.defaultView;
  const root = o.root ?? doc.documentElement;
  installAccessibilityStyle(doc);
  const setTimer = o.setTimer ?? ((fn, ms) => setTimeout(fn, ms));
  const clearTimer = o.clearTimer ?? ((t) => clearTimeout(t));
  const modals = o.modals ?? { top: topModal, open: openModals, onChange: onModalStackChange };
  const top = (): ModalEntry | null => modals.top();

  const apply = (): void => applyAccessibilityClasses(o.engine.save.settings, root);
  apply();
  const offs = watchSettings(o, apply);
  let contrastQuery: MediaQueryList | null = null;
  try {
    contrastQuery = win?.matchMedia?.('(prefers-contrast: more)') ?? null;
  } catch {
    contrastQuery = null;
  }
  const onContrast = (): void => apply();
  contrastQuery?.addEventListener?.('change', onContrast);

  const uninstall = installShortcuts((action) => o.onShortcut(action), o.isBlocked, doc, top, o.blocksShortcuts);

  const whatsNew = scheduleWhatsNew({
    version: o.version ?? buildVersion(),
    toast: o.toast,
    isHeld: () => o.isSuspended() || (o.isDialogBlocking ?? o.isBlocked)() || modals.open().length > 0,
    onModalChange: (listener) => modals.onChange(listener),
    setTimer,
    clearTimer,
  });

  return {
    peekIntention: () => intentionHudLine(o.engine.save.progress.todayFocusSeconds, o.engine.save.settings.intentionMinutes),
    afterStart: whatsNew.afterStart,
    destroy() {
      for (const off of offs) off();
      whatsNew.destroy();
      contrastQuery?.removeEventListener?.('change', onContrast);
      uninstall();
    },
  };
}

/** Settings changes, and a new café's settings, re-apply the page's classes. */
function watchSettings(o: AccessibilityOptions, apply: () => void): (() => void)[] {
  return [o.engine.on('settings', () => apply()), o.engine.on('reset', () => apply())];
}
