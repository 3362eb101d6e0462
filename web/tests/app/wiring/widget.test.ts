import { describe, expect, it, vi } from 'vitest';
import { buildWidgetSnapshot, bytesToBase64, createSnapshotWriter, type WidgetSnapshot } from '../../../src/app/wiring/widget';
import { newSave } from '../../../src/game/save';

const content = {
  cats: [
    { id: 'a', name: 'Ash', starter: false },
    { id: 'b', name: 'Bo', starter: false },
    { id: 'm', name: 'Mochi', starter: true },
  ],
};

function cafe() {
  const save = newSave(Date.parse('2026-03-02T10:00:00Z'));
  const cat = (name: string, status: 'resident' | 'seen') => ({ status, visits: 1, bond: 0, outfit: {}, name });
  save.cats = {
    a: cat('Ash', 'resident'),
    b: cat('', 'resident'),
    m: cat('Mo', 'resident'),
    own1: cat('Pepper', 'resident'),
    x: cat('X', 'seen'),
  };
  return save;
}

describe('widget snapshot', () => {
  it('lists the starter first and the own cat last, three names, four residents', () => {
    const s = buildWidgetSnapshot(cafe(), content, Date.parse('2026-03-02T11:00:00Z'));
    expect(s.residentCount).toBe(4);
    expect(s.residentNames).toEqual(['Mo', 'Ash', 'Bo']);
    expect(Object.keys(s)).toEqual([
      'schema',
      'generatedAt',
      'lastSeenAt',
      'beans',
      'residentCount',
      'residentNames',
      'todayFocusSeconds',
      'todayFocusLabel',
      'lifetimeFocusSeconds',
      'cafeSize',
      'paused',
      'receiptPending',
      'errand',
      'image',
    ]);
    expect(s.paused).toBe(true);
    expect(s.image).toBeNull();
  });

  it('writes at most one snapshot per five minutes and retries after a failing sink', async () => {
    let t = 0;
    const warn = vi.fn();
    const got: WidgetSnapshot[] = [];
    let fail = true;
    const canvas = {
      width: 204,
      height: 186,
      toBlob: (cb: (b: Blob | null) => void) => cb(new Blob([new Uint8Array([1, 2, 3])])),
    };
    const write = createSnapshotWriter({
      content,
      render: () => canvas,
      sink: async (s) => {
        if (fail) throw new Error('bridge gone');
        got.push(s);
      },
      now: () => t,
      warn,
    });
    await write(cafe());
    expect(warn).toHaveBeenCalledWith('[widget] snapshot store failed', expect.any(Error));
    fail = false;
    t = 60_000;
    await write(cafe());
    expect(got).toHaveLength(0);
    t = 300_000;
    await write(cafe());
    expect(got).toHaveLength(1);
    expect(got[0]!.image).toMatchObject({ width: 204, height: 186 });
  });

  it('a render failure is logged and the snapshot goes without a picture', async () => {
    const warn = vi.fn();
    const got: [WidgetSnapshot, Blob | null][] = [];
    const write = createSnapshotWriter({
      content,
      render: () => {
        throw new Error('no gl');
      },
      sink: async (s, png) => {
        got.push([s, png]);
      },
      warn,
    });
    await write(cafe());
    expect(warn).toHaveBeenCalledWith('[widget] snapshot render failed', expect.any(Error));
    expect(got[0]![0].image).toBeNull();
    expect(got[0]![1]).toBeNull();
  });

  it('encodes large pictures as standard base64', () => {
    const bytes = new Uint8Array(70_000).map((_, i) => i % 251);
    expect(bytesToBase64(bytes)).toBe(Buffer.from(bytes).toString('base64'));
  });
});
