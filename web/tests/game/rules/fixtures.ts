// Small catalogues for rule tests: a few cats of each rarity, a handful of
// pieces with and without lure tags, two places with their souvenirs.
import { newSave } from '../../../src/game/save';
import type { SaveData } from '../../../src/game/save';
import type { CatDef, ContentCatalog, FurnitureDef, SouvenirCatalog } from '../../../src/game/rules/types';
import type { EngineCatalogues } from '../../../src/game/rules/catalogues';
import { GameEngine, type EngineEventName } from '../../../src/game/rules/engine';
import type { Rng } from '../../../src/game/rules/random';

export const T0 = Date.UTC(2026, 4, 4, 9, 0, 0); // a Monday in May: no winter content

const cat = (id: string, rarity: CatDef['rarity'], extra: Partial<CatDef> = {}): CatDef => ({
  id,
  name: id[0]!.toUpperCase() + id.slice(1),
  rarity,
  lures: [],
  staysAfterVisits: 2,
  minFocusMinutes: 0,
  starter: false,
  ...extra,
});

export const testCats: CatDef[] = [
  cat('mochi', 'common', { starter: true, staysAfterVisits: 1 }),
  cat('marmalade', 'common', { lures: ['treats', 'coffee'] }),
  cat('smoke', 'common', { lures: ['warm', 'nap'] }),
  cat('biscuit', 'uncommon', { lures: ['yarn', 'soft'], staysAfterVisits: 3 }),
  cat('pepper', 'rare', { lures: ['books'], staysAfterVisits: 4, minFocusMinutes: 120 }),
  cat('nami', 'rare', { lures: ['yarn'], minFocusMinutes: 150, requires: ['yarn_basket'] }),
  cat('juniper', 'uncommon', { lures: ['cocoa'], season: 'winter' }),
];

const piece = (id: string, price: number, lureTags: string[] = [], extra: Partial<FurnitureDef> = {}): FurnitureDef => ({
  id,
  name: id.replace(/_/g, ' '),
  price,
  lureTags,
  category: 'decor',
  ...extra,
});

export const testFurniture: FurnitureDef[] = [
  piece('counter', 30, [], { starter: true }),
  piece('counter_corner', 30, [], { starter: true }),
  piece('coffee_machine', 60, ['coffee'], { starter: true }),
  piece('round_table', 40, [], { starter: true }),
  piece('chair', 25, [], { starter: true }),
  piece('potted_plant', 15, ['green'], { starter: true }),
  piece('window', 60, ['sunny'], { starter: true }),
  piece('wall_shelf', 40, [], { starter: true }),
  piece('cat_bed', 30, ['nap'], { starter: true }),
  piece('rug', 90, ['cozy']),
  piece('floor_lamp', 100, ['warm']),
  piece('bookshelf', 220, ['books']),
  piece('yarn_basket', 55, ['yarn']),
  piece('cushion', 35, ['soft']),
  piece('radio', 95, ['music']),
  piece('wreath', 60, ['lights'], { season: 'winter' }),
];

export const testContent: ContentCatalog = { cats: testCats, furniture: testFurniture };

export const testSouvenirs: SouvenirCatalog = {
  places: [
    { id: 'fish_market', name: 'the fish market', doing: 'is at the fish market' },
    { id: 'library', name: 'the library', doing: 'is napping at the library' },
    { id: 'park', name: 'the park', doing: 'is chasing leaves in the park' },
  ],
  souvenirs: [
    { id: 'fish_bone', name: 'Fish bone', place: 'fish_market', line: '{cat} brought back a fish bone.' },
    { id: 'sardine_tin', name: 'Sardine tin', place: 'fish_market', line: '{cat} brought back a sardine tin.' },
    { id: 'bookmark', name: 'Bookmark', place: 'library', line: '{cat} brought back a bookmark.' },
    { id: 'acorn', name: 'Acorn', place: 'park', line: '{cat} brought back an acorn.' },
    { id: 'mitten', name: 'Lost mitten', place: 'park', line: '{cat} brought back a mitten.', season: 'winter' },
  ],
};

export const testCatalogues: EngineCatalogues = {
  content: testContent,
  souvenirs: testSouvenirs,
  outfits: [
    { id: 'beret', name: 'Beret', slot: 'head', price: 40, variants: [{ id: 'rose' }, { id: 'sky' }] },
    { id: 'bandana', name: 'Bandana', slot: 'neck', price: 30, variants: [] },
    { id: 'founding_apron', name: 'Founding apron', slot: 'neck', price: 0, variants: [], grant: 'founding' },
    { id: 'earmuffs', name: 'Earmuffs', slot: 'head', price: 50, variants: [], season: 'winter' },
  ],
  styles: [
    { id: 'wall:cream', slot: 'wallColor', key: 'cream', name: 'Cream', price: 0 },
    { id: 'wall:sage', slot: 'wallColor', key: 'sage', name: 'Sage', price: 60 },
    { id: 'paper:plain', slot: 'wallpaper', key: 'plain', name: 'Plain', price: 0 },
    { id: 'paper:brick', slot: 'wallpaper', key: 'brick', name: 'Brick', price: 200 },
    { id: 'floor:planks', slot: 'floor', key: 'planks', name: 'Planks', price: 0 },
    { id: 'trim:walnut', slot: 'trim', key: 'walnut', name: 'Walnut', price: 0 },
  ],
  cafeSizePrices: [8, 10, 12, 14, 16],
  cafeSizes: [6, 8, 10, 12, 14, 16],
};

/** A new café at T0 with tracking on and the first run seen. */
export function freshSave(at = T0): SaveData {
  const save = newSave(at);
  save.settings.trackingEnabled = true;
  save.progress.firstRunSeen = true;
  return save;
}

/** A source of numbers from a list, then a constant. */
export function scripted(values: number[], then = 0.99): Rng {
  let i = 0;
  return () => (i < values.length ? values[i++]! : then);
}

export interface Logged {
  name: EngineEventName;
  payload: unknown;
}

const allEvents: EngineEventName[] = [
  'change',
  'achievement',
  'brew',
  'brewMilestone',
  'visit',
  'errand',
  'nudge',
  'intention',
  'settings',
  'receipt',
  'collect',
  'purchase',
  'outfit',
  'theme',
  'expand',
  'reset',
];

export function makeEngine(
  save: SaveData = freshSave(),
  opts: { rng?: Rng; now?: number; presence?: () => readonly string[] } = {},
): { engine: GameEngine; log: Logged[]; clock: { now: number } } {
  const clock = { now: opts.now ?? T0 };
  const engine = new GameEngine({
    save,
    catalogues: testCatalogues,
    rng: opts.rng ?? scripted([], 0.99),
    now: () => clock.now,
    presence: opts.presence,
  });
  const log: Logged[] = [];
  for (const name of allEvents) engine.on(name, (payload) => log.push({ name, payload }));
  return { engine, log, clock };
}

export const names = (log: Logged[]) => log.map((l) => l.name);

/** Runs n active ticks one second apart starting at `from`; answers the next tick time. */
export function runTicks(engine: GameEngine, n: number, from: number): number {
  let t = from;
  for (let i = 0; i < n; i++, t += 1000) engine.tick(true, t);
  return t;
}
