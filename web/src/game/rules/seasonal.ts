// Season test for content rows with a `season` key. The season clock and the
// season table belong to the content module; until it is wired in, the
// fixed yearly windows are read here. `setRulesSeasonTest` swaps in the
// content module's test so the season clock override moves the rules too.

const windows: Record<string, readonly [number, number]> = {
  winter: [1201, 301],
  spring: [301, 601],
  summer: [601, 901],
  autumn: [901, 1201],
};

function holds(seasonId: string, ms: number): boolean {
  const w = windows[seasonId];
  if (!w || !Number.isFinite(ms)) return false;
  const d = new Date(ms);
  const n = (d.getMonth() + 1) * 100 + d.getDate();
  const [s, e] = w;
  return s < e ? s <= n && n < e : n >= s || n < e;
}

export type SeasonTest = (def: { season?: string | undefined }, nowMs?: number) => boolean;

let test: SeasonTest = (def, nowMs) => !def.season || (nowMs !== undefined && holds(def.season, nowMs));

export function setRulesSeasonTest(next: SeasonTest): void {
  test = next;
}

/** True for a row without a season, else only while a given time lies in it. */
export function inSeason(def: { season?: string | undefined }, nowMs?: number): boolean {
  return test(def, nowMs);
}

interface SeasonalSave {
  ownedFurniture: Record<string, number>;
  purchased: Record<string, number>;
  ownedOutfits: string[];
  seasons?: { greeted: string[]; kept: string[] };
}

export const KEPT_LIMIT = 200;

/** Records a seasonal item the player got, so it stays available all year. */
export function keepSeasonalItem(save: SeasonalSave, id: string): boolean {
  const seasons = (save.seasons ??= { greeted: [], kept: [] });
  if (seasons.kept.includes(id)) return false;
  seasons.kept.push(id);
  if (seasons.kept.length > KEPT_LIMIT) seasons.kept.splice(0, seasons.kept.length - KEPT_LIMIT);
  return true;
}

/** A piece or outfit can be sold: no season, in season, or already had. */
export function isSeasonallyAvailable(def: { id: string; season?: string | undefined }, save: SeasonalSave, now: number): boolean {
  if (!def.season || inSeason(def, now)) return true;
  return (
    (save.seasons?.kept ?? []).includes(def.id) ||
    (save.ownedFurniture[def.id] ?? 0) > 0 ||
    (save.purchased[def.id] ?? 0) > 0 ||
    save.ownedOutfits.includes(def.id)
  );
}
