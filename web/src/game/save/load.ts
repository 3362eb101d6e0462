// Turns whatever storage hands over into a playable record, and says how sure it
// is. Nothing here throws to the caller: every path ends with a record.
import type { PlacedItem } from './cafe';
import { emptyLifetime } from './lifetime';
import { emptyProgress } from './progress';
import { validateSave, SAVE_VERSION, type SaveData } from './saveData';
import { defaultSettings } from './settings';
import { emptyTransactions } from './transactions';
import { isRecord, putEntry, type JsonRecord } from './values';
import { defaultWindowPrefs } from './windowPrefs';

export type SaveLoadStatus = 'fresh' | 'ok' | 'migrated' | 'corrupt';

export interface SaveLoadResult {
  save: SaveData;
  status: SaveLoadStatus;
  /** Why the input was unusable; only with "corrupt". */
  error?: string;
  /** The input is a save of a later record version; only with "corrupt". */
  newer?: true;
}

export class SaveMigrationError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'SaveMigrationError';
  }
}

export class NewerSaveError extends SaveMigrationError {
  constructor(message: string) {
    super(message);
    this.name = 'NewerSaveError';
  }
}

export interface SaveMigration {
  from: number;
  up: (record: JsonRecord) => JsonRecord;
}

/** The start of the local hour containing `ms`. */
export function hourStart(ms: number): Date {
  const d = new Date(ms);
  d.setMinutes(0, 0, 0);
  return d;
}

/** The ten starter pieces; the café code refers to them by position, so the order is fixed. */
export function starterLayout(): PlacedItem[] {
  return [
    { uid: 'starter-counter-corner', defId: 'counter_corner', gx: 0, gy: 0, flip: false },
    { uid: 'starter-counter-1', defId: 'counter', gx: 1, gy: 0, flip: false },
    { uid: 'starter-counter-2', defId: 'counter', gx: 2, gy: 0, flip: false },
    { uid: 'starter-coffee', defId: 'coffee_machine', gx: 1, gy: 0, flip: false, on: 'starter-counter-1' },
    { uid: 'starter-table', defId: 'round_table', gx: 3, gy: 3, flip: false },
    { uid: 'starter-chair', defId: 'chair', gx: 4, gy: 3, flip: false },
    { uid: 'starter-plant', defId: 'potted_plant', gx: 3, gy: 3, flip: false, on: 'starter-table' },
    { uid: 'starter-window', defId: 'window', gx: 0, gy: 2, flip: false, wall: 'left' },
    { uid: 'starter-shelf', defId: 'wall_shelf', gx: 4, gy: 0, flip: false, wall: 'right' },
    { uid: 'starter-cat-bed', defId: 'cat_bed', gx: 0, gy: 4, flip: false },
  ];
}

export function newSave(now: Date | number = Date.now()): SaveData {
  const ms = typeof now === 'number' ? now : now.getTime();
  const t = new Date(ms).toISOString();
  return {
    version: SAVE_VERSION,
    createdAt: t,
    lastSeenAt: t,
    beans: 0,
    lifetime: emptyLifetime(),
    hourBucket: { hourStartIso: hourStart(ms).toISOString(), beansThisHour: 0 },
    window: { ...defaultWindowPrefs },
    cafe: { size: 6, placed: starterLayout(), featured: [], away: [] },
    ownedFurniture: {},
    purchased: {},
    ownedThemes: [],
    ownedOutfits: [],
    cats: { mochi: { status: 'resident', visits: 0, bond: 0, outfit: {}, name: 'Mochi' } },
    settings: { ...defaultSettings },
    achievements: [],
    unlockedAt: {},
    progress: emptyProgress(),
    transactions: emptyTransactions(),
  };
}

/** Version-1 decor ids that changed; every other id carries over. */
export const decorIdMap: Readonly<Record<string, string>> = {
  cushion: 'cushion',
  'potted-plant': 'potted_plant',
  bookshelf: 'bookshelf',
  'coffee-machine': 'coffee_machine',
  'sun-lamp': 'floor_lamp',
  'yarn-basket': 'yarn_basket',
};

