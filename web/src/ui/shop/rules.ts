// The build menu's rules, free of the page: stored preferences, which tab a
// request lands on, filtering and sorting, a card's state, hint and reject
// texts, the growth line, keyboard moves in the grid, and what Escape does.
import { formatDuration, translate } from '../../core/i18n';
import { currentLocale } from '../../core/i18n/locale';
import { localizeContent } from '../../core/i18n/messages';
import type { CatDef, FurnitureDef } from '../../game/content/catalog';
import { PAGE_KEYS, readPageText, writePageText, type TextStorage } from '../../core/pageStorage';

// ---- shelves and tabs ----

export const SHELVES = [
  ['forcats', ['beds', 'toys', 'climb']],
  ['furniture', ['seating', 'tables', 'counter']],
  ['decorations', ['wall', 'decor', 'plants']],
  ['other', ['other']],
] as const;

export type ShelfTab = (typeof SHELVES)[number][0];
export type CardTab = 'all' | 'stored' | ShelfTab;
export type UtilityTab = 'wardrobe' | 'more';
export type BuildTab = CardTab | UtilityTab;

const SHELF_IDS: readonly string[] = SHELVES.map(([id]) => id);
const CATEGORY_IDS: readonly string[] = SHELVES.flatMap(([, cats]) => cats);

/** The shelf a category sits on; an unknown or missing category counts as "other". */
export function shelfOf(category: string | undefined): ShelfTab {
  for (const [shelf, cats] of SHELVES) if ((cats as readonly string[]).includes(category ?? '')) return shelf;
  return 'other';
}

export const isCardTab = (tab: string): tab is CardTab => tab === 'all' || tab === 'stored' || SHELF_IDS.includes(tab);
export const isUtilityTab = (tab: string): tab is UtilityTab => tab === 'wardrobe' || tab === 'more';

/** Where any requested tab lands: utility names, card tabs, categories (their shelf), else "all". */
export function mapBuildTab(requested: string | null | undefined): BuildTab {
  const t = requested ?? '';
  if (t === 'settings' || t === 'size' || t === 'more') return 'more';
  if (t === 'wardrobe') return 'wardrobe';
  if (isCardTab(t)) return t;
  if (CATEGORY_IDS.includes(t)) return shelfOf(t);
  return 'all';
}

/** A stored tab never reopens the build menu on a utility tab. */
export function normalizeBuildTab(tab: string | null | undefined): string {
  if (!tab) return 'all';
  return isUtilityTab(mapBuildTab(tab)) ? 'all' : tab;
}

/** The tab row: all, stored, each shelf with a piece on offer, wardrobe when given, more. */
export function tabRow(furniture: readonly Pick<FurnitureDef, 'category'>[], wardrobe: boolean): BuildTab[] {
  const shelves = SHELF_IDS.filter((s) => furniture.some((f) => shelfOf(f.category) === s)) as ShelfTab[];
  return ['all', 'stored', ...shelves, ...(wardrobe ? (['wardrobe'] as const) : []), 'more'];
}

// ---- stored preferences ----

export const SORTS = ['price-asc', 'price-desc', 'name'] as const;
export type ShopSort = (typeof SORTS)[number];

export interface ShopPrefs {
  tab: string;
  sort: ShopSort;
  affordableOnly: boolean;
}

export const DEFAULT_SHOP_PREFS: Readonly<ShopPrefs> = Object.freeze({ tab: 'all', sort: 'price-asc', affordableOnly: false });

const STORED_TABS = ['all', 'stored', ...SHELF_IDS, 'wardrobe', 'more', 'size', 'settings', ...CATEGORY_IDS];

export function parseShopPrefs(text: string | null | undefined): ShopPrefs {
  const prefs: ShopPrefs = { ...DEFAULT_SHOP_PREFS };
  let raw: unknown;
  try {
    raw = text ? JSON.parse(text) : null;
  } catch {
    return prefs;
  }
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return prefs;
  const r = raw as Record<string, unknown>;
  if (typeof r.tab === 'string' && STORED_TABS.includes(r.tab)) prefs.tab = r.tab;
  if (typeof r.sort === 'string' && (SORTS as readonly string[]).includes(r.sort)) prefs.sort = r.sort as ShopSort;
  if (typeof r.affordableOnly === 'boolean') prefs.affordableOnly = r.affordableOnly;
  return prefs;
}

export function loadShopPrefs(storage?: TextStorage | null): ShopPrefs {
  return parseShopPrefs(readPageText(PAGE_KEYS.shopPrefs, storage));
}

/** A full or missing storage only costs the remembered tab. */
export function saveShopPrefs(prefs: ShopPrefs, storage?: TextStorage | null): void {
  writePageText(PAGE_KEYS.shopPrefs, JSON.stringify(prefs), storage);
}

// ---- filtering, sorting, cards ----

/** What the grid needs of the engine for one piece. */
export interface PieceCounts {
  stored: number;
  placed: number;
  sellable: number;
  affordable: boolean;
}

export const furnitureName = (f: Pick<FurnitureDef, 'id' | 'name'>): string => localizeContent(`furniture.${f.id}.name`, f.name);

