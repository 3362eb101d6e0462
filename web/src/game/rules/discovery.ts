// Cats finding the café: focus rolls, the two guarantees, offline visits,
// residency, and the presence director that picks who is shown.
import type { CatDef, ContentCatalog, SaveData, ReadonlySave } from './types';
import { weightedPick, type Rng } from './random';
import { inSeason } from './seasonal';

export const rarityWeights = { common: 6, uncommon: 3, rare: 1 } as const;
export const ROLL_INTERVAL = 600;
export const ROLL_CHANCE = 0.5;
export const MAX_ROLLS_PER_CALL = 1000;
export const NEWCOMER_GUARANTEE_AT = 2700;
export const RARE_GUARANTEE_AT = 10_800;
export const OFFLINE_MIN_SECONDS = 600;
export const OFFLINE_CHANCE = 0.6;
export const VISIT_BASE_MS = 180_000;
export const VISIT_SPREAD_MS = 300_000;

export type VisitReason = 'roll' | 'guarantee' | 'offline';
export interface VisitRecord {
  catId: string;
  reason: VisitReason;
  isNew: boolean;
  becameResident: boolean;
}

export function placedLureTags(save: SaveData, content: ContentCatalog): Set<string> {
  const byId = new Map(content.furniture.map((f) => [f.id, f]));
  const tags = new Set<string>();
  for (const item of save.cafe.placed) {
    const def = byId.get(item.defId);
    if (def) for (const tag of def.lureTags) tags.add(tag);
  }
  return tags;
}

export function visitWeight(cat: CatDef, tags: ReadonlySet<string>): number {
  const base = rarityWeights[cat.rarity] ?? 0;
  return cat.lures.some((l) => tags.has(l)) ? base * 3 : base;
}

export function eligibleCats(save: SaveData, content: ContentCatalog, now?: number): CatDef[] {
  const minutes = save.lifetime.focusSeconds / 60;
  let placed: Set<string> | null = null;
  const out: CatDef[] = [];
  for (const cat of content.cats) {
    if (save.cats[cat.id]?.status === 'resident') continue;
    if (minutes < cat.minFocusMinutes) continue;
    if (cat.requires && cat.requires.length > 0) {
      placed ??= new Set(save.cafe.placed.map((p) => p.defId));
      if (!cat.requires.some((id) => placed!.has(id))) continue;
    }
    if (cat.season && (now === undefined || !inSeason(cat, now))) continue;
    out.push(cat);
  }
  return out;
}

export function recordVisit(save: SaveData, cat: CatDef, reason: VisitReason): VisitRecord {
  let state = save.cats[cat.id];
  if (!state) {
    state = { status: 'unknown', visits: 0, bond: 0, outfit: {}, name: cat.name };
    save.cats[cat.id] = state;
  }
  const isNew = state.status === 'unknown';
  const wasResident = state.status === 'resident';
  state.visits += 1;
  const becameResident = !wasResident && state.visits >= cat.staysAfterVisits;
  state.status = wasResident || becameResident ? 'resident' : 'seen';
  save.lifetime.visits += 1;
  return { catId: cat.id, reason, isNew, becameResident };
}

function met(save: ReadonlySave, cat: CatDef): boolean {
  const s = save.cats[cat.id]?.status;
  return s !== undefined && s !== 'unknown';
}

export function discoveryRolls(save: SaveData, content: ContentCatalog, rng: Rng, now: number): VisitRecord[] {
  const f = save.lifetime.focusSeconds;
  const visits: VisitRecord[] = [];
  const p = save.progress;
  // Cheap exit for the common tick: nothing due, no guarantee pending.
  const rollDue = f >= p.nextRollAtFocusSeconds;
  if (!rollDue && f < NEWCOMER_GUARANTEE_AT) return visits;
  let tags: Set<string> | null = null;
  const weight = (c: CatDef) => visitWeight(c, (tags ??= placedLureTags(save, content)));

  if (f >= NEWCOMER_GUARANTEE_AT && !content.cats.some((c) => !c.starter && !c.season && met(save, c))) {
    const candidates = eligibleCats(save, content).filter((c) => !c.starter && !met(save, c));
    const common = candidates.filter((c) => c.rarity !== 'rare');
    const pick = weightedPick(common.length > 0 ? common : candidates, weight, rng);
    if (pick) visits.push(recordVisit(save, pick, 'guarantee'));
  }
  if (f >= RARE_GUARANTEE_AT && !content.cats.some((c) => c.rarity === 'rare' && !c.season && met(save, c))) {
    const rares = eligibleCats(save, content).filter((c) => c.rarity === 'rare');
    const pick = weightedPick(rares, weight, rng);
    if (pick) visits.push(recordVisit(save, pick, 'guarantee'));
  }
  for (let rolls = 0; f >= p.nextRollAtFocusSeconds && rolls < MAX_ROLLS_PER_CALL; rolls++) {
    p.nextRollAtFocusSeconds += ROLL_INTERVAL;
    if (rng() >= ROLL_CHANCE) continue;
    const pick = weightedPick(eligibleCats(save, content, now), weight, rng);
    if (pick) visits.push(recordVisit(save, pick, 'roll'));
  }
  return visits;
}

