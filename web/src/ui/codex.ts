// The cats codex: every cat of the catalogue with what the player knows about
// it (silhouettes with hints and lures, bios, friendship, outfits, seasons),
// the player's own cats, the picks that decide who is in the room, and one
// card per season. Cards are rebuilt from the save on every re-render.
import { translate } from '../core/i18n';
import type { CatDef, SeasonCard, SeasonEntry } from '../game/content';
import type { ReadonlySave } from '../game/save';
import { createDoneButton } from './modalStack';
import { lowerIntoCafe } from './cafeDrop';
import { codexFrame, fitScroller, replaceStyle } from './codexFrame';
import { focusQuietly, make, makeButton, scrollToShow } from './dom';
import { setPixelNumbers, setPixelText } from './pixelText';
import { addCard, catCard, ownCard, type CardKit } from './codex/cards';
import { seasonCard } from './codex/seasonCard';
import { shownCats, statusOf, STATUS_ORDER } from './codex/texts';

export type CodexFilter = 'all' | 'resident' | 'seen' | 'unknown' | 'season';

export interface CodexPicks {
  featured: () => readonly string[];
  away: () => readonly string[];
  present: () => readonly string[];
  cap: () => number;
  invite: (catId: string) => void;
  uninvite: (catId: string) => void;
  auto: () => void;
  dressUp?: (catId: string) => void;
  watch?: (onChange: () => void) => () => void;
}

export interface CodexOptions {
  host: HTMLElement;
  save: () => ReadonlySave;
  content: { cats: readonly CatDef[] };
  portrait: (catId: string) => string;
  lureTags?: () => readonly string[];
  errandOf?: (catId: string) => string | null;
  souvenirs?: { count: () => { found: number; total: number }; open: () => void };
  seasons?: { cards: () => SeasonCard[]; icon: (entry: SeasonEntry) => string };
  picks?: CodexPicks;
  regular?: { id: () => string | null; line: (catId: string) => string | null; choose: (catId: string) => void };
  own?: {
    list: () => readonly { id: string; name: string; coat: string }[];
    canAdd: () => boolean;
    add: () => void;
    edit: (catId: string) => void;
  };
  onClose: () => void;
}

const GRID_MAX = 300;
const GRID_FLOOR = 120;