/** Canonical decomposition, accents dropped, lower case, trimmed: "Café " finds "cafe". */
export function normalizeSearch(text: string): string {
  return text
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .trim();
}

export interface ShopFilter {
  tab: CardTab;
  search: string;
  sort: ShopSort;
  affordableOnly: boolean;
}

function passes(f: FurnitureDef, c: PieceCounts, tab: CardTab, needle: string, affordableOnly: boolean): boolean {
  if (affordableOnly && !(c.stored > 0 || c.affordable)) return false;
  if (tab === 'stored' && c.stored <= 0) return false;
  if (tab !== 'all' && tab !== 'stored' && shelfOf(f.category) !== tab) return false;
  if (!needle) return true;
  const words = [furnitureName(f), f.name, ...f.lureTags].map(normalizeSearch);
  return words.some((w) => w.includes(needle));
}

let collator: { locale: string; compare: Intl.Collator['compare'] } | null = null;
/** One collator per locale: building one costs more than sorting the whole shop. */
function nameCollator(): Intl.Collator['compare'] {
  const locale = currentLocale();
  if (collator?.locale !== locale) collator = { locale, compare: new Intl.Collator(locale).compare };
  return collator!.compare;
}

export function filterPieces(
  furniture: readonly FurnitureDef[],
  counts: (id: string) => PieceCounts,
  filter: ShopFilter,
): FurnitureDef[] {
  const needle = normalizeSearch(filter.search);
  const compare = nameCollator();
  const byName = (a: FurnitureDef, b: FurnitureDef) => compare(furnitureName(a), furnitureName(b));
  const list = furniture.filter((f) => passes(f, counts(f.id), filter.tab, needle, filter.affordableOnly));
  const order: Record<ShopSort, (a: FurnitureDef, b: FurnitureDef) => number> = {
    'price-asc': (a, b) => a.price - b.price || byName(a, b),
    'price-desc': (a, b) => b.price - a.price || byName(a, b),
    name: byName,
  };
  return list.sort(order[filter.sort]);
}

export type CardState = 'place' | 'buy' | 'short';

export function cardState(stored: number, affordable: boolean): CardState {
  if (stored > 0) return 'place';
  return affordable ? 'buy' : 'short';
}

export const shortfall = (price: number, beans: number): number => Math.max(0, Math.ceil(price - beans));

/** A card carries Sell only in the place state, with a price and a bought piece in storage. */
export const canSell = (state: CardState, price: number, sellable: number): boolean =>
  state === 'place' && price > 0 && sellable > 0;

/** What clicking a card (or taking another after a placement) should do, decided from the counts of that moment. */
export function shopCardAction(o: {
  another?: boolean;
  stored: number;
  canAfford: boolean;
}): 'stop' | 'storage' | 'buy' | 'short' {
  if (o.another === false) return 'stop';
  if (o.stored > 0) return 'storage';
  return o.canAfford ? 'buy' : 'short';
}

/** Escape's step, by precedence: cancel a placement, close the filter, clear the selection, else nothing. */
export function escapeAction(o: {
  placing: boolean;
  filterOpen: boolean;
  selected: boolean;
}): 'cancel' | 'filter' | 'deselect' | null {
  if (o.placing) return 'cancel';
  if (o.filterOpen) return 'filter';
  if (o.selected) return 'deselect';
  return null;
}

/** The rebuild key of the card grid: only a change here redraws the cards. */
export function gridSignature(
  filter: ShopFilter,
  beans: number,
  pieces: readonly FurnitureDef[],
  counts: (id: string) => PieceCounts,
): string {
  const rows = pieces.map((f) => {
    const c = counts(f.id);
    return `${f.id}:${c.stored}:${c.placed}:${c.sellable}`;
  });
  return [filter.tab, filter.search, filter.sort, filter.affordableOnly ? 1 : 0, beans, rows.join(',')].join('|');
}

// ---- lure titles ----

interface SavedCat {
  status?: string;
  name?: string;
}

/** A lure tag as the player reads it on the card's chip ("cozy" is "cosy"; in German "hide" is "Verstecken"). */
export const lureName = (tag: string): string => translate('codex.tag', { tag });

/** "Lure: yarn. Draws Mochi and 2 cats you haven’t met." */
export function lureTitle(
  tag: string,
  cats: readonly Pick<CatDef, 'id' | 'name' | 'lures'>[],
  saved: Readonly<Record<string, SavedCat | undefined>>,
): string {
  const names: string[] = [];
  let unknown = 0;
  for (const c of cats) {
    if (!c.lures.includes(tag)) continue;
    const s = saved[c.id];
    if (s && s.status !== 'unknown') names.push(s.name || c.name);
    else unknown += 1;
  }
  if (unknown > 0) names.push(translate('buildMenu.lure.unmet', { n: unknown }));
  if (names.length === 0) return translate('buildMenu.lure.title', { tag: lureName(tag) });
  const last = names.pop()!;
  const list = names.length
    ? translate('buildMenu.lure.listAnd', { list: names.join(translate('buildMenu.lure.listSep')), last })
    : last;
  return translate('buildMenu.lure.titleDraws', { tag: lureName(tag), list });
}

