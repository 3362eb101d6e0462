// The move's bookkeeping: the progress test, move links ("#move="), the
// new-home address rules and the arrival through a move link.
import { LEGACY_PRODUCT_HOST, PRODUCT_HOST } from '../../core/appConstants';
import { contentCatalog } from '../content';
import type { SaveData, ReadonlySave } from '../save';

const starterCatIds = (): Set<string> => new Set(contentCatalog.cats.filter((c) => c.starter).map((c) => c.id));

/** Whether replacing this café would lose anything the player made. */
export function hasProgress(save: ReadonlySave): boolean {
  if (save.lifetime.focusSeconds >= 60) return true;
  if (save.lifetime.beansEarned > 0 || save.beans > 0) return true;
  if ((save.customCats?.length ?? 0) > 0 || save.ownedOutfits.length > 0) return true;
  const starters = starterCatIds();
  for (const [id, cat] of Object.entries(save.cats)) if (cat.status === 'resident' && !starters.has(id)) return true;
  if (save.cafe.placed.some((p) => !p.uid.startsWith('starter-'))) return true;
  return Object.values(save.ownedFurniture).some((n) => n > 0);
}

export function moveHashAction(codeValid: boolean, progress: boolean): 'invalid' | 'import' | 'confirm' {
  if (!codeValid) return 'invalid';
  return progress ? 'confirm' : 'import';
}

export function moveLink(base: string, code: string): string {
  const hash = base.indexOf('#');
  return `${hash < 0 ? base : base.slice(0, hash)}#move=${encodeURIComponent(code)}`;
}

export type MoveHash = { kind: 'none' } | { kind: 'bad' } | { kind: 'code'; code: string };

export function parseMoveHash(hash: string): MoveHash {
  if (!hash.startsWith('#move=')) return { kind: 'none' };
  let code: string;
  try {
    code = decodeURIComponent(hash.slice('#move='.length)).trim();
  } catch {
    return { kind: 'bad' };
  }
  return code === '' ? { kind: 'bad' } : { kind: 'code', code };
}

export function pathWithSearch(location: { pathname: string; search: string }): string {
  return `${location.pathname}${location.search}`;
}

// ---- new home (browser builds on the older web host) ----

export const NEW_HOME_URL = `https://${PRODUCT_HOST}/play/`;

interface PageLocation {
  protocol: string;
  hostname: string;
  host: string;
  pathname: string;
  search: string;
}

const LOCAL_HOST = /^(localhost|[a-z0-9-]+\.localhost|127\.0\.0\.1)(:\d{1,5})?$/i;

export function newHomeTarget(location: PageLocation | null | undefined, allowTestOverride = false): string | null {
  if (!location) return null;
  const host = location.hostname.toLowerCase();
  if (host === LEGACY_PRODUCT_HOST || host.endsWith(`.${LEGACY_PRODUCT_HOST}`)) return NEW_HOME_URL;
  if (!allowTestOverride || !LOCAL_HOST.test(location.host)) return null;
  const params = new URLSearchParams(location.search);
  const movehost = params.get('movehost');
  if (movehost === '1') return NEW_HOME_URL;
  if (movehost !== null && LOCAL_HOST.test(movehost)) return `${location.protocol}//${movehost}${location.pathname}`;
  return null;
}

export function newHomeApplies(state: { target: string | null; appShell: boolean }): boolean {
  return state.target !== null && !state.appShell;
}

export function newHomeNoticeDue(state: { target: string | null; appShell: boolean; progress: boolean; seen: boolean }): boolean {
  return newHomeApplies(state) && state.progress && !state.seen;
}

// ---- arrival through a move link ----

export interface MoveArrival {
  /** "none" without a move link; "import" starts on `arriving` at once; the others open the import view with `prefill`. */
  action: 'none' | 'import' | 'confirm' | 'invalid';
  prefill?: string;
  arriving?: SaveData;
}

export interface MoveArrivalInput {
  location: { hash: string; pathname: string; search: string };
  /** Where the address is rewritten without the link. */
  history?: { replaceState(data: unknown, unused: string, url: string): void } | null;
  decode: (text: string) => Promise<{ ok: true; parsed: { save: SaveData } } | { ok: false }>;
  /** The café loaded from storage. */
  current: ReadonlySave;
}

/** Reads and removes a "#move=" link; the game's start-up acts on the answer. */
export async function readMoveArrival(input: MoveArrivalInput): Promise<MoveArrival> {
  const { location } = input;
  const link = parseMoveHash(location.hash);
  if (link.kind === 'none') return { action: 'none' };
  const raw = location.hash.slice('#move='.length);
  // The code must not stay in the address, where a reload would bring it in again.
  try {
    if (!input.history) throw new Error('no history');
    input.history.replaceState(null, '', pathWithSearch(location));
  } catch {
    location.hash = '';
  }
  if (link.kind === 'bad') return { action: 'invalid', prefill: raw === '' ? '?' : raw };
  let decoded: Awaited<ReturnType<MoveArrivalInput['decode']>>;
  try {
    decoded = await input.decode(link.code);
  } catch {
    decoded = { ok: false };
  }
  const action = moveHashAction(decoded.ok, hasProgress(input.current));
  if (action === 'import' && decoded.ok) return { action, arriving: decoded.parsed.save, prefill: link.code };
  return { action, prefill: link.code };
}
