// What each season brings, and the codex cards that show it.
import type { ReadonlySave } from '../save/saveData';
import { contentCatalog, type CatDef, type ContentCatalog, type FurnitureDef } from './catalog';
import { outfitCatalog, type OutfitDef } from './outfits';
import { nextSeasonStart, seasonNow, seasonReturnsLine, seasonTable, isSeasonOnDate, type SeasonDef } from './seasons';
import { souvenirCatalog, type SouvenirCatalog, type SouvenirDef } from './souvenirs';
import { contentText, messageText } from '../../core/i18n/port';

export interface SeasonContent {
  cats: CatDef[];
  furniture: FurnitureDef[];
  outfits: OutfitDef[];
  souvenirs: SouvenirDef[];
}

export interface SeasonCatalogs {
  seasons?: readonly SeasonDef[];
  content?: ContentCatalog;
  outfits?: readonly OutfitDef[];
  souvenirs?: SouvenirCatalog;
}

export function seasonContent(seasonId: string, catalogs: SeasonCatalogs = {}): SeasonContent {
  const content = catalogs.content ?? contentCatalog;
  const outfits = catalogs.outfits ?? outfitCatalog;
  const souvenirs = catalogs.souvenirs ?? souvenirCatalog;
  return {
    cats: content.cats.filter((c) => c.season === seasonId),
    furniture: content.furniture.filter((f) => f.season === seasonId),
    outfits: outfits.filter((o) => o.season === seasonId),
    souvenirs: souvenirs.souvenirs.filter((s) => s.season === seasonId),
  };
}

export interface SeasonEntry {
  kind: 'cat' | 'furniture' | 'outfit' | 'souvenir';
  id: string;
  name: string;
  have: boolean;
  home?: boolean;
}

export interface SeasonCard {
  id: string;
  name: string;
  on: boolean;
  line: string;
  nextMs: number;
  entries: SeasonEntry[];
  light: boolean;
}

const adjectiveOf = (s: SeasonDef): string => contentText(`season.${s.id}.adjective`, s.adjective);

export function seasonCards(save: ReadonlySave, now?: Date | number, catalogs: SeasonCatalogs = {}): SeasonCard[] {
  const d = seasonNow(now);
  const kept = save.seasons?.kept ?? [];
  const found = save.errands?.found ?? {};
  const cards = (catalogs.seasons ?? seasonTable).map((season): SeasonCard => {
    const items = seasonContent(season.id, catalogs);
    const entries: SeasonEntry[] = [];
    for (const c of items.cats) {
      const status = save.cats[c.id]?.status ?? 'unknown';
      const have = status === 'seen' || status === 'resident';
      const name = have
        ? save.cats[c.id]?.name || c.name
        : messageText('seasons.unmetGuest', 'A {season} guest', { season: adjectiveOf(season) });
      entries.push({ kind: 'cat', id: c.id, name, have, home: status === 'resident' });
    }
    for (const f of items.furniture) {
      const have =
        kept.includes(f.id) ||
        save.cafe.placed.some((p) => p.defId === f.id) ||
        (save.ownedFurniture[f.id] ?? 0) > 0 ||
        (save.purchased[f.id] ?? 0) > 0;
      entries.push({ kind: 'furniture', id: f.id, name: contentText(`furniture.${f.id}.name`, f.name), have });
    }
    for (const o of items.outfits) {
      const have = kept.includes(o.id) || save.ownedOutfits.includes(o.id);
      entries.push({ kind: 'outfit', id: o.id, name: contentText(`outfit.${o.id}.name`, o.name), have });
    }
    for (const s of items.souvenirs) {
      entries.push({
        kind: 'souvenir',
        id: s.id,
        name: contentText(`souvenir.${s.id}.name`, s.name),
        have: Object.hasOwn(found, s.id),
      });
    }
    const on = isSeasonOnDate(season, d);
    return {
      id: season.id,
      name: contentText(`season.${season.id}.name`, season.name),
      on,
      line: on ? contentText(`season.${season.id}.tagline`, season.tagline) : seasonReturnsLine(season),
      nextMs: on ? 0 : nextSeasonStart(season, d).getTime(),
      entries,
      light: season.content === 'light',
    };
  });
  return cards
    .map((card, i) => ({ card, i }))
    .sort((a, b) => a.card.nextMs - b.card.nextMs || a.i - b.i)
    .map((x) => x.card);
}

export function seasonCardSummary(card: SeasonCard): string {
  const have = card.entries.filter((e) => e.have).length;
  if (card.entries.length === 0 || have === 0) return card.line;
  return messageText('seasons.cardSummaryKept', '{line} {have} of {total} found. Yours to keep all year.', {
    line: card.line,
    have,
    total: card.entries.length,
  });
}

export function seasonEntryStatus(entry: SeasonEntry, on: boolean, seasonAdjective: string): string {
  const t = (key: string, english: string): string => messageText(`seasons.${key}`, english, { season: seasonAdjective });
  switch (entry.kind) {
    case 'cat':
      if (entry.home) return t('catHome', 'Lives here all year');
      if (entry.have) return on ? t('catVisiting', 'Visiting this season') : t('catVisitsAgain', 'Visits again next {season}');
      return on ? t('catMayDrop', 'May drop by') : t('catVisitsIn', 'Visits in {season}');
    case 'souvenir':
      if (entry.have) return t('onShelf', 'On your shelf');
      return on ? t('souvenirOn', 'Turns up on errands') : t('souvenirIn', 'Turns up in {season}');
    case 'outfit':
    case 'furniture':
      if (entry.have) return t('yours', 'Yours, all year');
      if (!on) return t('backIn', 'Back in {season}');
      return entry.kind === 'outfit' ? t('inWardrobe', 'In the Wardrobe now') : t('inShop', 'In the Shop now');
  }
}
