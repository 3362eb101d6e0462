// The codex's words about a cat: where it stands with the café, the hints
// for one not met yet, and the lists and times those texts are made of.
import { formatNumber, joinPhrases, translate } from '../../core/i18n';
import { contentText } from '../../core/i18n/port';
import type { CatDef } from '../../game/content';
import type { ReadonlySave } from '../../game/save';

export type Status = 'resident' | 'seen' | 'unknown';
export const STATUS_ORDER: Record<Status, number> = { resident: 0, seen: 1, unknown: 2 };

/** A list of one is the item; of more, "a, b and c" in the current language. */
export function listText(items: readonly string[]): string {
  if (items.length <= 1) return items[0] ?? '';
  return translate('codex.listAnd', {
    head: items.slice(0, -1).join(translate('codex.listSep')),
    last: items[items.length - 1]!,
  });
}

/** Focus minutes as "n min" or "h h" (at most one decimal); nothing for none. */
export function focusTimeText(minutes: number): string {
  if (!(minutes > 0)) return '';
  if (minutes < 60) return translate('codex.focusMin', { n: minutes });
  return translate('codex.focusHours', { h: formatNumber(Math.round((minutes / 60) * 10) / 10) });
}

/** The hint of a cat not met yet. */
export function unknownHint(def: CatDef): string {
  const hint = contentText(`cat.${def.id}.hint`, def.hint);
  const time = focusTimeText(def.minFocusMinutes);
  const after = time ? translate('codex.afterFocus', { time }) : '';
  if (def.founder) return after ? joinPhrases([hint, after]) : hint;
  const parts: string[] = [];
  if (def.lures.length > 0)
    parts.push(translate('codex.likes', { things: listText(def.lures.map((tag) => translate('codex.lure', { tag }))) }));
  if (after) parts.push(after);
  return parts.length > 0 ? joinPhrases(parts) : hint;
}

export const statusOf = (save: ReadonlySave, id: string): Status => {
  const s = Object.hasOwn(save.cats, id) ? save.cats[id]!.status : undefined;
  return s === 'resident' || s === 'seen' ? s : 'unknown';
};

/** The catalogue cats the codex lists: seasonal guests only once met. */
export function shownCats(save: ReadonlySave, cats: readonly CatDef[]): CatDef[] {
  return cats.filter((c) => !c.season || statusOf(save, c.id) !== 'unknown');
}
