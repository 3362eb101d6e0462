// Time away: how long an absence counts, when it ended, and the receipt that
// sums what brewed meanwhile (added to one the player has not collected yet).
import { isoOf, parseTime } from './time';
import type { PendingReceipt, SaveData } from './types';

export const RESUME_MIN_SECONDS = 600;
const RESUME_MAX_SECONDS = 1_209_600;
const RECEIPT_WINDOW_MS = RESUME_MAX_SECONDS * 1000;

export function pushUnique(list: string[], id: string): void {
  if (!list.includes(id)) list.push(id);
}

/** The absence in whole seconds, capped; 0 for a value that is no number. */
export function awaySeconds(secondsAway: number): number {
  return Number.isFinite(secondsAway) ? Math.min(RESUME_MAX_SECONDS, Math.max(0, Math.floor(secondsAway))) : 0;
}

/**
 * When the absence of s seconds ended on the rules' clock: at the tick
 * that already brought the player back (`returnedAt`), else s after the
 * player was last seen (a source whose clock runs ahead of the wall clock
 * reports absences without ticking through them), but never after now while
 * the player was last seen before now: the host's idle count runs on across a
 * restart, so right after a launch it reaches back into time the launch
 * already counted.
 */
export function absenceEnd(returnedAt: number | null, lastSeenAt: string, s: number, now: number): number {
  if (returnedAt !== null) return returnedAt;
  const lastSeen = parseTime(lastSeenAt);
  if (!Number.isFinite(lastSeen)) return Number.NaN;
  return lastSeen > now ? lastSeen + s * 1000 : Math.min(lastSeen + s * 1000, now);
}

/** The span the ledger covers: from its start (else s before now) to the absence's end. */
export function ledgerSpan(save: SaveData, s: number, now: number, lastSeenEnd: number): { from: number; end: number } {
  const ledger = save.progress.ledger;
  const fromParsed = parseTime(ledger.fromIso);
  const from = ledger.fromIso !== null && Number.isFinite(fromParsed) ? fromParsed : now - s * 1000;
  let end = Math.max(now, from);
  if (Number.isFinite(lastSeenEnd)) end = Math.max(end, lastSeenEnd);
  return { from, end };
}

/** The receipt for the ledger's span, added to the one still waiting to be collected. */
export function ledgerReceipt(save: SaveData, from: number, end: number): PendingReceipt {
  const ledger = save.progress.ledger;
  const receipt: PendingReceipt = {
    fromIso: isoOf(Math.max(from, end - RECEIPT_WINDOW_MS)),
    toIso: isoOf(end),
    focusSeconds: ledger.focusSeconds,
    beans: ledger.beans,
    visitors: [...ledger.visitors],
    newCats: [...ledger.newCats],
    gifts: [],
  };
  const stored = save.pendingReceipt;
  if (!stored) return receipt;
  const visitors = [...stored.visitors];
  for (const id of receipt.visitors) pushUnique(visitors, id);
  const newCats = [...stored.newCats];
  for (const id of receipt.newCats) pushUnique(newCats, id);
  return {
    fromIso: stored.fromIso,
    toIso: receipt.toIso,
    focusSeconds: stored.focusSeconds + receipt.focusSeconds,
    beans: stored.beans + receipt.beans,
    visitors,
    newCats,
    gifts: [...stored.gifts, ...receipt.gifts],
  };
}