const CODEX_CSS = `
.sv-codex__spots { display: flex; align-items: center; gap: 6px; }
.sv-codex__mode { margin-left: auto; color: var(--on-surface-muted); }
.sv-codex__note { margin: 0; font-size: 11px; color: var(--on-surface-muted); }
.sv-codex__filters { display: flex; gap: 2px; flex-wrap: wrap; }
.sv-codex__filter { height: 22px; padding: 0 6px; border: 2px solid var(--outline); background: var(--surface); color: var(--on-surface); font: 500 12px/1 var(--font-pixel); cursor: pointer; }
.sv-codex__filter[aria-pressed="true"] { background: var(--surface-sunk); box-shadow: inset 0 -2px 0 var(--primary); }
@media (pointer: coarse) { .sv-codex__filter { height: auto; min-height: 44px; } }
.sv-codex__grid { list-style: none; margin: 0; padding: 0; display: grid; grid-template-columns: 1fr 1fr; gap: 4px; overflow-y: auto; max-height: ${GRID_MAX}px;
  overscroll-behavior: contain; scrollbar-width: thin; }
.sv-codex__card { position: relative; display: flex; flex-direction: column; gap: 3px; padding: 4px; border: 2px solid var(--surface-sunk); background: var(--surface-alt); min-width: 0; }
.sv-codex__card:focus-visible { outline: 2px solid var(--focus-ring); }
/* Tinted cards fade from a tint of the scheme's own lightness, so their text keeps its contrast. */
:root { --sv-tint-rare: #fff3d6; --sv-tint-founder: #fde3e6; --sv-tint-own: #ecd9c4; --sv-tint-season: #dcebf8; }
@media (prefers-color-scheme: dark) {
  :root { --sv-tint-rare: #413220; --sv-tint-founder: #45283a; --sv-tint-own: #45332a; --sv-tint-season: #233447; }
}
.sv-codex__card.is-rare { background: linear-gradient(160deg, var(--sv-tint-rare), var(--surface-alt) 60%); }
.sv-codex__card.is-founder { background: linear-gradient(160deg, var(--sv-tint-founder), var(--surface-alt) 60%); box-shadow: inset 0 0 0 2px #d98c9a; }
.sv-codex__card.is-own { background: linear-gradient(160deg, var(--sv-tint-own), var(--surface-alt) 70%); box-shadow: inset 0 0 0 2px var(--outline); }
.sv-codex__card--wide { grid-column: 1 / -1; }
.sv-codex__top { display: flex; gap: 4px; align-items: flex-start; }
.sv-codex__portrait { flex: none; width: 48px; height: 48px; image-rendering: pixelated; background: var(--surface-sunk); }
.sv-codex__card.is-locked .sv-codex__portrait { background: var(--outline); opacity: 0.55; -webkit-mask-size: 48px 48px; mask-size: 48px 48px; }
.sv-codex__name { margin: 0; font: 600 14px/1.1 var(--font-pixel); overflow-wrap: anywhere; }
.sv-codex__badge { font: 500 10px/1 var(--font-pixel); text-transform: uppercase; color: var(--on-surface-muted); }
.sv-codex__card.is-rare:not(.is-locked) .sv-codex__badge { animation: sv-codex-glow 2.4s steps(6) infinite; }
@keyframes sv-codex-glow { 0%, 100% { color: var(--on-surface-muted); } 50% { color: var(--accent); } }
@media (prefers-reduced-motion: reduce) { .sv-codex__badge { animation: none !important; } }
:root.sv-calm .sv-codex__badge { animation: none !important; }
.sv-codex__ribbon { align-self: flex-start; padding: 0 4px; font: 500 10px/1.4 var(--font-pixel); background: #d98c9a; color: #fff; }
.sv-codex__ribbon--own { background: #8a5a3b; }
.sv-codex__text { margin: 0; font-size: 11px; }
.sv-codex__line { font-size: 11px; color: var(--on-surface-muted); }
.sv-codex__line.is-regular { color: var(--on-surface); font-weight: 700; }
.sv-codex__errand { font-size: 11px; border: 2px dashed var(--outline); padding: 1px 4px; }
.sv-codex__chips { display: flex; flex-wrap: wrap; gap: 2px; }
.sv-codex__chip { padding: 0 4px; font-size: 10px; border: 1px dashed var(--outline); }
.sv-codex__chip.is-have { border-style: solid; background: var(--surface-sunk); }
.sv-codex__actions { display: flex; flex-direction: column; gap: 2px; margin-top: auto; }
.sv-codex__actions .sv-codex__btn { width: 100%; min-height: 44px; }
.sv-codex__btn[aria-pressed="true"] { background: var(--surface-sunk); }
.sv-codex__add { display: grid; grid-template-columns: 36px 1fr; gap: 2px 6px; align-items: center; border-style: dashed; }
.sv-codex__add .sv-codex__plus { grid-row: span 2; }
.sv-codex__add .sv-codex__btn { grid-column: 1 / -1; }
.sv-codex__plus { width: 32px; height: 32px; border: 2px dashed var(--outline); display: grid; place-items: center; font: 600 20px/1 var(--font-pixel); }
.sv-codex__season.is-on { box-shadow: inset 0 0 0 2px #6a9fd4; background: linear-gradient(160deg, var(--sv-tint-season), var(--surface-alt) 70%); }
.sv-codex__entries { list-style: none; margin: 0; padding: 0; display: grid; grid-template-columns: 1fr 1fr; gap: 2px 6px; }
@media (max-width: 380px) { .sv-codex__entries { grid-template-columns: 1fr; } }
.sv-codex__entry { display: flex; gap: 4px; align-items: center; font-size: 11px; }
.sv-codex__entryIcon { flex: none; width: 24px; height: 24px; image-rendering: pixelated; }
.sv-codex__entryIcon.is-blank { box-sizing: border-box; border: 1px dashed var(--outline); }
.sv-codex__empty { grid-column: 1 / -1; color: var(--on-surface-muted); padding: 6px 0; }
`;

const FILTERS: readonly CodexFilter[] = ['all', 'resident', 'seen', 'unknown', 'season'];

function buildHead(doc: Document, o: CodexOptions, head: HTMLElement): { count: HTMLElement; done: HTMLButtonElement } {
  const count = make(doc, 'span', 'sv-codex__count');
  head.appendChild(count);
  if (o.souvenirs) {
    const { found, total } = o.souvenirs.count();
    const b = makeButton(doc, 'sv-codex__btn sv-codex__souvenirs');
    setPixelNumbers(b, translate('codex.souvenirs', { found, total }), 1);
    b.setAttribute('aria-label', translate('codex.souvenirsAria', { found, total }));
    b.addEventListener('click', () => o.souvenirs?.open());
    head.appendChild(b);
  }
  const done = createDoneButton(translate('common.done'), translate('codex.closeAria'));
  head.appendChild(done);
  return { count, done };
}

