// Errands: residents leave during long focus and come home with souvenirs.
// Every choice is drawn from generators seeded by the café's creation time,
// so two pages over the same save make the same choices.
import type { DeepReadonly, ErrandOut, ErrandReturn, SaveData, SouvenirCatalog, SouvenirDef, ReadonlySave } from './types';
import { fnv1a32, mul32, mulberry32, weightedPick, type Rng } from './random';
import { isoOf, parseTime } from './time';
import { inSeason } from './seasonal';
import { addTransaction } from './economy';
import { contentText as content, messageText as t } from '../../core/i18n/port';
import { souvenirCatalog } from '../content';
import { emptyErrands, errandsUnseenCap, pushCapped } from '../save';

export const ERRAND_FIRST_CHECK = 900;
export const ERRAND_CHECK_SPREAD = 901;
export const ERRAND_MIN_STREAK = 1200;
export const ERRAND_CHANCE = 0.4;
export const ERRAND_BASE_LENGTH = 1800;
export const ERRAND_LENGTH_SPREAD = 1801;
export const ERRAND_WALL_SLACK_MS = 1_800_000;
export const CLOCK_BACK_LIMIT_MS = 10_800_000;
export const PLAN_AHEAD_LIMIT = 3600;
export const SPARE_BEANS = 8;
export const FOUND_LIMIT = 1_000_000;

export { emptyErrands };

export function maxErrandsOut(residentCount: number): number {
  if (residentCount < 2) return 0;
  return residentCount <= 4 ? 1 : 2;
}

export function catsOnErrands(save: SaveData): string[] {
  return (save.errands?.out ?? []).map((e) => e.catId);
}

/** The generator of the errand check planned at focus second k. */
export function errandRng(save: SaveData, k: number): Rng {
  return mulberry32((fnv1a32(save.createdAt) ^ mul32(k + 1, 2654435761)) >>> 0);
}

export function errandSeed(save: SaveData, count: number): number {
  return (fnv1a32(save.createdAt) ^ mul32(count + 7, 2246822507)) >>> 0;
}

export function pickErrandPlace(found: Record<string, unknown>, g: Rng, catalogue: SouvenirCatalog, now: number): string {
  const open = new Set<string>();
  for (const s of catalogue.souvenirs) {
    if (!Object.hasOwn(found, s.id) && inSeason(s, now)) open.add(s.place);
  }
  const pick = weightedPick(catalogue.places, (p) => (open.has(p.id) ? 8 : 1), g);
  return (pick ?? catalogue.places[0])?.id ?? '';
}

function catName(save: SaveData, catId: string): string {
  return save.cats[catId]?.name || catId;
}

export function souvenirName(def: SouvenirDef): string {
  return content(`souvenir.${def.id}.name`, def.name);
}

/** A souvenir's name inside a sentence: lower case when no translation applies. */
export function souvenirNameInSentence(def: SouvenirDef): string {
  const name = souvenirName(def);
  return name === def.name ? def.name.toLowerCase() : name;
}

export function returnFromErrand(
  save: SaveData,
  errand: ErrandOut,
  now: number,
  live: boolean,
  catalogue: SouvenirCatalog = souvenirCatalog,
): ErrandReturn {
  const state = (save.errands ??= emptyErrands());
  const here = catalogue.souvenirs.filter((s) => s.place === errand.place && inSeason(s, now));
  const pick =
    weightedPick(here, (s) => (Object.hasOwn(state.found, s.id) ? 0.06 : 1), mulberry32(errand.seed)) ??
    catalogue.souvenirs.find((s) => s.place === errand.place && !s.season) ??
    catalogue.souvenirs[0];
  const souvenir = pick?.id ?? '';
  const known = Object.hasOwn(state.found, souvenir) ? state.found[souvenir] : undefined;
  const dup = known !== undefined;
  if (known) known.n = Math.min(FOUND_LIMIT, known.n + 1);
  else state.found[souvenir] = { at: isoOf(now), by: errand.catId, n: 1 };
  const beans = dup ? SPARE_BEANS : 0;
  if (dup) {
    save.beans += beans;
    save.lifetime.beansEarned += beans;
    addTransaction(save.transactions, now, {
      kind: 'gift',
      amount: beans,
      label: t('errands.txSpare', 'Spare {souvenir} from {cat}', {
        souvenir: pick ? souvenirNameInSentence(pick) : souvenir,
        cat: catName(save, errand.catId),
      }),
    });
  }
  const back: ErrandReturn = { catId: errand.catId, place: errand.place, souvenir, dup, beans, atIso: isoOf(now), away: !live };
  pushCapped(state.unseen, errandsUnseenCap, back);
  return back;
}

export interface ErrandStepOptions {
  focusing: boolean;
  live: boolean;
  present?: readonly string[];
  keepHome?: readonly string[];
  catalogue?: SouvenirCatalog;
}

export interface ErrandStep {
  departed: ErrandOut[];
  returned: ErrandReturn[];
}

