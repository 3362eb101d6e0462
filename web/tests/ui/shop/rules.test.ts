import { describe, expect, it } from 'vitest';
import { setLocale } from '../../../src/core/i18n';
import { tableLoaders } from '../../../src/core/i18n/locale';
import { en } from '../../../src/core/i18n/tables/en';
import type { FurnitureDef } from '../../../src/game/content/catalog';
import {
  escapeAction,
  filterPieces,
  gridKeyTarget,
  growthLadder,
  growthLine,
  growthPercent,
  loadShopPrefs,
  lureName,
  lureTitle,
  mapBuildTab,
  normalizeBuildTab,
  parseShopPrefs,
  placingHint,
  rejectKey,
  shopCardAction,
  cardState,
  shortfall,
  canSell,
  tabRow,
  facingText,
  type PieceCounts,
} from '../../../src/ui/shop/rules';
import {
  clampOffset,
  desktopSizing,
  handleGesture,
  parseDrawerPos,
  sheetRows,
  sheetTargetHeight,
} from '../../../src/ui/shop/buildMenu/frameRules';

describe('shop preferences', () => {
  it.each([
    ['missing', null, { tab: 'all', sort: 'price-asc', affordableOnly: false }],
    ['unparsable', '{nope', { tab: 'all', sort: 'price-asc', affordableOnly: false }],
    ['not an object', '[1,2]', { tab: 'all', sort: 'price-asc', affordableOnly: false }],
    [
      'an unknown sort',
      '{"tab":"stored","sort":"cheapest","affordableOnly":true}',
      { tab: 'stored', sort: 'price-asc', affordableOnly: true },
    ],
    ['a category tab', '{"tab":"beds","sort":"name"}', { tab: 'beds', sort: 'name', affordableOnly: false }],
    [
      'bad field types',
      '{"tab":"garage","sort":"name","affordableOnly":"yes"}',
      { tab: 'all', sort: 'name', affordableOnly: false },
    ],
  ])('%s', (_label, text, want) => {
    expect(parseShopPrefs(text)).toEqual(want);
  });

  it('falls back to defaults when the storage throws', () => {
    const throwing = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {},
    };
    expect(loadShopPrefs(throwing)).toEqual({ tab: 'all', sort: 'price-asc', affordableOnly: false });
  });
});

describe('tab mapping', () => {
  it.each([
    ['settings', 'more', 'all'],
    ['size', 'more', 'all'],
    ['more', 'more', 'all'],
    ['wardrobe', 'wardrobe', 'all'],
    ['stored', 'stored', 'stored'],
    ['decorations', 'decorations', 'decorations'],
    ['plants', 'decorations', 'plants'],
    ['climb', 'forcats', 'climb'],
    ['garage', 'all', 'garage'],
    ['', 'all', 'all'],
  ])('%s → drawer %s, stored-tab %s', (req, mapped, normal) => {
    expect(mapBuildTab(req)).toBe(mapped);
    expect(normalizeBuildTab(req)).toBe(normal);
  });

  it('lists shelves with pieces on offer only, then wardrobe and more', () => {
    expect(tabRow([{ category: 'beds' }, { category: 'plants' }], true)).toEqual([
      'all',
      'stored',
      'forcats',
      'decorations',
      'wardrobe',
      'more',
    ]);
    expect(tabRow([{ category: 'seating' }], false)).toEqual(['all', 'stored', 'furniture', 'more']);
  });
});

