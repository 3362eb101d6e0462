// The polite announcer: what screen readers hear of the café, spaced so that
// one moment does not talk over the next.
import { translate } from '../core/i18n';
import { installAccessibilityStyle } from './a11y';
import { make } from './dom';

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