/** The room's spots: how many are taken, whether picks or chance decide, and the way back to chance. */
interface Spots {
  row: HTMLElement;
  count: HTMLElement;
  mode: HTMLElement;
  auto: HTMLButtonElement;
  note: HTMLElement;
}

function buildSpots(doc: Document, onAuto: () => void): Spots {
  const row = make(doc, 'div', 'sv-codex__spots');
  const count = make(doc, 'span', 'sv-codex__spotsCount');
  count.setAttribute('aria-live', 'polite');
  const mode = make(doc, 'span', 'sv-codex__mode');
  const auto = makeButton(doc, 'sv-codex__btn sv-codex__auto', translate('codex.auto'));
  auto.title = translate('codex.autoTitle');
  auto.setAttribute('aria-label', translate('codex.autoAria'));
  auto.addEventListener('click', onAuto);
  row.append(count, mode, auto);
  const note = make(doc, 'p', 'sv-codex__note');
  note.setAttribute('role', 'status');
  return { row, count, mode, auto, note };
}

function renderSpots(spots: Spots, picks: CodexPicks, save: ReadonlySave): void {
  const cap = picks.cap();
  const present = picks.present();
  const knownFeatured = picks.featured().filter((id) => statusOf(save, id) !== 'unknown');
  const away = picks.away();
  spots.count.textContent = translate('codex.spots', { n: Math.min(present.length, cap), cap });
  const picked = knownFeatured.length > 0 || away.length > 0;
  spots.mode.textContent = translate(picked ? 'codex.mode.picks' : 'codex.mode.auto');
  spots.auto.disabled = !picked;
  spots.auto.setAttribute('aria-pressed', String(!picked));
  const waiting = knownFeatured.some((id) => !present.includes(id));
  spots.note.hidden = !waiting;
  spots.note.textContent = waiting ? translate('codex.picksNote', { cap }) : '';
}

function buildFilters(doc: Document, o: CodexOptions, choose: (f: CodexFilter) => void): HTMLElement {
  const filters = make(doc, 'div', 'sv-codex__filters');
  filters.setAttribute('role', 'group');
  filters.setAttribute('aria-label', translate('codex.filterAria'));
  const seasonsOn = o.seasons !== undefined && o.seasons.cards().length > 0;
  for (const f of FILTERS) {
    if (f === 'season' && !seasonsOn) continue;
    const b = makeButton(doc, 'sv-codex__filter', translate(`codex.filter.${f}`));
    b.dataset.filter = f;
    b.addEventListener('click', () => choose(f));
    filters.appendChild(b);
  }
  return filters;
}

/** The grid's cards under one filter: own cats and the add card first, then the catalogue. */
function cardsFor(k: CardKit, filter: CodexFilter, save: ReadonlySave): HTMLElement[] {
  const { doc, o } = k;
  if (filter === 'season') {
    const list = o.seasons?.cards() ?? [];
    return list.length > 0
      ? list.map((card) => seasonCard(doc, o, card))
      : [make(doc, 'li', 'sv-codex__empty', translate('codex.empty.season'))];
  }
  const out: HTMLElement[] = [];
  if (o.own && (filter === 'all' || filter === 'resident')) for (const cat of o.own.list()) out.push(ownCard(k, cat, save));
  if (o.own && filter === 'all' && o.own.canAdd()) out.push(addCard(k));
  let cats = shownCats(save, o.content.cats);
  if (filter === 'all') cats = [...cats].sort((a, b) => STATUS_ORDER[statusOf(save, a.id)] - STATUS_ORDER[statusOf(save, b.id)]);
  else cats = cats.filter((c) => statusOf(save, c.id) === filter);
  for (const def of cats) out.push(catCard(k, def, save));
  if (out.length === 0) out.push(make(doc, 'li', 'sv-codex__empty', translate(`codex.empty.${filter}`)));
  return out;
}

// The button that had focus (or was just pressed) keeps it across a re-render.
function focusedSelector(doc: Document, grid: HTMLElement): string | null {
  const active = doc.activeElement as HTMLElement | null;
  return active?.dataset?.action && grid.contains(active)
    ? `[data-action="${active.dataset.action}"][data-cat="${active.dataset.cat}"]`
    : null;
}

