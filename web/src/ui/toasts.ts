// Small toasts at the top of the game's host element. Each toast is a status
// region of three plain-text lines; the achievement toasts queue, a growth
// toast replaces the last one, brew and cheer toasts stack. Numbers in the
// head and title lines are drawn in the pixel digits (the pixel face's own 5
// reads as S); the blurb's face draws them plainly.
import { translate } from '../core/i18n';
import { ensureStyle, make } from './dom';
import { setPixelNumbers } from './pixelText';

export interface ToastTexts {
  head: string;
  title: string;
  blurb: string;
}

const TOAST_CSS = `
.sv-toasts { position: absolute; top: 8px; left: 50%; right: auto; bottom: auto; transform: translateX(-50%); display: flex; flex-direction: column; align-items: center;
  gap: 4px; max-width: calc(100% - 16px); width: max-content; pointer-events: none; z-index: 30; font-family: var(--font-body); }
.sv-toasts:empty { display: none; }
.sv-toasts.is-covered { visibility: hidden; }
.sv-toasts > * { pointer-events: none; }
.sv-ach, .sv-grow { box-sizing: border-box; max-width: 260px; padding: 6px 10px; text-align: center; background: var(--surface); color: var(--on-surface);
  border: 2px solid var(--outline); line-height: 1.3; animation: sv-toast-in 180ms steps(3) both; transition: opacity 200ms steps(3);
  clip-path: polygon(0 2px, 2px 2px, 2px 0, calc(100% - 2px) 0, calc(100% - 2px) 2px, 100% 2px, 100% calc(100% - 2px), calc(100% - 2px) calc(100% - 2px), calc(100% - 2px) 100%, 2px 100%, 2px calc(100% - 2px), 0 calc(100% - 2px)); }
.sv-ach { max-width: 240px; }
.sv-toast__head { font: 500 11px/1.2 var(--font-pixel); color: var(--on-surface-muted); text-transform: uppercase; letter-spacing: 0.04em; }
.sv-toast__title { font: 600 16px/1.2 var(--font-pixel); }
.sv-toast__blurb { font-size: 12px; line-height: 1.3; }
.sv-grow--cheer { position: relative; border-top-width: 5px; border-top-color: var(--accent); animation: sv-toast-bounce 320ms steps(6) both; }
.sv-ach.is-leaving, .sv-grow.is-leaving { opacity: 0; }
@keyframes sv-toast-in { from { opacity: 0; transform: translateY(4px); } to { opacity: 1; transform: none; } }
@keyframes sv-toast-bounce { 0% { opacity: 0; transform: translateY(-6px) scale(0.92); } 60% { opacity: 1; transform: scale(1.04); }
  80% { transform: scale(0.99); } 100% { transform: none; } }
:root.sv-calm .sv-ach, :root.sv-calm .sv-grow { animation: none; transition: none; }
@media (prefers-reduced-motion: reduce) { .sv-ach, .sv-grow { animation: none; transition: none; } }
:root.sv-large-text .sv-toasts { zoom: var(--sv-text-scale, 1); }
`;

/** The host's toast container, made on first use and again if it was removed. */
export function toastStack(host: HTMLElement): HTMLElement {
  const doc = host.ownerDocument;
  ensureStyle(doc, 'sv-toast-style', TOAST_CSS);
  for (const child of Array.from(host.children)) {
    if (child.classList.contains('sv-toasts')) return child as HTMLElement;
  }
  const stack = make(doc, 'div', 'sv-toasts');
  host.appendChild(stack);
  return stack;
}

export function toastElement(doc: Document, className: string, texts: ToastTexts): HTMLElement {
  const el = make(doc, 'div', className);
  el.setAttribute('role', 'status');
  el.setAttribute('data-hit-solid', '');
  el.append(make(doc, 'div', 'sv-toast__head'), make(doc, 'div', 'sv-toast__title'), make(doc, 'div', 'sv-toast__blurb'));
  setToastTexts(el, texts);
  return el;
}

