// The souvenir shelf dialog (all souvenirs of the catalogue, found ones with
// their icon and story, missing ones as silhouettes with a hint) and the
// souvenir toast a cat's return shows.
import { formatDate, translate } from '../core/i18n';
import { contentText } from '../core/i18n/port';
import { seasonById, souvenirLine, type SouvenirDef } from '../game/content';
import type { FoundSouvenir } from '../game/save';
import { createDoneButton } from './modalStack';
import { lowerIntoCafe } from './cafeDrop';
import { codexFrame, fitScroller, replaceStyle } from './codexFrame';
import { ensureStyle, focusQuietly, make, makeButton, setText } from './dom';
import { keepInViewport } from './firstRun';
import { cancelToast, showFor, toastElement, toastStack, type Shown, type ToastTexts } from './toasts';
import { setPixelText } from './pixelText';

export interface ShelfEntry {
  def: SouvenirDef;
  placeName: string;
  found: FoundSouvenir | null;
}

export interface SouvenirShelfOptions {
  host: HTMLElement;
  entries: () => readonly ShelfEntry[];
  nameOf: (catId: string) => string;
  status: () => string | null;
  intro: () => string;
  /** A souvenir's icon as an image address at scale 1 or 2 (empty when it cannot be drawn). */
  icon: (souvenirId: string, scale: 1 | 2) => string;
  onClose: () => void;
}

/** The least height of the souvenir grid: a row of souvenirs whole. */
const GRID_FLOOR = 120;

const SHELF_CSS = `
.sv-souv__intro { margin: 0; }
.sv-souv__status { margin: 0; color: var(--on-surface-muted); }
.sv-souv__grid { display: grid; grid-template-columns: repeat(4, 1fr); gap: 4px; max-height: 260px; overflow-y: auto; overscroll-behavior: contain;
  scrollbar-width: thin; }
.sv-souv__card { display: flex; flex-direction: column; align-items: center; gap: 2px; padding: 4px 2px; border: 2px solid var(--surface-sunk);
  background: var(--surface-alt); color: var(--on-surface); cursor: pointer; font: 500 11px/1.1 var(--font-pixel); min-height: 60px; }
.sv-souv__card[aria-pressed="true"] { border-color: var(--outline); background: var(--surface-sunk); }
.sv-souv__icon { width: 32px; height: 32px; image-rendering: pixelated; }
.sv-souv__shadow { width: 32px; height: 32px; background: var(--on-surface-muted); opacity: 0.5;
  -webkit-mask-size: 32px 32px; mask-size: 32px 32px; -webkit-mask-repeat: no-repeat; mask-repeat: no-repeat; }
.sv-souv__name { text-align: center; }
.sv-souv__detail { min-height: 52px; display: flex; gap: 6px; align-items: flex-start; padding: 4px; border-top: 2px solid var(--surface-sunk); }
.sv-souv__detailText { display: flex; flex-direction: column; gap: 2px; }
.sv-souv__meta { color: var(--on-surface-muted); font-size: 11px; }
`;

