// Using the café without a mouse, with a screen reader, with calmer motion,
// larger text or more contrast: the root-element switches, the single-key
// shortcuts, the help panel, the polite announcer, and the wiring that also
// raises the daily-intention and what's-new moments.
import { translate } from '../core/i18n';
import { createDoneButton, isCoarsePointer, onModalStackChange, openModals, topModal, type ModalEntry } from './modalStack';
import { intentionHudLine } from '../game/rules/achievements';
import type { Settings, ReadonlySave } from '../game/save';
import {
  buildVersion,
  changelogUpTo,
  readSeenVersion,
  storeSeenVersion,
  whatsNewEntry,
  whatsNewToast,
  type ChangelogEntry,
} from './changelog';
import { dialogPanel, ensureStyle, focusQuietly, make, makeButton, NOTCH_2 } from './dom';
import { keepInViewport } from './firstRun';
import { PANEL_WRAP_CSS } from './history';
import { setPixelText } from './pixelText';
import type { ToastTexts } from './toasts';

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

// ---- shortcuts ----

export type ShortcutAction = 'shop' | 'cats' | 'wardrobe' | 'history' | 'more' | 'help';

function shortcut(key: string, action: ShortcutAction) {
  return {
    key,
    action,
    get label() {
      return translate(`shortcuts.${action}`);
    },
  };
}

export const shortcutKeys: readonly { key: string; action: ShortcutAction; readonly label: string }[] = [
  shortcut('S', 'shop'),
  shortcut('C', 'cats'),
  shortcut('W', 'wardrobe'),
  shortcut('H', 'history'),
  shortcut('M', 'more'),
  shortcut('?', 'help'),
];

const NON_TEXT_INPUTS = new Set(['button', 'checkbox', 'radio', 'range', 'submit', 'reset', 'color', 'file', 'image']);

function editable(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).tagName !== 'string') return false;
  const el = target as HTMLElement;
  const tag = el.tagName.toLowerCase();
  if (tag === 'textarea' || tag === 'select') return true;
  if (tag === 'input') return !NON_TEXT_INPUTS.has((el.getAttribute('type') ?? 'text').toLowerCase());
  return (
    el.isContentEditable === true ||
    el.getAttribute?.('contenteditable') === 'true' ||
    el.getAttribute?.('contenteditable') === ''
  );
}

export function shortcutAction(e: KeyboardEvent): ShortcutAction | null {
  if (e.defaultPrevented || e.isComposing || e.repeat || e.ctrlKey || e.altKey || e.metaKey) return null;
  if (editable(e.target)) return null;
  if (e.shiftKey && e.code === 'Slash' && (e.key === '' || e.key === '/' || e.key === '?')) return 'help';
  const key = e.key.length === 1 ? e.key.toUpperCase() : e.key;
  return shortcutKeys.find((s) => s.key === key)?.action ?? null;
}

export function installShortcuts(
  onAction: (action: ShortcutAction) => void,
  isBlocked: () => boolean,
  doc: Document = document,
  top: () => ModalEntry | null = topModal,
  /** Whether a surface on top of the stack keeps the shortcuts off (its text and keys are its own). */
  blocksShortcuts: (id: string) => boolean = () => false,
): () => void {
  const onKey = (e: KeyboardEvent): void => {
    const action = shortcutAction(e);
    if (!action || isBlocked()) return;
    const t = top();
    if (t && blocksShortcuts(t.id)) return;
    e.preventDefault();
    onAction(action);
  };
  doc.addEventListener('keydown', onKey);
  return () => doc.removeEventListener('keydown', onKey);
}

// ---- announcer ----

export const announcements = {
  newCat: (cat: string) => translate('announcer.newCat', { cat }),
  movedIn: (cat: string) => translate('announcer.movedIn', { cat }),
  ownCat: (cat: string) => translate('announcer.ownCat', { cat }),
  souvenir: (cat: string, item: string) => translate('announcer.souvenir', { cat, item }),
  regular: (cat: string) => translate('announcer.regular', { cat }),
  intention: () => translate('announcer.intention'),
  season: (title: string) => translate('announcer.season', { title }),
  firstPiece: (piece: string) => translate('announcer.firstPiece', { piece }),
  founding: () => translate('announcer.founding'),
};

export class AnnouncerQueue {
  last = -Infinity;
  readonly waiting: string[] = [];
  constructor(readonly gapMs = 4000) {}

  /** Answers the text to speak at once, or null when it waits (or was refused). */
  offer(text: string, now: number): { speak: string | null; accepted: boolean } {
    const t = text.trim();
    if (!t || this.waiting.includes(t)) return { speak: null, accepted: false };
    if (now - this.last >= this.gapMs && this.waiting.length === 0) {
      this.last = now;
      return { speak: t, accepted: true };
    }
    this.waiting.push(t);
    while (this.waiting.length > 3) this.waiting.shift();
    return { speak: null, accepted: true };
  }

  next(now: number): string | null {
    if (this.waiting.length === 0 || now - this.last < this.gapMs) return null;
    this.last = now;
    return this.waiting.shift() ?? null;
  }

