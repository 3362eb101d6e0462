import { describe, expect, it } from 'vitest';
import { perchesFor } from '../../src/game/rules/placement/geometry';
import { EditHistory } from '../../src/room/history';
import { furnitureManifest } from '../../src/room/manifest';
import { validateFurnitureManifest } from '../../src/room/manifestReader';
import {
  buildSpriteLibrary,
  placeholderEntry,
  repaintSprite,
  souvenirIconBuffer,
  souvenirShelfSprite,
} from '../../src/room/sprites';
import { bounceAt, popLabel, takeFrom } from '../../src/room/effectArt';
import { editKeyAction } from '../../src/room/keys';
import { namedColour } from '../../src/stage/palette';
import { PixelBuffer } from '../../src/stage/pixelBuffer';

const base = { id: 'x', placement: 'floor', file: 'furniture/x.png' };

describe('manifest', () => {
  it('holds the 47 pieces and validates cleanly', () => {
    const { items, errors } = validateFurnitureManifest(furnitureManifest);
    expect(errors).toEqual([]);
    expect(items).toHaveLength(47);
    expect(items.some((d) => d.id === 'souvenir_shelf')).toBe(false);
    expect(items.find((d) => d.id === 'window_winter')).toMatchObject({ placement: 'wall', footprint: { w: 2, d: 1 } });
  });

  it.each([
    ['not an object', 5, [], ['manifest has no items[]']],
    ['a tile of another size', { tile: { w: 64, h: 32 }, items: [base] }, ['x'], ['manifest tile 64x32 != 32x16']],
    ['an item without id', { items: [{ placement: 'floor' }, base] }, ['x'], ['item without id']],
    ['a bad placement', { items: [{ id: 'y', placement: 'roof' }] }, [], ['y: bad placement roof']],
  ])('%s', (_name, json, ids, errors) => {
    const got = validateFurnitureManifest(json);
    expect(got.items.map((d) => d.id)).toEqual(ids);
    expect(got.errors).toEqual(errors);
  });

  it.each([
    [
      'counter',
      { placement: 'floor', w: 32, h: 41, footprint: { w: 1, d: 1 }, anchor: { x: 16, y: 25 }, surfaceHeight: 24, facings: 4 },
    ],
    ['pastry_case', { w: 48, h: 51, footprint: { w: 2, d: 1 }, anchor: { x: 16, y: 27 }, surfaceHeight: 26 }],
    ['rug', { w: 64, h: 33, footprint: { w: 2, d: 2 }, anchor: { x: 32, y: 1 }, walkable: true, napSpot: true, facings: 1 }],
    ['coffee_machine', { placement: 'surface', frames: 3, frameMs: 250, w: 32, h: 43 }],
    ['wall_clock', { placement: 'wall', w: 16, h: 23, anchor: { x: 0, y: 15 }, mountY: 44, facings: 1 }],
    [
      'wall_bridge',
      {
        footprint: { w: 3, d: 1 },
        mountY: 40,
        perches: [
          { u: 0.33, v: 0.38, z: 3, pose: 'sit' },
          { u: 1.5, v: 0.38, z: -1, pose: 'sleep' },
          { u: 2.67, v: 0.38, z: 3, pose: 'sit' },
        ],
      },
    ],
    [
      'corner_climber',
      {
        h: 82,
        anchor: { x: 16, y: 66 },
        perches: [
          { u: 0.56, v: 0.3, z: 17, pose: 'sit' },
          { u: 0.3, v: 0.56, z: 35, pose: 'sit' },
          { u: 0.33, v: 0.33, z: 53 },
        ],
        backPerches: [],
      },
    ],
    ['string_lights', { frames: 2, frameMs: 700, w: 32, h: 28, footprint: { w: 2, d: 1 }, mountY: 58 }],
    ['cocoa_bar', { placement: 'surface', frames: 3, h: 38, anchor: { x: 16, y: 22 }, facings: 4 }],
  ])('manifest row %s', (id, fields) => {
    expect(validateFurnitureManifest(furnitureManifest).items.find((d) => d.id === id)).toMatchObject({
      ...fields,
      file: `furniture/${id}.png`,
    });
  });

  it('normalises numbers, perches and back perches', () => {
    const [d] = validateFurnitureManifest({
      items: [
        {
          ...base,
          frames: 0,
          w: 'wide',
          perches: [
            { u: 0.5, v: 0.5, z: 'high' },
            { u: 0.2, v: 0.3, z: 4, pose: 'lie' },
          ],
          backPerches: [],
        },
      ],
    }).items;
    expect(d).toMatchObject({ frames: 1, w: 0, footprint: { w: 1, d: 1 }, perches: [{ u: 0.2, v: 0.3, z: 4 }], backPerches: [] });
    expect(d!.perches![0]!.pose).toBeUndefined();
  });

  it('an igloo seen from behind offers no perch; a turned four-facing tower uses its back perches', () => {
    const { items } = validateFurnitureManifest(furnitureManifest);
    const igloo = items.find((d) => d.id === 'igloo_cave')!;
    const item = { uid: 'i', defId: 'igloo_cave', gx: 0, gy: 0, flip: false };
    expect(perchesFor(item, igloo)).toHaveLength(1);
    expect(perchesFor({ ...item, facing: 2 }, igloo)).toEqual([]);
    const tower = items.find((d) => d.id === 'cat_tower')!;
    expect(perchesFor({ ...item, defId: 'cat_tower', facing: 3, flip: true }, tower)).toEqual([
      { u: 0.72, v: 0.25, z: 37, pose: 'sit' },
      { u: 0.66, v: 0.66, z: 59, pose: 'sleep' },
    ]);
  });
});