function isDue(e: ErrandOut, f: number, now: number): boolean {
  if (f >= e.dueFocus) return true;
  const due = parseTime(e.dueIso);
  return !Number.isFinite(due) || !Number.isFinite(now) || now >= due || due - now > CLOCK_BACK_LIMIT_MS;
}

export function stepErrands(save: SaveData, now: number, opts: ErrandStepOptions): ErrandStep {
  const f = save.lifetime.focusSeconds;
  const catalogue = opts.catalogue ?? souvenirCatalog;
  const departed: ErrandOut[] = [];
  const returned: ErrandReturn[] = [];
  const existing = save.errands;
  if (existing && existing.out.length > 0) {
    const due = existing.out.filter((e) => isDue(e, f, now));
    if (due.length > 0) {
      existing.out = existing.out.filter((e) => !due.includes(e));
      for (const e of due) returned.push(returnFromErrand(save, e, now, opts.live, catalogue));
    }
  }
  if (!opts.focusing) return { departed, returned };

  const away = new Set(save.cafe.away ?? []);
  const out = new Set(catsOnErrands(save));
  let residents = 0;
  const free: string[] = [];
  for (const [id, cat] of Object.entries(save.cats)) {
    if (cat.status !== 'resident') continue;
    residents++;
    if (!away.has(id) && !out.has(id)) free.push(id);
  }
  if (!save.errands && free.length < 2) return { departed, returned };
  const state = (save.errands ??= emptyErrands());
  if (state.nextAtFocus === 0 || state.nextAtFocus - f > PLAN_AHEAD_LIMIT) {
    state.nextAtFocus = f + ERRAND_FIRST_CHECK;
    return { departed, returned };
  }
  if (f < state.nextAtFocus) return { departed, returned };

  free.sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  const g = errandRng(save, state.nextAtFocus);
  state.nextAtFocus = f + ERRAND_FIRST_CHECK + Math.floor(g() * ERRAND_CHECK_SPREAD);
  if ((save.brewStreak?.seconds ?? 0) < ERRAND_MIN_STREAK) return { departed, returned };
  if (state.out.length >= maxErrandsOut(residents)) return { departed, returned };
  if (free.length < 2) return { departed, returned };
  if (g() >= ERRAND_CHANCE) return { departed, returned };
  const keep = new Set(opts.keepHome ?? []);
  const candidates = free.filter((id) => !keep.has(id));
  if (candidates.length === 0) return { departed, returned };
  const present = new Set(opts.present ?? []);
  const inRoom = candidates.filter((id) => present.has(id));
  const pool = inRoom.length > 0 ? inRoom : candidates;
  const catId = pool[Math.floor(g() * pool.length)]!;
  const place = pickErrandPlace(state.found, g, catalogue, now);
  const length = ERRAND_BASE_LENGTH + Math.floor(g() * ERRAND_LENGTH_SPREAD);
  const errand: ErrandOut = {
    catId,
    place,
    startIso: isoOf(now),
    dueFocus: f + length,
    dueIso: isoOf(now + length * 1000 + ERRAND_WALL_SLACK_MS),
    seed: errandSeed(save, state.count),
  };
  state.out.push(errand);
  state.count += 1;
  departed.push(errand);
  return { departed, returned };
}

export function takeErrandReturns(save: SaveData, filter?: (r: ErrandReturn) => boolean): ErrandReturn[] {
  const state = save.errands;
  if (!state || state.unseen.length === 0) return [];
  if (!filter) {
    const all = state.unseen;
    state.unseen = [];
    return all;
  }
  const taken = state.unseen.filter(filter);
  state.unseen = state.unseen.filter((r) => !taken.includes(r));
  return taken;
}

export function awayErrandReturns(save: ReadonlySave): DeepReadonly<ErrandReturn>[] {
  return (save.errands?.unseen ?? []).filter((r) => r.away);
}

// ---- texts ----

export type NameOf = (catId: string) => string;

function placeOf(catalogue: SouvenirCatalog, id: string) {
  return catalogue.places.find((p) => p.id === id);
}

function doingText(catalogue: SouvenirCatalog, placeId: string): string {
  const place = placeOf(catalogue, placeId);
  if (!place) return t('errands.doingDefault', 'is out on an errand');
  return content(`place.${place.id}.doing`, place.doing);
}

function nameFor(save: ReadonlySave, catId: string, nameOf?: NameOf): string {
  return save.cats[catId]?.name || (nameOf ? nameOf(catId) : catId);
}

export function errandCardLine(save: ReadonlySave, catId: string, catalogue: SouvenirCatalog = souvenirCatalog): string | null {
  const errand = save.errands?.out.find((e) => e.catId === catId);
  if (!errand) return null;
  const place = placeOf(catalogue, errand.place);
  const english = place ? place.doing : 'is out on an errand';
  let doing = doingText(catalogue, errand.place);
  if (doing === english) doing = english.replace(/^is /, '');
  doing = doing.charAt(0).toUpperCase() + doing.slice(1);
  return t('errands.cardLine', '{doing} · back soon', { doing });
}