export function offlineVisits(
  save: SaveData,
  content: ContentCatalog,
  secondsAway: number,
  rng: Rng,
  now: number,
): VisitRecord[] {
  if (!(secondsAway >= OFFLINE_MIN_SECONDS)) return [];
  const n = Math.min(2, 1 + Math.floor(secondsAway / 1800));
  const tags = placedLureTags(save, content);
  const picked = new Set<string>();
  const visits: VisitRecord[] = [];
  for (let i = 0; i < n; i++) {
    if (rng() >= OFFLINE_CHANCE) continue;
    const pool = eligibleCats(save, content, now).filter((c) => !picked.has(c.id));
    const pick = weightedPick(pool, (c) => visitWeight(c, tags), rng);
    if (!pick) continue;
    picked.add(pick.id);
    visits.push(recordVisit(save, pick, 'offline'));
  }
  return visits;
}

export function roomCapacity(cafeSize: number): number {
  return Math.max(1, Math.floor(cafeSize / 2));
}

export function featuredPresentable(save: ReadonlySave): string[] {
  const out: string[] = [];
  for (const id of save.cafe.featured ?? []) {
    const s = save.cats[id]?.status;
    if ((s === 'seen' || s === 'resident') && !out.includes(id)) out.push(id);
  }
  return out;
}

export type ArrivalKind = 'load' | 'visit' | 'resident';

export interface PresenceOptions {
  rng: Rng;
  onArrive: (catId: string, kind: ArrivalKind) => void;
  onDepart: (catId: string) => void;
}

export class PresenceDirector {
  guest: string | null = null;
  private readonly visitors = new Map<string, number>();
  private present: string[] = [];
  private synced = false;

  constructor(private readonly options: PresenceOptions) {}

  get presentIds(): string[] {
    return [...this.present];
  }

  addVisitor(catId: string, now: number): void {
    const end = now + VISIT_BASE_MS + Math.floor(this.options.rng() * (VISIT_SPREAD_MS + 1));
    const current = this.visitors.get(catId);
    this.visitors.set(catId, current !== undefined && current > end ? current : end);
  }

  endVisit(catId: string): void {
    this.visitors.delete(catId);
  }

  desired(save: ReadonlySave, now: number): string[] {
    const cap = roomCapacity(save.cafe.size);
    const isResident = (id: string) => save.cats[id]?.status === 'resident';
    for (const [id, end] of [...this.visitors]) {
      if (isResident(id) || now >= end) this.visitors.delete(id);
    }
    const onErrand = new Set((save.errands?.out ?? []).map((e) => e.catId));
    const list: string[] = [];
    if (this.guest !== null && isResident(this.guest)) list.push(this.guest);
    const invited = featuredPresentable(save).filter((id) => id !== this.guest);
    const visiting = [...this.visitors]
      .filter(([id]) => !invited.includes(id))
      .sort((a, b) => b[1] - a[1])
      .map(([id]) => id);
    const seats = Math.max(0, visiting.length > 0 ? cap - 1 : cap);
    for (const id of invited) {
      if (list.length >= seats) break;
      if (!onErrand.has(id)) list.push(id);
    }
    for (const id of visiting) {
      if (list.length >= cap) break;
      if (!list.includes(id)) list.push(id);
    }
    const away = new Set(save.cafe.away ?? []);
    const presentNow = new Set(this.present);
    const residents = Object.keys(save.cats)
      .filter((id) => isResident(id) && !away.has(id) && !onErrand.has(id))
      .sort((a, b) => {
        const pa = presentNow.has(a) ? 0 : 1;
        const pb = presentNow.has(b) ? 0 : 1;
        return pa !== pb ? pa - pb : a.localeCompare(b);
      });
    for (const id of residents) {
      if (list.length >= cap) break;
      if (!list.includes(id)) list.push(id);
    }
    return list;
  }

  sync(save: ReadonlySave, now: number): void {
    const want = this.desired(save, now);
    const wanted = new Set(want);
    for (const id of [...this.present]) {
      if (wanted.has(id)) continue;
      this.present = this.present.filter((p) => p !== id);
      this.options.onDepart(id);
    }
    for (const id of want) {
      if (this.present.includes(id)) continue;
      this.present.push(id);
      const kind: ArrivalKind = !this.synced ? 'load' : this.visitors.has(id) ? 'visit' : 'resident';
      this.options.onArrive(id, kind);
    }
    this.synced = true;
  }

  reset(): void {
    for (const id of [...this.present]) {
      this.present = this.present.filter((p) => p !== id);
      this.options.onDepart(id);
    }
    this.present = [];
    this.visitors.clear();
    this.synced = false;
  }
}