const mapDecorId = (id: string): string => (Object.hasOwn(decorIdMap, id) ? decorIdMap[id]! : id);

/**
 * Version 1 kept the room as tile numbers; the room is not rebuilt: every old
 * piece goes to storage and the café starts from the starter layout.
 */
export function migrateV1(record: JsonRecord): JsonRecord {
  const { cafe, ownedDecor, ...rest } = record;
  const owned = new Map<string, number>();
  if (Array.isArray(ownedDecor)) {
    for (const id of ownedDecor) if (typeof id === 'string') owned.set(mapDecorId(id), (owned.get(mapDecorId(id)) ?? 0) + 1);
  }
  const placed = new Map<string, number>();
  if (isRecord(cafe) && Array.isArray(cafe.placed)) {
    for (const entry of cafe.placed) {
      if (isRecord(entry) && typeof entry.decorId === 'string') {
        const id = mapDecorId(entry.decorId);
        placed.set(id, (placed.get(id) ?? 0) + 1);
      }
    }
  }
  const ownedFurniture: Record<string, number> = {};
  for (const [id, n] of owned) putEntry(ownedFurniture, id, Math.max(n, placed.get(id) ?? 0));
  for (const [id, n] of placed) if (!owned.has(id)) putEntry(ownedFurniture, id, n);

  const out: JsonRecord = { ...rest, cafe: { size: 6, placed: starterLayout() }, ownedFurniture, purchased: {} };
  const receipt = rest.pendingReceipt;
  if (isRecord(receipt) && Array.isArray(receipt.gifts)) {
    out.pendingReceipt = {
      ...receipt,
      gifts: receipt.gifts.map((gift: unknown) =>
        isRecord(gift) && gift.kind === 'decor' && typeof gift.id === 'string' ? { ...gift, id: mapDecorId(gift.id) } : gift,
      ),
    };
  }
  return out;
}

export const saveMigrations: readonly SaveMigration[] = [{ from: 1, up: migrateV1 }];

export function migrateSave(
  value: unknown,
  migrations: readonly SaveMigration[] = saveMigrations,
): { data: JsonRecord; migrated: boolean } {
  if (!isRecord(value)) throw new SaveMigrationError('save is not an object');
  let v = typeof value.version === 'number' ? value.version : 0;
  if (v > SAVE_VERSION) throw new NewerSaveError(`save version ${v} is newer than this build`);
  let data = value;
  let migrated = false;
  while (v < SAVE_VERSION) {
    const step = migrations.find((m) => m.from === v);
    if (!step) throw new SaveMigrationError(`no migration from version ${v}`);
    data = { ...step.up(data), version: v + 1 };
    v += 1;
    migrated = true;
  }
  return { data, migrated };
}

export function parseSave(
  value: unknown,
  now: Date | number = Date.now(),
  migrations: readonly SaveMigration[] = saveMigrations,
): SaveLoadResult {
  if (value === null || value === undefined) return { save: newSave(now), status: 'fresh' };
  try {
    const { data, migrated } = migrateSave(value, migrations);
    const checked = validateSave(data);
    if (checked.ok) return { save: checked.save, status: migrated ? 'migrated' : 'ok' };
    const error = checked.problems.map((p) => `${p.path}: ${p.message}`).join('; ');
    return { save: newSave(now), status: 'corrupt', error };
  } catch (err) {
    const result: SaveLoadResult = {
      save: newSave(now),
      status: 'corrupt',
      error: err instanceof Error ? err.message : String(err),
    };
    if (err instanceof NewerSaveError) result.newer = true;
    return result;
  }
}

export function parseSaveText(
  text: string | null | undefined,
  now: Date | number = Date.now(),
  migrations: readonly SaveMigration[] = saveMigrations,
): SaveLoadResult {
  if (text === null || text === undefined || text.trim() === '') return { save: newSave(now), status: 'fresh' };
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (err) {
    return { save: newSave(now), status: 'corrupt', error: `invalid JSON: ${err instanceof Error ? err.message : String(err)}` };
  }
  return parseSave(value, now, migrations);
}
