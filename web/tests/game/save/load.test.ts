import { describe, expect, it, vi } from 'vitest';
import {
  migrateSave,
  migrateV1,
  newSave,
  NewerSaveError,
  parseSave,
  parseSaveText,
  SaveMigrationError,
  starterLayout,
  type SaveMigration,
} from '../../../src/game/save/load';

const now = Date.parse('2026-03-10T05:17:12Z');

describe('parseSaveText inputs', () => {
  it.each([
    ['absent text', undefined, { status: 'fresh' }],
    ['white space', '  \n ', { status: 'fresh' }],
    ['JSON null', 'null', { status: 'fresh' }],
    ['a newer version', '{"version":3}', { status: 'corrupt', newer: true, error: 'save version 3 is newer than this build' }],
    [
      'a fractional newer version',
      '{"version":2.5}',
      { status: 'corrupt', newer: true, error: 'save version 2.5 is newer than this build' },
    ],
    ['a version text', '{"version":"2"}', { status: 'corrupt', error: 'no migration from version 0' }],
    ['a list', '[]', { status: 'corrupt', error: 'save is not an object' }],
    ['a number', '42', { status: 'corrupt', error: 'save is not an object' }],
  ])('%s', (_name, text, expected) => {
    const result = parseSaveText(text, now);
    expect(result).toEqual({ save: newSave(now), ...expected });
  });

  it('reports unparsable text with the parser message', () => {
    const result = parseSaveText('{', now);
    expect(result.status).toBe('corrupt');
    expect(result.error).toMatch(/^invalid JSON: .+/);
    expect(result.newer).toBeUndefined();
  });
});

describe('newSave and the starter layout', () => {
  it('builds the new café', () => {
    const save = newSave(now);
    expect(save.createdAt).toBe('2026-03-10T05:17:12.000Z');
    expect(save.cats).toEqual({ mochi: { status: 'resident', visits: 0, bond: 0, outfit: {}, name: 'Mochi' } });
    expect(save.cafe).toEqual({ size: 6, placed: starterLayout(), featured: [], away: [] });
    expect(save.settings).not.toHaveProperty('updateNotify');
    expect(parseSave(save, now)).toEqual({ save, status: 'ok' });
  });

  it('hands out separate starter lists', () => {
    const a = starterLayout();
    a[0]!.gx = 5;
    a.pop();
    expect(starterLayout()).toHaveLength(10);
    expect(starterLayout()[0]!.gx).toBe(0);
    expect(newSave(now).cafe.placed[0]!.gx).toBe(0);
  });
});

const v1 = () => ({
  version: 1,
  createdAt: '2025-06-01T10:00:00.000Z',
  lastSeenAt: '2025-06-02T10:00:00.000Z',
  beans: 40,
  lifetime: { focusSeconds: 100, beansEarned: 90, visits: 1, pets: 0 },
  hourBucket: { hourStartIso: '2025-06-02T10:00:00.000Z', beansThisHour: 0 },
  cats: { mochi: { status: 'resident', visits: 0, bond: 0, outfit: {}, name: 'Mochi' } },
  cafe: {
    tiles: 9,
    placed: [
      { decorId: 'sun-lamp', tile: 4 },
      { decorId: 7, tile: 1 },
    ],
  },
  ownedDecor: ['sun-lamp', 'sun-lamp', 'rug'],
  pendingReceipt: {
    gifts: [
      { kind: 'decor', id: 'potted-plant' },
      { kind: 'beans', amount: 3 },
      { kind: 'decor', id: 9 },
    ],
  },
});

describe('migrateV1', () => {
  it('maps a version-1 record', () => {
    const input = v1();
    const before = structuredClone(input);
    expect(migrateV1(structuredClone(input))).toEqual({
      version: 1,
      createdAt: '2025-06-01T10:00:00.000Z',
      lastSeenAt: '2025-06-02T10:00:00.000Z',
      beans: 40,
      lifetime: { focusSeconds: 100, beansEarned: 90, visits: 1, pets: 0 },
      hourBucket: { hourStartIso: '2025-06-02T10:00:00.000Z', beansThisHour: 0 },
      cats: { mochi: { status: 'resident', visits: 0, bond: 0, outfit: {}, name: 'Mochi' } },
      pendingReceipt: {
        gifts: [
          { kind: 'decor', id: 'potted_plant' },
          { kind: 'beans', amount: 3 },
          { kind: 'decor', id: 9 },
        ],
      },
      cafe: { size: 6, placed: starterLayout() },
      ownedFurniture: { floor_lamp: 2, rug: 1 },
      purchased: {},
    });
    migrateV1(input);
    expect(input).toEqual(before);
  });

  it.each([
    [
      'only placed pieces count too',
      { ownedDecor: ['rug'], cafe: { placed: [{ decorId: 'cushion' }, { decorId: 'cushion' }] } },
      { rug: 1, cushion: 2 },
    ],
    [
      'placed beats owned when larger',
      { ownedDecor: ['rug'], cafe: { placed: [{ decorId: 'rug' }, { decorId: 'rug' }] } },
      { rug: 2 },
    ],
    ['wrong types are skipped', { ownedDecor: 'rug', cafe: { placed: 'x' } }, {}],
  ])('%s', (_name, record, owned) => {
    expect(migrateV1(record).ownedFurniture).toEqual(owned);
  });

  it('loads through parseSave as migrated', () => {
    const result = parseSave(v1(), now);
    expect(result.status).toBe('migrated');
    expect(result.save.ownedFurniture).toEqual({ floor_lamp: 2, rug: 1 });
    expect(result.save.cafe).toEqual({ size: 6, placed: starterLayout(), featured: [], away: [] });
    expect(result.save.purchased).toEqual({});
    expect(result.save.version).toBe(2);
  });

  it('a version-1 record without lifetime is corrupt at "lifetime"', () => {
    const { lifetime: _gone, ...record } = v1();
    const result = parseSave(record, now);
    expect(result.status).toBe('corrupt');
    expect(result.error).toMatch(/^lifetime: /);
  });
});

describe('migrateSave', () => {
  it('runs every step in order and stamps each version', () => {
    const step0 = vi.fn((r: Record<string, unknown>) => ({ ...r, zero: true }));
    const step1 = vi.fn((r: Record<string, unknown>) => ({ ...r, one: r.version }));
    const migrations: SaveMigration[] = [
      { from: 1, up: step1 },
      { from: 0, up: step0 },
    ];
    expect(migrateSave({}, migrations)).toEqual({ data: { zero: true, one: 1, version: 2 }, migrated: true });
    expect(step0).toHaveBeenCalledTimes(1);
    expect(step1).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['null', null, SaveMigrationError, 'save is not an object'],
    ['newer', { version: 4 }, NewerSaveError, 'save version 4 is newer than this build'],
    ['gap', { version: -1 }, SaveMigrationError, 'no migration from version -1'],
  ])('%s throws', (_name, value, kind, message) => {
    expect(() => migrateSave(value)).toThrow(kind);
    expect(() => migrateSave(value)).toThrow(message);
  });

  it('version 2 passes without migrating', () => {
    expect(migrateSave({ version: 2 }).migrated).toBe(false);
  });
});