export function createCodex(o: CodexOptions): () => void {
  const doc = o.host.ownerDocument;
  replaceStyle(doc, 'sv-codex-style', CODEX_CSS);
  const { wrap, panel, head } = codexFrame(doc, {
    kind: 'codex',
    title: translate('codex.title'),
    aria: translate('codex.aria'),
  });
  const { count, done } = buildHead(doc, o, head);
  const spots = buildSpots(doc, () => {
    o.picks?.auto();
    render();
  });
  if (o.picks) panel.append(spots.row, spots.note);

  let filter: CodexFilter = 'all';
  const filters = buildFilters(doc, o, (f) => {
    filter = f;
    render();
  });
  panel.appendChild(filters);
  const grid = make(doc, 'ul', 'sv-codex__grid');
  grid.addEventListener('click', (e) => revealActions(grid, e.target));
  panel.appendChild(grid);

  let pressedSelector: string | null = null;
  const kit: CardKit = {
    doc,
    o,
    lures: new Set(o.lureTags?.() ?? []),
    press(b, act) {
      pressedSelector = `[data-action="${b.dataset.action}"][data-cat="${b.dataset.cat}"]`;
      act();
      render();
    },
  };

  function render(): void {
    const save = o.save();
    const shown = shownCats(save, o.content.cats);
    const found = shown.filter((c) => statusOf(save, c.id) !== 'unknown').length;
    // The pixel face's 5 is its S: the count is in the app's own pixel digits.
    setPixelText(count, `${found}/${shown.length}`, 2);
    count.setAttribute('aria-label', translate('codex.countAria', { found, total: shown.length }));
    for (const b of Array.from(filters.children) as HTMLElement[])
      b.setAttribute('aria-pressed', String(b.dataset.filter === filter));
    const focusSel = pressedSelector ?? focusedSelector(doc, grid);
    pressedSelector = null;
    const scroll = grid.scrollTop;
    if (o.picks) renderSpots(spots, o.picks, save);
    grid.replaceChildren(...cardsFor(kit, filter, save));
    grid.scrollTop = scroll;
    refit();
    if (focusSel) focusQuietly(grid.querySelector<HTMLElement>(focusSel));
  }

  o.host.appendChild(wrap);
  // However short the room, the grid holds a card's stack of actions whole: the frame scrolls for the rest.
  const gridFloor = (): number => Math.max(GRID_FLOOR, tallestActions(grid));
  const fit = fitScroller(panel, grid, GRID_MAX, gridFloor);
  // Above a grown café the room over the navigation may not hold the head
  // and that floor: the panel comes down over the café to show them.
  const refit = (): void => {
    lowerIntoCafe(wrap, o.host, panel.offsetHeight - grid.offsetHeight + gridFloor());
    fit.refit();
  };
  const win = doc.defaultView;
  win?.addEventListener('resize', refit);
  const unwatch = o.picks?.watch?.(() => render()) ?? (() => {});
  render();
  focusQuietly(done);

  let closed = false;
  const close = (): void => {
    if (closed) return;
    closed = true;
    unwatch();
    fit.stop();
    win?.removeEventListener('resize', refit);
    wrap.remove();
  };
  done.addEventListener('click', () => {
    close();
    o.onClose();
  });
  return close;
}

/** The height of the tallest stack of card actions, with a little room below it. */
function tallestActions(grid: HTMLElement): number {
  let most = 0;
  for (const a of grid.querySelectorAll<HTMLElement>('.sv-codex__actions')) most = Math.max(most, a.offsetHeight);
  return most > 0 ? most + 4 : 0;
}

/**
 * A click on a cat's card (not on one of its buttons) scrolls the grid, and
 * then the panel's frame where that scrolls too (the strip's short
 * headroom), until the card's actions show whole, or from their top when the
 * box is shorter than they are: in a short panel they lie below the fold, and
 * the click would seem to do nothing.
 */
function revealActions(grid: HTMLElement, target: EventTarget | null): void {
  if (!(target instanceof Element) || target.closest('button, a, input, select')) return;
  const card = target.closest<HTMLElement>('.sv-codex__card');
  const actions = card?.querySelector<HTMLElement>('.sv-codex__actions');
  if (!card || !actions) return;
  scrollToShow(grid, actions);
  const frame = grid.closest<HTMLElement>('.sv-codex-wrap');
  if (frame && frame.scrollHeight > frame.clientHeight) scrollToShow(frame, actions);
}