describe('filtering and cards', () => {
  const f = (
    id: string,
    name: string,
    price: number,
    category: FurnitureDef['category'],
    lureTags: string[] = [],
  ): FurnitureDef => ({ id, name, price, category, lureTags });
  const pieces = [
    f('cafe_sign', 'Café sign', 80, 'wall', ['cosy']),
    f('yarn', 'Yarn ball', 20, 'toys', ['yarn']),
    f('armchair', 'Armchair', 220, 'seating', ['soft']),
    f('bed', 'Basket bed', 80, 'beds', ['soft']),
  ];
  const counts =
    (stored: Record<string, number>, beans: number) =>
    (id: string): PieceCounts => ({
      stored: stored[id] ?? 0,
      placed: 0,
      sellable: 0,
      affordable: (pieces.find((p) => p.id === id)?.price ?? 0) <= beans,
    });
  const ids = (list: FurnitureDef[]) => list.map((p) => p.id);
  const base = { tab: 'all', search: '', sort: 'price-asc', affordableOnly: false } as const;

  it('sorts by price with ties by name, or by name', () => {
    expect(ids(filterPieces(pieces, counts({}, 0), base))).toEqual(['yarn', 'bed', 'cafe_sign', 'armchair']);
    expect(ids(filterPieces(pieces, counts({}, 0), { ...base, sort: 'price-desc' }))).toEqual([
      'armchair',
      'bed',
      'cafe_sign',
      'yarn',
    ]);
    expect(ids(filterPieces(pieces, counts({}, 0), { ...base, sort: 'name' }))).toEqual(['armchair', 'bed', 'cafe_sign', 'yarn']);
  });

  it.each([
    ['an accent-free search finds accented names', { search: ' CAFE' }, {}, 0, ['cafe_sign']],
    ['a lure word finds every piece with the tag', { search: 'soft' }, {}, 0, ['bed', 'armchair']],
    ['affordable with no beans keeps stored pieces', { affordableOnly: true }, { armchair: 1 }, 0, ['armchair']],
    ['a shelf keeps its categories', { tab: 'forcats' }, {}, 0, ['yarn', 'bed']],
    ['stored keeps pieces in storage', { tab: 'stored' }, { bed: 2 }, 0, ['bed']],
  ] as const)('%s', (_label, filter, stored, beans, want) => {
    expect(ids(filterPieces(pieces, counts(stored, beans), { ...base, ...filter }))).toEqual(want);
  });

  it.each([
    [1, false, 'place'],
    [0, true, 'buy'],
    [0, false, 'short'],
  ] as const)('stored %i, affordable %s → %s', (stored, afford, want) => {
    expect(cardState(stored, afford)).toBe(want);
  });

  it('shows the shortfall rounded up and Sell only for bought pieces in storage with a price', () => {
    expect(shortfall(120, 100)).toBe(20);
    expect(shortfall(120, 99.5)).toBe(21);
    expect(shortfall(10, 100)).toBe(0);
    expect(canSell('place', 220, 1)).toBe(true);
    expect(canSell('place', 0, 1)).toBe(false);
    expect(canSell('place', 220, 0)).toBe(false);
    expect(canSell('buy', 220, 1)).toBe(false);
  });

  it.each([
    [{ another: false, stored: 3, canAfford: true }, 'stop'],
    [{ another: true, stored: 1, canAfford: false }, 'storage'],
    [{ another: true, stored: 0, canAfford: true }, 'buy'],
    [{ another: true, stored: 0, canAfford: false }, 'short'],
    [{ stored: 0, canAfford: true }, 'buy'],
  ])('card action %o → %s', (input, want) => {
    expect(shopCardAction(input)).toBe(want);
  });

  it.each([
    [{ placing: true, filterOpen: true, selected: true }, 'cancel'],
    [{ placing: false, filterOpen: true, selected: true }, 'filter'],
    [{ placing: false, filterOpen: false, selected: true }, 'deselect'],
    [{ placing: false, filterOpen: false, selected: false }, null],
  ])('escape %o → %s', (input, want) => {
    expect(escapeAction(input)).toBe(want);
  });
});