describe('sprite library', () => {
  const solid = (w: number, h: number) => {
    const b = new PixelBuffer(w, h);
    for (let y = 2; y < h - 2; y++) for (let x = 2; x < w - 2; x++) b.set(x, y, 0x336699);
    return b;
  };

  it('cuts front and back frames; a short picture is reported and its back stays transparent', async () => {
    const manifest = { items: [{ ...base, w: 32, h: 20, facings: 4, anchor: { x: 16, y: 4 } }] };
    const lib = await buildSpriteLibrary({
      manifest,
      images: { '/assets/iso/furniture/x.png': 'x' },
      decode: async () => solid(48, 20),
      log: () => {},
    });
    expect(lib.errors).toEqual(['x: PNG 48x20 smaller than 2×32x20']);
    const e = lib.byId.get('x')!;
    expect(e.placeholder).toBe(false);
    expect(e.orient[2].frames[0]!.alpha(20, 10)).toBe(0);
    expect(e.orient[1].anchor).toEqual({ x: 16, y: 4 });
    expect(lib.byId.has('souvenir_shelf')).toBe(true);
  });

  it('a missing or undecodable picture becomes a placeholder with the error named', async () => {
    const manifest = {
      items: [
        { ...base, id: 'cat_tree', file: 'furniture/cat_tree.png' },
        { ...base, id: 'chair', file: 'furniture/chair.png' },
      ],
    };
    const lib = await buildSpriteLibrary({
      manifest,
      images: { '/assets/iso/furniture/chair.png': 'bad' },
      decode: async (src) => {
        throw new Error(`failed to load ${src}`);
      },
      log: () => {},
    });
    expect(lib.errors).toEqual([
      'cat_tree: no PNG for "furniture/cat_tree.png" (placeholder used)',
      'chair: failed to load bad (placeholder used)',
    ]);
    expect(lib.byId.get('cat_tree')).toMatchObject({ placeholder: true, height: 26 });
  });

  it('placeholders: a wall window panel and a sage tree box', () => {
    const { items } = validateFurnitureManifest(furnitureManifest);
    const win = placeholderEntry(items.find((d) => d.id === 'window')!);
    expect([win.def.w, win.def.h, win.height]).toEqual([34, 48, 30]);
    const tree = placeholderEntry(items.find((d) => d.id === 'cat_tree')!);
    const top = tree.orient[0].frames[0]!;
    expect(top.rgb(17, 6)).toBe(namedColour('sprite-sage'));
  });

  it('repaints a one-sided piece in place and refuses others', async () => {
    const manifest = {
      items: [
        { ...base, w: 8, h: 8, facings: 2 },
        { ...base, id: 'two', file: 'furniture/two.png', w: 8, h: 8, facings: 4 },
      ],
    };
    const lib = await buildSpriteLibrary({
      manifest,
      images: { '/assets/iso/furniture/x.png': 'a', '/assets/iso/furniture/two.png': 'b' },
      decode: async () => solid(16, 8),
      log: () => {},
    });
    const one = lib.byId.get('x')!;
    const frame = one.orient[0].frames[0]!;
    const fresh = new PixelBuffer(8, 8);
    fresh.set(0, 0, 0xff0000);
    expect(repaintSprite(one, fresh)).toBe(true);
    expect(frame.rgb(0, 0)).toBe(0xff0000);
    expect(one.orient[1].frames[0]!.rgb(7, 0)).toBe(0xff0000);
    expect(repaintSprite(one, new PixelBuffer(9, 8))).toBe(false);
    expect(repaintSprite(lib.byId.get('two')!, fresh)).toBe(false);
  });

  it('souvenir shelf and icons, with the fallback tablet for an unknown id', () => {
    const shelf = souvenirShelfSprite(['nope']);
    expect([shelf.width, shelf.height]).toEqual([60, 56]);
    const tablet = souvenirIconBuffer('nope');
    expect(tablet.rgb(7, 7)).toBe(namedColour('sprite-wall-shade'));
    expect(tablet.rgb(6, 6)).toBe(namedColour('sprite-wall-cream'));
  });
});

