// The seasons in the room: the room dressed for the season, each season
// greeted once, the shop and wardrobe filtered to what is available now, and
// arriving cats dressed in the outfits they come with.
import {
  currentSeason,
  founderOutfits,
  grantFounderOutfit,
  isSeasonallyAvailable,
  keepSeasonalItem,
  markSeasonGreeted,
  outfitCatalog,
  pendingSeasonGreeting,
  seasonGreeting,
  seasonReceiptLine,
  seasonCards,
  setSeasonDate,
  type FounderOutfit,
  type OutfitDef,
  type SeasonCard,
  type SeasonEntry,
} from '../../game/content';
import type { GameEngine } from '../../game/rules/engine';
import type { ReadonlySave } from '../../game/save';
import type { ToastTexts } from '../../ui/toasts';

export const SEASON_TICK_MS = 60_000;

/** Per season, the furniture pieces that change their look. */
export const seasonRoomLooks: Readonly<Record<string, Readonly<Record<string, string>>>> = {
  winter: { window: 'window_winter' },
};

export interface SeasonsOptions {
  engine: { readonly save: ReadonlySave; now(): number; update: GameEngine['update'] };
  room: { setFurnitureLook(pieceId: string, lookId: string | null): void };
  toast: (texts: ToastTexts, o: { onShow: () => void; say: string }) => void;
  reward: (kind: 'season') => void;
  say: (seasonTitle: string) => string;
  changed: () => void;
  canGreet: () => boolean;
  outfits?: readonly OutfitDef[];
  founders?: Readonly<Record<string, FounderOutfit>>;
  /** Pictures for the codex's season cards; an entry without one shows a blank box. */
  icons?: SeasonIcons;
}

export interface SeasonIcons {
  portrait(catId: string): string;
  furniture(defId: string): string;
  outfit(outfitId: string): string;
  souvenir(souvenirId: string): string;
}

export interface SeasonsRuntime {
  sync(): void;
  tick(nowMs: number): void;
  outfitOffered(outfit: { id: string; season?: string }): boolean;
  furnitureOffered(piece: { id: string; season?: string }): boolean;
  arrivalGift(catId: string): void;
  receiptLine(): string | null;
  setDate(date: Date | number | string | null): void;
  current(): string | null;
  /** The codex's season cards and their entry pictures. */
  codex: { cards(): SeasonCard[]; icon(entry: SeasonEntry): string };
}

export function wireSeasons(o: SeasonsOptions): SeasonsRuntime {
  const outfits = o.outfits ?? outfitCatalog;
  const founders = o.founders ?? founderOutfits;
  let applied: Record<string, string> = {};
  let seenSeason: string | null | undefined;
  let lastTick = -Infinity;

  const now = (): number => o.engine.now();
  const currentId = (): string | null => currentSeason(now())?.id ?? null;

  function applyLook(): void {
    const id = currentId();
    const look = (id && seasonRoomLooks[id]) || {};
    const same =
      Object.keys(look).length === Object.keys(applied).length && Object.entries(look).every(([k, v]) => applied[k] === v);
    if (same) return;
    for (const piece of Object.keys(applied)) o.room.setFurnitureLook(piece, null);
    for (const [piece, lookId] of Object.entries(look)) o.room.setFurnitureLook(piece, lookId);
    applied = { ...look };
  }

  function greet(): void {
    const key = pendingSeasonGreeting(o.engine.save, now());
    if (!key || !o.canGreet()) return;
    const texts = seasonGreeting(key);
    o.engine.update((save) => markSeasonGreeted(save, key));
    if (texts) o.toast(texts, { onShow: () => o.reward('season'), say: o.say(texts.title) });
  }

  function sync(): void {
    applyLook();
    const id = currentId();
    if (seenSeason !== undefined && seenSeason !== id) o.changed();
    seenSeason = id;
    greet();
  }

  return {
    sync,
    tick(nowMs) {
      if (nowMs - lastTick < SEASON_TICK_MS && nowMs >= lastTick) return;
      lastTick = nowMs;
      sync();
    },
    outfitOffered: (outfit) => isSeasonallyAvailable(outfit, o.engine.save, now()),
    furnitureOffered: (piece) => isSeasonallyAvailable(piece, o.engine.save, now()),
    arrivalGift(catId) {
      const entry = Object.hasOwn(founders, catId) ? founders[catId] : undefined;
      if (!entry) return;
      const def = outfits.find((d) => d.id === entry.outfit);
      if (!def) return;
      o.engine.update((save) => {
        grantFounderOutfit(save, catId, def.variants[0]?.id, entry);
        if (def.season) keepSeasonalItem(save, def.id);
      });
    },
    receiptLine: () => seasonReceiptLine(now()) ?? null,
    setDate(date) {
      setSeasonDate(date);
      sync();
    },
    current: currentId,
    codex: {
      cards: () => seasonCards(o.engine.save, now()),
      icon(entry) {
        const icons = o.icons;
        if (!icons) return '';
        if (entry.kind === 'cat') return entry.have ? icons.portrait(entry.id) : '';
        if (entry.kind === 'furniture') return icons.furniture(entry.id);
        if (entry.kind === 'outfit') return icons.outfit(entry.id);
        return entry.have ? icons.souvenir(entry.id) : '';
      },
    },
  };
}