describe('texts', () => {
  const cats = [
    { id: 'mochi', name: 'Mochi', lures: ['yarn'] },
    { id: 'pip', name: 'Pip', lures: ['yarn'] },
    { id: 'ash', name: 'Ash', lures: ['yarn', 'sun'] },
    { id: 'bo', name: 'Bo', lures: ['yarn'] },
  ];
  it.each([
    ['no cat likes it', 'box', {}, 'Lure: box'],
    ['one unknown cat', 'sun', {}, 'Lure: sun. Draws a cat you haven’t met.'],
    [
      'known names then the unmet count',
      'yarn',
      { mochi: { status: 'resident', name: 'Mochi II' }, pip: { status: 'visiting' }, ash: { status: 'unknown' } },
      'Lure: yarn. Draws Mochi II, Pip and 2 cats you haven’t met.',
    ],
    ['a single known cat', 'sun', { ash: { status: 'resident' } }, 'Lure: sun. Draws Ash.'],
    ['a tag named as its chip reads', 'cozy', {}, 'Lure: cosy'],
  ])('lure title: %s', (_label, tag, saved, want) => {
    expect(lureTitle(tag, cats, saved)).toBe(want);
  });

  it('names the lure in the page’s language, as its chip does', async () => {
    await setLocale('de');
    try {
      expect(lureTitle('hide', cats, {})).toBe('Lockt mit: Verstecken');
      expect(lureName('nap')).toBe('Nickerchen');
    } finally {
      await setLocale('en');
    }
  });

  it('builds the placing hint from placement, purchase, pointer and mode', () => {
    expect(placingHint({ name: 'Armchair', placement: 'floor', bought: true, tap: 'mouse', sheet: false })).toBe(
      'Bought! Click a spot to place the armchair. Esc keeps it in storage. Hold Shift to keep placing.',
    );
    expect(placingHint({ name: 'Wall art', placement: 'wall', bought: false, tap: 'touch', sheet: true })).toBe(
      'Tap a wall to hang the wall art. Cancel leaves it in storage. Drag up or down to set its height. Drag it into place, then tap ✓.',
    );
  });

  it.each([
    ['turn-same', 'wall', 'turnSameWall'],
    ['turn-same', 'floor', 'turnSame'],
    ['flip-outside', 'wall', 'turnOutside'],
    ['flip-outside', 'surface', 'turnSurface'],
    ['flip-overlap', 'floor', 'turnRoom'],
    ['flip-no-host', 'surface', 'turnSurface'],
    ['no-host', 'wall', 'noHost'],
    ['overlap', 'wall', 'wallTaken'],
    ['overlap', 'floor', 'overlap'],
    ['outside', 'wall', 'nearWall'],
    ['no-wall', 'surface', 'inside'],
    ['unknown-def', 'floor', 'other'],
  ] as const)('reject %s on a %s piece → %s', (reason, placement, want) => {
    expect(rejectKey(reason, placement)).toBe(want);
  });

  it.each([
    [1, 'wall', 'left', 'Mirrored along the wall'],
    [2, 'wall', 'right', 'The usual way round'],
    [0, 'floor', 'left', 'Facing left, toward you'],
    [1, 'floor', 'left', 'Facing right, toward you'],
    [2, 'surface', 'left', 'Facing right, away from you'],
    [3, 'floor', 'left', 'Facing left, away from you'],
    // A chair drawn looking down to the right: each facing reads as its mirror.
    [0, 'floor', 'right', 'Facing right, toward you'],
    [3, 'floor', 'right', 'Facing right, away from you'],
  ] as const)('facing %i of a %s piece whose front looks %s reads "%s"', (facing, placement, front, want) => {
    expect(facingText(facing, placement, front)).toBe(want);
  });

  // The four labels pair up in every language: 0 and 3 share the side
  // (left), 1 and 2 the other; 0 and 1 face the viewer, 2 and 3 away.
  it.each(['en', ...Object.keys(tableLoaders)])('the %s facing labels pair up', async (code) => {
    const table = code === 'en' ? en : (await tableLoaders[code as keyof typeof tableLoaders]()).default.messages;
    const parts = [0, 1, 2, 3].map((f) => table[`buildMenu.facing.${f}`]!.split(/\s*[,，、・]\s*/));
    const side = parts.map((p) => p[0]);
    const way = parts.map((p) => p[1]);
    expect([side[0] === side[3], side[1] === side[2], side[0] !== side[1]]).toEqual([true, true, true]);
    expect([way[0] === way[1], way[2] === way[3], way[0] !== way[2]]).toEqual([true, true, true]);
  });

  it.each([
    [undefined, 'Café 6×6 ·\u00a0grows as you focus'],
    [null, 'Café 6×6 ·\u00a0Café fully grown'],
    [{ size: 8, focusSecondsNeeded: 5, progress: 0.5 }, 'Café 6×6 ·\u00a0grows to 8×8 after 1m more focus'],
    [{ size: 8, focusSecondsNeeded: 7200, progress: 0.5 }, 'Café 6×6 ·\u00a0grows to 8×8 after 2h more focus'],
    [{ size: 8, focusSecondsNeeded: 3661, progress: 0.5 }, 'Café 6×6 ·\u00a0grows to 8×8 after 1h 2m more focus'],
  ])('growth line for %o', (next, want) => {
    expect(growthLine(6, next)).toBe(want);
  });

  it('rounds and clamps growth progress; adds the current size to the ladder', () => {
    expect(growthPercent(null)).toBe(100);
    expect(growthPercent({ size: 8, focusSecondsNeeded: 1, progress: 1.7 })).toBe(100);
    expect(growthPercent({ size: 8, focusSecondsNeeded: 1, progress: 0.456 })).toBe(46);
    const ladder = growthLadder([8, 10, 12, 14, 16], 6);
    expect(ladder.map((s) => s.size)).toEqual([6, 8, 10, 12, 14, 16]);
    expect(ladder.filter((s) => s.current).map((s) => s.size)).toEqual([6]);
    expect(growthLadder([16, 8], 10).map((s) => [s.size, s.done])).toEqual([
      [8, true],
      [10, true],
      [16, false],
    ]);
  });
});