export function errandsHudLine(save: ReadonlySave, nameOf: NameOf, catalogue: SouvenirCatalog = souvenirCatalog): string | null {
  const out = save.errands?.out ?? [];
  if (out.length === 0) return null;
  const names = out.map((e) => nameFor(save, e.catId, nameOf));
  if (out.length === 1) {
    return t('errands.lineOne', '{cat} {doing} · back soon', { cat: names[0]!, doing: doingText(catalogue, out[0]!.place) });
  }
  if (out.length === 2) return t('errands.lineTwo', '{a} and {b} are out on errands · back soon', { a: names[0]!, b: names[1]! });
  return t('errands.lineMany', '{names} are out on errands · back soon', { names: names.join(', ') });
}

export function errandsDetail(save: ReadonlySave, nameOf: NameOf, catalogue: SouvenirCatalog = souvenirCatalog): string {
  const parts = (save.errands?.out ?? []).map((e) =>
    t('errands.detail', '{cat} {doing}.', { cat: nameFor(save, e.catId, nameOf), doing: doingText(catalogue, e.place) }),
  );
  parts.push(t('errands.explainer', 'Cats run errands during long focus and come home with a souvenir for your shelf.'));
  return parts.join(' ');
}

export interface ErrandToast {
  head: string;
  title: string;
  blurb: string;
}

export function errandReturnToast(
  back: ErrandReturn,
  catName: string,
  catalogue: SouvenirCatalog = souvenirCatalog,
): ErrandToast {
  const name = catName.trim() || t('errands.aCat', 'A cat');
  const place = placeOf(catalogue, back.place);
  const head = place
    ? t('errands.backFrom', 'Back from {place}', { place: content(`place.${place.id}.name`, place.name) })
    : t('errands.backHome', 'Back home');
  const def = catalogue.souvenirs.find((s) => s.id === back.souvenir);
  if (!def) return { head, title: name, blurb: t('errands.homeAgain', '{cat} is home again.', { cat: name }) };
  if (back.dup) {
    return {
      head,
      title: t('errands.spareTitle', '{souvenir} (a spare)', { souvenir: souvenirName(def) }),
      blurb: t('errands.spareBlurb', '{cat} found another one. The spare is worth {n, plural, one {# bean} other {# beans}}.', {
        cat: name,
        n: back.beans,
      }),
    };
  }
  return {
    head,
    title: souvenirName(def),
    blurb: content(`souvenir.${def.id}.line`, def.line.split('{cat}').join(name), { cat: name }),
  };
}

export interface ErrandReceiptRow {
  label: string;
  value: string;
  isNew: boolean;
}

export function errandReceiptRow(
  back: ErrandReturn,
  catName: string,
  catalogue: SouvenirCatalog = souvenirCatalog,
): ErrandReceiptRow {
  const name = catName.trim() || t('errands.aCat', 'A cat');
  const def = catalogue.souvenirs.find((s) => s.id === back.souvenir);
  const souvenir = def ? souvenirName(def) : t('errands.souvenir', 'Souvenir');
  return {
    label: t('errands.receiptLabel', '{cat} · {souvenir}', { cat: name, souvenir }),
    value: back.dup
      ? t('errands.receiptSpare', '+{n, plural, one {# bean} other {# beans}}', { n: back.beans })
      : t('errands.receiptNew', 'new'),
    isNew: !back.dup,
  };
}

export function shelfPlaceName(placeId: string, catalogue: SouvenirCatalog = souvenirCatalog): string {
  const place = placeOf(catalogue, placeId);
  return place ? content(`place.${place.id}.name`, place.name) : t('errands.somewhere', 'somewhere');
}

export function souvenirShelfEntries(save: ReadonlySave, catalogue: SouvenirCatalog = souvenirCatalog) {
  return catalogue.souvenirs.map((def) => ({
    def,
    placeName: shelfPlaceName(def.place, catalogue),
    found: save.errands?.found[def.id] ?? null,
  }));
}

export function foundSouvenirCount(save: ReadonlySave, catalogue: SouvenirCatalog = souvenirCatalog): number {
  const found = save.errands?.found ?? {};
  return catalogue.souvenirs.filter((s) => Object.hasOwn(found, s.id)).length;
}

export function recentSouvenirIds(save: ReadonlySave, n: number, catalogue: SouvenirCatalog = souvenirCatalog): string[] {
  const found = save.errands?.found ?? {};
  return catalogue.souvenirs
    .map((s, i) => ({ id: s.id, i, at: parseTime(found[s.id]?.at) }))
    .filter((x) => Number.isFinite(x.at))
    .sort((a, b) => b.at - a.at || b.i - a.i)
    .slice(0, Math.max(0, n))
    .map((x) => x.id);
}