export function createSouvenirShelf(o: SouvenirShelfOptions): { close(): void; refresh(): void } {
  const doc = o.host.ownerDocument;
  replaceStyle(doc, 'sv-souv-style', SHELF_CSS);
  const { wrap, panel, head } = codexFrame(doc, {
    kind: 'souv',
    title: translate('souvenirShelf.title'),
    aria: translate('souvenirShelf.aria'),
  });
  const count = make(doc, 'span', 'sv-codex__count');
  head.appendChild(count);
  const done = createDoneButton(translate('common.done'), translate('souvenirShelf.closeAria'));
  done.addEventListener('click', () => o.onClose());
  head.appendChild(done);
  const intro = make(doc, 'p', 'sv-souv__intro');
  const status = make(doc, 'p', 'sv-souv__status');
  status.setAttribute('role', 'status');
  const grid = make(doc, 'div', 'sv-souv__grid');
  grid.setAttribute('role', 'group');
  grid.setAttribute('aria-label', translate('souvenirShelf.title'));
  const detail = make(doc, 'div', 'sv-souv__detail');
  detail.setAttribute('aria-live', 'polite');
  panel.append(intro, status, grid, detail);

  let selected: string | null = null;

  const hintOf = (e: ShelfEntry): string => {
    const season = e.def.season ? seasonById(e.def.season) : undefined;
    if (!season) return translate('souvenirShelf.hint', { place: e.placeName });
    const adjective = contentText(`season.${season.id}.adjective`, season.adjective);
    return translate('souvenirShelf.hintSeason', { place: e.placeName, season: adjective });
  };
  const nameOf = (def: SouvenirDef): string => contentText(`souvenir.${def.id}.name`, def.name);

  function card(e: ShelfEntry): HTMLButtonElement {
    const b = makeButton(doc, 'sv-souv__card');
    b.dataset.souvenir = e.def.id;
    b.setAttribute('aria-pressed', String(selected === e.def.id));
    if (e.found) {
      const img = make(doc, 'img', 'sv-souv__icon');
      img.alt = '';
      img.src = o.icon(e.def.id, 2);
      b.append(img, make(doc, 'span', 'sv-souv__name', nameOf(e.def)));
      b.setAttribute('aria-label', translate('souvenirShelf.foundAria', { name: nameOf(e.def) }));
    } else {
      b.classList.add('is-locked');
      const shadow = make(doc, 'span', 'sv-souv__shadow');
      const url = o.icon(e.def.id, 1);
      if (url) {
        shadow.style.setProperty('mask-image', `url("${url}")`);
        shadow.style.setProperty('-webkit-mask-image', `url("${url}")`);
      }
      b.append(shadow, make(doc, 'span', 'sv-souv__name', '???'));
      b.setAttribute('aria-label', translate('souvenirShelf.lockedAria', { hint: hintOf(e) }));
    }
    b.addEventListener('click', () => {
      selected = selected === e.def.id ? null : e.def.id;
      renderGrid();
      focusQuietly(grid.querySelector<HTMLElement>(`[data-souvenir="${e.def.id}"]`));
    });
    return b;
  }

  function renderDetail(entries: readonly ShelfEntry[]): void {
    const e = entries.find((x) => x.def.id === selected);
    if (!e) {
      detail.replaceChildren(doc.createTextNode(translate('souvenirShelf.tapHint')));
      return;
    }
    const text = make(doc, 'div', 'sv-souv__detailText');
    if (e.found) {
      const img = make(doc, 'img', 'sv-souv__icon');
      img.alt = '';
      img.src = o.icon(e.def.id, 2);
      const when = formatDate(Date.parse(e.found.at), { day: 'numeric', month: 'short' });
      const line = souvenirLine(contentText(`souvenir.${e.def.id}.line`, e.def.line), o.nameOf(e.found.by));
      const meta =
        e.found.n > 1
          ? translate('souvenirShelf.foundTimes', { when, n: e.found.n })
          : translate('souvenirShelf.found', { when });
      text.append(
        make(doc, 'strong', undefined, nameOf(e.def)),
        make(doc, 'span', undefined, line),
        make(doc, 'span', 'sv-souv__meta', meta),
      );
      detail.replaceChildren(img, text);
    } else {
      text.append(make(doc, 'strong', undefined, translate('souvenirShelf.notFound')), make(doc, 'span', undefined, hintOf(e)));
      detail.replaceChildren(text);
    }
  }

  function renderGrid(): void {
    const entries = o.entries();
    const found = entries.filter((e) => e.found).length;
    setPixelText(count, `${found}/${entries.length}`, 2);
    count.setAttribute('aria-label', translate('souvenirShelf.countAria', { found, total: entries.length }));
    setText(intro, o.intro());
    const s = o.status();
    status.hidden = !s;
    setText(status, s ?? '');
    const scroll = grid.scrollTop;
    grid.replaceChildren(...entries.map(card));
    grid.scrollTop = scroll;
    renderDetail(entries);
  }

  renderGrid();
  o.host.appendChild(wrap);
  const inner = fitScroller(panel, grid, 260, GRID_FLOOR);
  // Above a grown café the room over the navigation may not hold the head and a row of souvenirs.
  const fit = {
    refit(): void {
      lowerIntoCafe(wrap, o.host, panel.offsetHeight - grid.offsetHeight + GRID_FLOOR);
      inner.refit();
    },
  };
  fit.refit();
  const win = doc.defaultView;
  win?.addEventListener('resize', fit.refit);
  const stopKeeper = keepInViewport(wrap);
  focusQuietly(done);

  let closed = false;
  return {
    close() {
      if (closed) return;
      closed = true;
      inner.stop();
      win?.removeEventListener('resize', fit.refit);
      stopKeeper();
      wrap.remove();
    },
    refresh() {
      if (closed) return;
      const focused = (doc.activeElement as HTMLElement | null)?.dataset?.souvenir;
      renderGrid();
      if (focused) focusQuietly(grid.querySelector<HTMLElement>(`[data-souvenir="${focused}"]`));
      fit.refit();
    },
  };
}

const SOUV_TOAST_CSS = `
.sv-grow--souv { display: flex; flex-direction: row; align-items: center; gap: 8px; text-align: left; }
.sv-grow--souv .sv-souv-toast__icon { width: 32px; height: 32px; flex: none; image-rendering: pixelated; }
.sv-grow--souv .sv-souv-toast__text { display: flex; flex-direction: column; }
`;

/** Souvenir toasts: an icon beside the three lines, newest on top of the stack. */
export function createSouvenirToasts(o: { host: HTMLElement; durationMs?: number }) {
  const life = o.durationMs ?? 7000;
  const shown = new Set<Shown>();
  return {
    show(texts: ToastTexts, iconUrl?: string): HTMLElement {
      const doc = o.host.ownerDocument;
      ensureStyle(doc, 'sv-souv-toast-style', SOUV_TOAST_CSS);
      const el = toastElement(doc, 'sv-grow sv-grow--cheer sv-grow--souv', texts);
      const icon = make(doc, 'img', 'sv-souv-toast__icon');
      icon.alt = '';
      if (iconUrl) icon.src = iconUrl;
      const text = make(doc, 'div', 'sv-souv-toast__text');
      text.append(...Array.from(el.children));
      el.append(icon, text);
      toastStack(o.host).prepend(el);
      const item: Shown = showFor(el, life, 300, () => shown.delete(item));
      shown.add(item);
      return el;
    },
    destroy(): void {
      for (const item of shown) cancelToast(item);
      shown.clear();
    },
  };
}
