// Which cats the player invites (featured) and which residents are sent away
// for a while. Each rule edits the café record and says whether the request
// stood and whether anything changed.
import { catEntry } from './bonds';
import type { SaveData } from './types';

export interface Outcome {
  ok: boolean;
  changed: boolean;
}

const refused: Outcome = { ok: false, changed: false };

/** Invites a cat; `ahead` puts it in front of the cats invited before it. */
export function inviteCat(save: SaveData, id: string, ahead = false): Outcome {
  const status = catEntry(save, id)?.status;
  if (status !== 'seen' && status !== 'resident') return refused;
  const cafe = save.cafe;
  const featured = (cafe.featured ??= []);
  const away = cafe.away ?? [];
  const placed = ahead ? featured[0] === id : featured.includes(id);
  if (placed && !away.includes(id)) return { ok: true, changed: false };
  if (ahead) cafe.featured = [id, ...featured.filter((f) => f !== id)];
  else if (!featured.includes(id)) featured.push(id);
  if (cafe.away) cafe.away = cafe.away.filter((a) => a !== id);
  return { ok: true, changed: true };
}

export function uninviteCat(save: SaveData, id: string): Outcome {
  const cafe = save.cafe;
  const invited = (cafe.featured ?? []).includes(id);
  const away = cafe.away ?? [];
  const residentHome = catEntry(save, id)?.status === 'resident' && !away.includes(id);
  if (!invited && !residentHome) return refused;
  if (cafe.featured) cafe.featured = cafe.featured.filter((f) => f !== id);
  if (residentHome) (cafe.away ??= []).push(id);
  return { ok: true, changed: true };
}

export function clearInvitations(save: SaveData): Outcome {
  const cafe = save.cafe;
  if ((cafe.featured ?? []).length === 0 && (cafe.away ?? []).length === 0) return refused;
  cafe.featured = [];
  cafe.away = [];
  return { ok: true, changed: true };
}