describe('grid keys', () => {
  // 7 cards in 3 columns: rows [0 1 2] [3 4 5] [6]
  it.each([
    ['ArrowRight', 2, 3],
    ['ArrowLeft', 0, 0],
    ['ArrowDown', 1, 4],
    ['ArrowDown', 4, 6],
    ['ArrowDown', 6, 6],
    ['ArrowUp', 1, 1],
    ['ArrowUp', 5, 2],
    ['Home', 5, 0],
    ['End', 1, 6],
    ['ArrowRight', 6, 6],
    ['Enter', 1, null],
  ])('%s from %i → %s', (key, from, want) => {
    expect(gridKeyTarget(key, from, 7, 3)).toBe(want);
  });

  it('turns the arrows in the sheet rows', () => {
    expect(gridKeyTarget('ArrowRight', 0, 7, 2, true)).toBe(2);
    expect(gridKeyTarget('ArrowDown', 0, 7, 2, true)).toBe(1);
  });
});

describe('drawer frame', () => {
  it('sizes a drawer 120 px from the top, with no navigation and a 200 px host', () => {
    expect(desktopSizing({ bottom: 120, right: 800, overlap: 0, hasNav: false, hostH: 200, pageW: 800 })).toEqual({
      overlap: 90,
      maxH: 202,
      maxW: 784,
      compact: true,
    });
  });

  it('does nothing with no room and no overlap, and keeps a roomy drawer plain', () => {
    expect(desktopSizing({ bottom: 6, right: 400, overlap: 0, hasNav: true, hostH: 200, pageW: 400 })).toBeNull();
    expect(desktopSizing({ bottom: 600, right: 400, overlap: 0, hasNav: true, hostH: 200, pageW: 400 })).toEqual({
      overlap: 0,
      maxH: 420,
      maxW: 384,
      compact: false,
    });
  });

  it('keeps above the navigation bar while 160 px fit there, and reaches over the host only below that', () => {
    const drawer = { right: 400, overlap: 0, hasNav: true, pageW: 400 };
    expect(desktopSizing({ ...drawer, bottom: 250, hostH: 560 })).toMatchObject({ overlap: 0, maxH: 242, compact: true });
    expect(desktopSizing({ ...drawer, bottom: 170, hostH: 560 })).toMatchObject({ overlap: 0, maxH: 162 });
    expect(desktopSizing({ ...drawer, bottom: 120, hostH: 560 })).toMatchObject({ overlap: 48, maxH: 160 });
    expect(desktopSizing({ ...drawer, bottom: 120, hostH: 60 })).toMatchObject({ overlap: 27, maxH: 160 });
  });

  it('reaches over the host as far as rows that need more ask where no navigation lies under it, within its cap', () => {
    const drawer = { right: 400, overlap: 0, hasNav: false, pageW: 400, bottom: 250, hostH: 560 };
    expect(desktopSizing({ ...drawer, least: 331.2 })).toMatchObject({ overlap: 90, maxH: 332 });
    expect(desktopSizing({ ...drawer, least: 200 })).toMatchObject({ overlap: 58, maxH: 300 });
    expect(desktopSizing({ ...drawer, least: 900 })).toMatchObject({ overlap: 178, maxH: 420 });
    expect(desktopSizing({ ...drawer, least: 900, hostH: 100 })).toMatchObject({ overlap: 45, maxH: 287 });
    // Above the navigation the rows fit the room: the menu stays free.
    expect(desktopSizing({ ...drawer, hasNav: true, least: 331.2 })).toMatchObject({ overlap: 0, maxH: 242 });
  });

  it('keeps a dragged drawer 4 px inside and pins it top-left on a page too small', () => {
    const box = { left: 400, top: 100, width: 300, height: 200 };
    expect(clampOffset({ x: 5000, y: -5000 }, box, { width: 800, height: 600 })).toEqual({ x: 96, y: -96 });
    expect(clampOffset({ x: -5000, y: 5000 }, box, { width: 800, height: 600 })).toEqual({ x: -396, y: 296 });
    expect(clampOffset({ x: 50, y: 50 }, box, { width: 200, height: 150 })).toEqual({ x: -396, y: -96 });
  });

  it.each([
    ['{"x":10,"y":-4}', { x: 10, y: -4 }],
    ['{"x":1e999,"y":0}', { x: 0, y: 0 }],
    ['{"x":"1","y":0}', { x: 0, y: 0 }],
    ['nope', { x: 0, y: 0 }],
  ])('stored offset %s', (text, want) => {
    expect(parseDrawerPos(text)).toEqual(want);
  });

  it('sizes the sheet and its rows', () => {
    expect(sheetTargetHeight(400, false)).toBe(220);
    expect(sheetTargetHeight(700, false)).toBe(280);
    expect(sheetTargetHeight(1000, false)).toBe(320);
    expect(sheetTargetHeight(1000, true)).toBe(620);
  });

  it.each([
    [131, false, 1],
    [132, false, 2],
    [147, true, 1],
    [148, true, 2],
  ] as const)('a card area %i px high (coarse pointer: %s) holds %i rows of whole cards', (area, coarse, rows) => {
    expect(sheetRows(area, coarse)).toBe(rows);
  });

  it.each([
    [30, false, 'move', 'peek'],
    [30, true, 'move', 'close'],
    [-30, true, 'move', 'open'],
    [10, false, 'move', null],
    [10, false, 'up', 'toggle'],
    [-10, true, 'up', 'toggle'],
    [30, true, 'up', 'close'],
  ] as const)('handle drag %i (peeked %s, %s) → %s', (dy, peeked, phase, want) => {
    expect(handleGesture(dy, peeked, phase)).toBe(want);
  });
});