  waitMs(now: number): number | null {
    return this.waiting.length > 0 ? Math.max(0, this.last + this.gapMs - now) : null;
  }

  drop(): void {
    this.waiting.length = 0;
  }
}

export interface Announcer {
  say(text: string): void;
  el: HTMLElement;
  destroy(): void;
}

export function createAnnouncer(o: {
  isHidden: () => boolean;
  parent?: HTMLElement;
  now?: () => number;
  setTimer?: (fn: () => void, ms: number) => unknown;
}): Announcer {
  const parent = o.parent ?? document.body;
  const doc = parent.ownerDocument;
  installAccessibilityStyle(doc);
  const now = o.now ?? (() => (typeof performance !== 'undefined' ? performance.now() : Date.now()));
  const setTimer = o.setTimer ?? ((fn, ms) => setTimeout(fn, ms));
  const queue = new AnnouncerQueue();
  const el = make(doc, 'div', 'sv-sr-live');
  el.setAttribute('aria-live', 'polite');
  el.setAttribute('aria-atomic', 'true');
  el.setAttribute('role', 'status');
  parent.appendChild(el);
  let armed = false;
  let alive = true;
  const timers = new Set<ReturnType<typeof setTimeout>>();

  const speak = (text: string): void => {
    el.textContent = '';
    // Emptied first and filled a moment later, so a repeat is heard again.
    const t = setTimeout(() => {
      timers.delete(t);
      if (alive) el.textContent = text;
    }, 50);
    timers.add(t);
  };

  const pump = (): void => {
    const wait = queue.waitMs(now());
    if (wait === null || armed || !alive) return;
    armed = true;
    setTimer(() => {
      armed = false;
      if (!alive) return;
      if (o.isHidden()) {
        queue.drop();
        return;
      }
      const text = queue.next(now());
      if (text) speak(text);
      pump();
    }, wait);
  };

  return {
    el,
    say(text) {
      if (!alive || o.isHidden()) return;
      const r = queue.offer(text, now());
      if (r.speak) speak(r.speak);
      pump();
    },
    destroy() {
      alive = false;
      for (const t of timers) clearTimeout(t);
      el.remove();
    },
  };
}

// ---- help panel ----

const HELP_CSS = `
.sv-help { box-sizing: border-box; width: 100%; max-height: min(72vh, 560px, calc(100vh - 16px)); overflow-y: auto; background: var(--surface);
  color: var(--on-surface); border: 2px solid var(--outline); clip-path: ${NOTCH_2}; font: 600 12px/1.4 var(--font-body); outline: none; }
.sv-help__head { position: sticky; top: 0; display: flex; align-items: center; gap: 8px; padding: 10px 12px 6px; background: var(--surface);
  border-bottom: 2px solid var(--surface-sunk); }
.sv-help__title { margin: 0; font: 600 18px/1.1 var(--font-pixel); margin-right: auto; }
.sv-help__body { padding: 6px 12px 10px; display: flex; flex-direction: column; gap: 6px; }
.sv-help__section { margin: 6px 0 0; font: 600 14px/1.2 var(--font-pixel); }
.sv-help__how { margin: 0; padding-left: 16px; }
.sv-help__q { border-bottom: 1px solid var(--surface-sunk); }
.sv-help__q > summary { list-style: none; cursor: pointer; padding: 3px 0; font-weight: 700; display: flex; gap: 6px; }
.sv-help__q > summary::-webkit-details-marker { display: none; }
.sv-help__q > summary::before { content: '+'; font-family: var(--font-pixel); width: 10px; flex: none; }
.sv-help__q[open] > summary::before { content: '\\2212'; }
.sv-help__q > p { margin: 0 0 6px 16px; }
.sv-help__keys { display: grid; grid-template-columns: auto 1fr; gap: 4px 8px; margin: 0; align-items: center; }
.sv-help__keys dt { margin: 0; }
.sv-help__keys dd { margin: 0; }
.sv-help__keys kbd { display: inline-block; min-width: 18px; padding: 1px 5px; text-align: center; border: 2px solid var(--outline);
  background: var(--surface-alt); font: 500 12px/1.2 var(--font-pixel); box-shadow: 0 2px 0 var(--outline); }
.sv-help__keys kbd.sv-pxt { display: inline-flex; justify-content: center; box-sizing: content-box; min-height: 14px; }
.sv-help__ver { margin: 4px 0 0; font-family: var(--font-pixel); font-weight: 500; }
.sv-help__news { margin: 0; padding-left: 16px; }
.sv-help__foot { display: flex; justify-content: space-between; align-items: center; margin-top: 6px; color: var(--on-surface-muted); }
.sv-help__link { border: 0; background: none; padding: 0; color: var(--on-surface); text-decoration: underline; font: inherit; cursor: pointer; }
`;

export interface HelpPanelOptions {
  onClose: () => void;
  version?: string;
  entries?: readonly ChangelogEntry[];
  /** Opens the community chat; without it there is no link. */
  onCommunity?: () => void;
}