/** Fills a toast's three lines; a line whose text is unchanged is left alone. */
function setToastTexts(el: HTMLElement, texts: ToastTexts): void {
  const [head, title, blurb] = Array.from(el.children) as HTMLElement[];
  if (head) setPixelNumbers(head, texts.head, 1);
  if (title) setPixelNumbers(title, texts.title, 2);
  if (blurb && blurb.textContent !== texts.blurb) blurb.textContent = texts.blurb;
}

export interface Shown {
  el: HTMLElement;
  timers: ReturnType<typeof setTimeout>[];
}

/** Shows a toast for its life, fading out `fadeMs` before the end. */
export function showFor(el: HTMLElement, lifeMs: number, fadeMs: number, done: () => void): Shown {
  const shown: Shown = { el, timers: [] };
  shown.timers.push(setTimeout(() => el.classList.add('is-leaving'), Math.max(0, lifeMs - fadeMs)));
  shown.timers.push(
    setTimeout(() => {
      el.remove();
      done();
    }, lifeMs),
  );
  return shown;
}

export function cancelToast(shown: Shown): void {
  for (const t of shown.timers) clearTimeout(t);
  shown.el.remove();
}

export function createAchievementToasts(o: { host: HTMLElement; durationMs?: number }) {
  const life = o.durationMs ?? 3500;
  const queue: ToastTexts[] = [];
  let current: Shown | null = null;
  const next = (): void => {
    const texts = queue.shift();
    if (!texts) return;
    const el = toastElement(o.host.ownerDocument, 'sv-ach', texts);
    toastStack(o.host).prepend(el);
    current = showFor(el, life, 200, () => {
      current = null;
      next();
    });
  };
  return {
    show(title: string, blurb: string): void {
      queue.push({ head: translate('achievementToast.head'), title, blurb });
      if (!current) next();
    },
    destroy(): void {
      queue.length = 0;
      if (current) cancelToast(current);
      current = null;
    },
  };
}

export function createGrowthToast(o: { host: HTMLElement; durationMs?: number }) {
  const life = o.durationMs ?? 5000;
  let current: Shown | null = null;
  return {
    show(size: number): void {
      if (current) cancelToast(current);
      const el = toastElement(o.host.ownerDocument, 'sv-grow', {
        head: translate('growthToast.head'),
        title: translate('growthToast.title', { size }),
        blurb: translate('growthToast.blurb', { size }),
      });
      toastStack(o.host).appendChild(el);
      const mine: Shown = showFor(el, life, 200, () => {
        if (current === mine) current = null;
      });
      current = mine;
    },
    destroy(): void {
      if (current) cancelToast(current);
      current = null;
    },
  };
}

export function brewToastTexts(hours: number, beans: number): ToastTexts {
  return {
    head: translate('brewToast.head'),
    title: translate('brewToast.title', { beans }),
    blurb: translate('brewToast.blurb', { hours }),
  };
}

function manyToasts(o: { host: HTMLElement; durationMs?: number }, className: string, first: boolean) {
  const life = o.durationMs ?? 6000;
  const shown = new Set<Shown>();
  return {
    open(texts: ToastTexts): HTMLElement {
      const el = toastElement(o.host.ownerDocument, className, texts);
      const stack = toastStack(o.host);
      if (first) stack.prepend(el);
      else stack.appendChild(el);
      const s: Shown = showFor(el, life, 300, () => shown.delete(s));
      shown.add(s);
      return el;
    },
    destroy(): void {
      for (const s of shown) cancelToast(s);
      shown.clear();
    },
  };
}

export function createBrewToasts(o: { host: HTMLElement; durationMs?: number }) {
  const many = manyToasts(o, 'sv-grow', false);
  return {
    show(hours: number, beans: number): void {
      many.open(brewToastTexts(hours, beans));
    },
    destroy: many.destroy,
  };
}

export interface CheerHandle {
  update(texts: ToastTexts): void;
}

export function createCheerToasts(o: { host: HTMLElement; durationMs?: number }) {
  const many = manyToasts(o, 'sv-grow sv-grow--cheer', true);
  return {
    show(texts: ToastTexts): CheerHandle {
      const el = many.open(texts);
      return {
        update(next) {
          if (el.isConnected) setToastTexts(el, next);
        },
      };
    },
    destroy: many.destroy,
  };
}