// ---- hints ----

export type Placement = 'floor' | 'wall' | 'surface';
export type Tap = 'touch' | 'mouse';

/** The persistent hint while a piece is being placed. */
export function placingHint(o: {
  name: string;
  placement: Placement | null | undefined;
  bought: boolean;
  tap: Tap;
  sheet: boolean;
}): string {
  const key = o.placement === 'surface' ? 'surface' : o.placement === 'wall' ? 'wall' : 'floor';
  const name = currentLocale() === 'en' ? o.name.toLowerCase() : o.name;
  const parts = [
    translate(`buildMenu.placing.${key}`, { name, bought: o.bought ? 'yes' : 'no', tap: o.tap, key: o.sheet ? 'sheet' : 'esc' }),
  ];
  if (key === 'wall') parts.push(translate('buildMenu.placing.wallHeight'));
  parts.push(translate(o.tap === 'touch' ? 'buildMenu.placing.touchTip' : 'buildMenu.placing.shiftTip'));
  return parts.join(' ');
}

/** The message key for a refused placement or turn, by reason and the piece's placement. */
export function rejectKey(reason: string, placement: Placement | null | undefined): string {
  const wall = placement === 'wall';
  const surface = placement === 'surface';
  if (reason === 'turn-same') return wall ? 'turnSameWall' : 'turnSame';
  if (reason === 'flip-outside') return surface ? 'turnSurface' : 'turnOutside';
  if (reason.startsWith('flip-')) return surface ? 'turnSurface' : 'turnRoom';
  if (reason === 'no-host') return 'noHost';
  if (reason === 'overlap') return wall ? 'wallTaken' : 'overlap';
  if (reason === 'outside' || reason === 'no-wall') return wall ? 'nearWall' : 'inside';
  return 'other';
}

export const rejectText = (reason: string, placement: Placement | null | undefined, tap: Tap): string =>
  translate(`buildMenu.rejected.${rejectKey(reason, placement)}`, { tap });

/**
 * How a turned piece stands, in words. The labels name the usual art, whose
 * front looks down to the left at facing 0; a piece drawn looking down to the
 * right shows each label's mirror image.
 */
export function facingText(facing: number, placement: Placement | null | undefined, front: 'left' | 'right' = 'left'): string {
  if (placement === 'wall') return translate(facing & 1 ? 'buildMenu.facing.wallMirrored' : 'buildMenu.facing.wallUsual');
  const shown = ((facing % 4) + 4) % 4;
  return translate(`buildMenu.facing.${front === 'right' ? shown ^ 1 : shown}`);
}

// ---- growth ----

export interface GrowthInfo {
  size: number;
  focusSecondsNeeded: number;
  progress: number;
}

/** The growth line: undefined = unknown, null = fully grown. */
export function growthLine(size: number, next: GrowthInfo | null | undefined): string {
  if (next === undefined) return translate('buildMenu.growth.unknown', { size });
  if (next === null) return translate('buildMenu.growth.full', { size });
  const minutes = Math.max(1, Math.ceil(Math.max(0, next.focusSecondsNeeded) / 60));
  return translate('buildMenu.growth.next', { size, next: next.size, time: formatDuration(minutes * 60, true) });
}

export const growthPercent = (next: GrowthInfo | null): number =>
  next === null ? 100 : Math.round(Math.max(0, Math.min(1, Number.isFinite(next.progress) ? next.progress : 0)) * 100);

/** Ladder steps, ascending, with the current size added when missing. */
export function growthLadder(
  sizes: readonly number[],
  current: number,
): Array<{ size: number; done: boolean; current: boolean }> {
  const all = [...new Set([...sizes, current])].sort((a, b) => a - b);
  return all.map((size) => ({ size, done: size <= current, current: size === current }));
}

// ---- keyboard ----

/** The card index after an arrow, Home or End key; rows: the sheet's sideways layout turns the arrows. */
export function gridKeyTarget(key: string, i: number, n: number, cols: number, rows = false): number | null {
  if (n <= 0) return null;
  const turned: Record<string, string> = {
    ArrowRight: 'ArrowDown',
    ArrowLeft: 'ArrowUp',
    ArrowDown: 'ArrowRight',
    ArrowUp: 'ArrowLeft',
  };
  const k = rows ? (turned[key] ?? key) : key;
  const c = Math.max(1, cols);
  let to: number;
  switch (k) {
    case 'ArrowRight':
      to = i + 1;
      break;
    case 'ArrowLeft':
      to = i - 1;
      break;
    case 'ArrowDown':
      to = i + c;
      if (to > n - 1) to = Math.floor(i / c) < Math.floor((n - 1) / c) ? n - 1 : i;
      break;
    case 'ArrowUp':
      to = i - c < 0 ? i : i - c;
      break;
    case 'Home':
      to = 0;
      break;
    case 'End':
      to = n - 1;
      break;
    default:
      return null;
  }
  return Math.max(0, Math.min(n - 1, to));
}