export function openHelpPanel(host: HTMLElement, o: HelpPanelOptions): () => void {
  const doc = host.ownerDocument;
  ensureStyle(doc, 'sv-panel-style', PANEL_WRAP_CSS);
  ensureStyle(doc, 'sv-help-style', HELP_CSS);
  const version = o.version ?? buildVersion();
  const { wrap, panel } = dialogPanel(doc, { wrap: 'sv-help-wrap', panel: 'sv-help', label: translate('help.label') });

  const head = make(doc, 'div', 'sv-help__head');
  head.appendChild(make(doc, 'h2', 'sv-help__title', translate('help.title')));
  const done = createDoneButton(translate('common.done'), translate('help.close'));
  done.addEventListener('click', () => o.onClose());
  head.appendChild(done);
  panel.appendChild(head);

  const body = make(doc, 'div', 'sv-help__body');
  body.appendChild(make(doc, 'h3', 'sv-help__section', translate('help.howTitle')));
  const how = make(doc, 'ul', 'sv-help__how');
  for (const k of ['help.how1', 'help.how2', 'help.how3']) how.appendChild(make(doc, 'li', undefined, translate(k)));
  body.appendChild(how);

  body.appendChild(make(doc, 'h3', 'sv-help__section', translate('help.questions')));
  for (const id of ['typing', 'away', 'offline', 'move', 'slow', 'cost']) {
    const d = make(doc, 'details', 'sv-help__q');
    d.dataset.q = id;
    d.append(make(doc, 'summary', undefined, translate(`help.q.${id}`)), make(doc, 'p', undefined, translate(`help.a.${id}`)));
    body.appendChild(d);
  }

  if (!isCoarsePointer(doc.defaultView ?? undefined)) {
    body.appendChild(make(doc, 'h3', 'sv-help__section', translate('help.keys')));
    const dl = make(doc, 'dl', 'sv-help__keys');
    const row = (key: string, label: string): void => {
      const dt = make(doc, 'dt');
      const kbd = make(doc, 'kbd');
      setPixelText(kbd, key, 1);
      dt.appendChild(kbd);
      dl.append(dt, make(doc, 'dd', undefined, label));
    };
    for (const s of shortcutKeys) row(s.key, s.label);
    row(translate('help.escKey'), translate('help.escLabel'));
    body.appendChild(dl);
  }

  const news = version ? changelogUpTo(version, o.entries).slice(0, 3) : [];
  if (news.length > 0) {
    body.appendChild(make(doc, 'h3', 'sv-help__section', translate('help.whatsNew')));
    for (const e of news) {
      // In the pixel font: the outline face's 5 reads as an 8 at this size.
      const ver = make(doc, 'p', 'sv-help__ver');
      setPixelText(ver, e.version, 1);
      body.appendChild(ver);
      const ul = make(doc, 'ul', 'sv-help__news');
      for (const item of e.items) ul.appendChild(make(doc, 'li', undefined, item));
      body.appendChild(ul);
    }
  }

  const foot = make(doc, 'div', 'sv-help__foot');
  foot.appendChild(make(doc, 'span', undefined, version ? translate('help.version', { version }) : 'Sorvane'));
  if (o.onCommunity) {
    const link = makeButton(doc, 'sv-help__link', translate('help.askDiscord'));
    link.addEventListener('click', () => o.onCommunity?.());
    foot.appendChild(link);
  }
  body.appendChild(foot);
  panel.appendChild(body);

  host.appendChild(wrap);
  const stop = keepInViewport(wrap);
  focusQuietly(panel);
  let closed = false;
  return () => {
    if (closed) return;
    closed = true;
    stop();
    wrap.remove();
  };
}

// ---- the wiring ----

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

  // What's new.
  const version = o.version ?? buildVersion();
  let waiting: ChangelogEntry | null = null;
  let attemptTimer: ReturnType<typeof setTimeout> | null = null;
  const attempt = (): void => {
    attemptTimer = null;
    if (!waiting || o.isSuspended()) return;
    if ((o.isDialogBlocking ?? o.isBlocked)()) return;
    if (modals.open().length > 0) return;
    const entry = waiting;
    waiting = null;
    storeSeenVersion(version);
    o.toast(whatsNewToast(entry), { key: 'whatsNew' });
  };
  const schedule = (ms: number): void => {
    if (attemptTimer) clearTimer(attemptTimer);
    attemptTimer = setTimer(attempt, ms);
  };
  const offModals = modals.onChange(() => {
    if (waiting) schedule(1200);
  });

  return {
    peekIntention: () => intentionHudLine(o.engine.save.progress.todayFocusSeconds, o.engine.save.settings.intentionMinutes),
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
      for (const off of offs) off();
      offModals();
      contrastQuery?.removeEventListener?.('change', onContrast);
      uninstall();
      if (attemptTimer) clearTimer(attemptTimer);
    },
  };
}

/** Settings changes, and a new café's settings, re-apply the page's classes. */
function watchSettings(o: AccessibilityOptions, apply: () => void): (() => void)[] {
  return [o.engine.on('settings', () => apply()), o.engine.on('reset', () => apply())];
}