describe('effects and history', () => {
  it('pops labels from 1 to 99999 and takes the oldest entry from a busy pool', () => {
    expect([popLabel(0.4), popLabel(250000), popLabel(12)]).toEqual(['+1', '+99999', '+12']);
    expect(takeFrom([{ t: 10 }, { t: 300 }, { t: 50 }]).t).toBe(300);
    expect(takeFrom([{ t: 10 }, { t: -1 }]).t).toBe(-1);
    expect([0, 50, 100, 200, 270].map(bounceAt)).toEqual([-4, -3, -1, 1, 0]);
  });

  it('undo and redo whole layouts; a twenty-first edit forgets the oldest', () => {
    const h = new EditHistory(20);
    const L = (n: number) => [{ uid: `u${n}`, defId: 'chair', gx: n, gy: 0, flip: false }];
    for (let i = 0; i < 21; i++) h.record(L(i));
    expect(h.size).toBe(20);
    expect(h.undo(L(99))).toEqual(L(20));
    expect(h.redo(L(20))).toEqual(L(99));
    let last;
    while (h.canUndo) last = h.undo(L(0));
    expect(last).toEqual(L(1));
  });
});

describe('edit keys', () => {
  const key = (
    k: string,
    extra: Partial<{ ctrlKey: boolean; shiftKey: boolean; altKey: boolean; repeat: boolean; target: unknown }> = {},
  ) =>
    ({
      key: k,
      ctrlKey: false,
      metaKey: false,
      altKey: false,
      shiftKey: false,
      repeat: false,
      defaultPrevented: false,
      target: { tagName: 'BODY' },
      ...extra,
    }) as Parameters<typeof editKeyAction>[0];
  const edit = { editMode: true, ghost: false, selected: true };

  it.each([
    ['Ctrl+Z undoes', key('z', { ctrlKey: true }), edit, { kind: 'undo' }],
    ['Ctrl+Shift+Z redoes', key('Z', { ctrlKey: true, shiftKey: true }), edit, { kind: 'redo' }],
    ['Escape cancels a ghost first', key('Escape'), { ...edit, ghost: true }, { kind: 'cancel' }],
    ['then clears the selection', key('Escape'), edit, { kind: 'deselect' }],
    ['R turns backwards with Shift', key('R', { shiftKey: true }), edit, { kind: 'turn', dir: -1 }],
    ['no turn on key repeat', key('r', { repeat: true }), edit, null],
    ['Delete removes', key('Delete'), edit, { kind: 'remove' }],
    ['arrows nudge', key('ArrowLeft'), edit, { kind: 'nudge', key: 'ArrowLeft' }],
    ['Enter places the ghost', key('Enter'), { ...edit, ghost: true }, { kind: 'place', shift: false }],
    ['Tab cycles', key('Tab', { shiftKey: true }), { ...edit, selected: false }, { kind: 'cycle', dir: -1 }],
    ['nothing in a text field', key('Tab', { target: { tagName: 'INPUT' } }), edit, null],
    ['nothing outside edit mode', key('Delete'), { editMode: false, ghost: false, selected: true }, null],
    ['Alt does nothing', key('r', { altKey: true }), edit, null],
  ])('%s', (_name, e, state, action) => {
    expect(editKeyAction(e, state)).toEqual(action);
  });
});
