import { describe, expect, it, vi } from 'vitest';
import { newSave, type SaveData } from '../../src/game/save';
import {
  hostedSaveScheduler,
  openHostedSaveDoc,
  pickNewerSave,
  type HostedDocHandle,
  type HostedSaveRecord,
} from '../../src/storage/hostedStore';
import { FakeClock } from '../game/persistence/support/fakes';

const T = Date.UTC(2026, 2, 1, 10);

function save(focus: number, lastSeen: string, beans = 0): SaveData {
  const s = newSave(T);
  s.lifetime.focusSeconds = focus;
  s.lastSeenAt = lastSeen;
  s.beans = beans;
  return s;
}

class FakeDoc implements HostedDocHandle {
  stored: HostedSaveRecord | null = null;
  sets: HostedSaveRecord[] = [];
  failWith: unknown = null;
  holds: (() => void)[] = [];
  hold = false;
  async get() {
    if (this.failWith) throw this.failWith;
    return { exists: this.stored !== null, data: () => this.stored };
  }
  async set(record: HostedSaveRecord) {
    if (this.hold) await new Promise<void>((r) => this.holds.push(r));
    this.sets.push(record);
    if (this.failWith) throw this.failWith;
    this.stored = record;
  }
}

function setup() {
  const clock = new FakeClock();
  const doc = new FakeDoc();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  const { backend, scheduler } = hostedSaveScheduler(doc, { now: clock.now, timers: clock, wallNow: () => T });
  return { clock, doc, backend, scheduler };
}

describe('pickNewerSave', () => {
  it.each([
    ['more remote focus', save(10, '2026-03-01T10:00:00.000Z'), save(11, '2026-03-01T09:00:00.000Z'), 'remote'],
    ['more local focus', save(12, '2026-03-01T09:00:00.000Z'), save(11, '2026-03-01T10:00:00.000Z'), 'local'],
    ['equal focus, remote a minute later', save(5, '2026-03-01T10:00:00.000Z'), save(5, '2026-03-01T10:01:00.000Z'), 'remote'],
    ['equal focus and time', save(5, '2026-03-01T10:00:00.000Z'), save(5, '2026-03-01T10:00:00.000Z'), 'local'],
  ] as const)('%s → %s', (_name, local, remote, want) => {
    expect(pickNewerSave(local, remote)).toBe(want);
  });
});

describe('the hosted copy behind the save scheduler', () => {
  it('reads the stored save and skips writing the same text back', async () => {
    const { doc, backend, scheduler } = setup();
    const remote = save(30, '2026-03-01T10:00:00.000Z', 9);
    doc.stored = { format: 1, json: JSON.stringify(remote), focusSeconds: 30, lastSeenAt: remote.lastSeenAt, savedAt: '' };
    expect((await backend.loadRemote())?.save).toEqual(remote);
    scheduler.request(remote);
    await scheduler.flush();
    expect(doc.sets).toHaveLength(0);
  });

  it('treats a missing, textless or unreadable record as no remote save', async () => {
    const { doc, backend } = setup();
    expect(await backend.loadRemote()).toBeNull();
    doc.stored = { format: 1, json: '{nope', focusSeconds: 0, lastSeenAt: '', savedAt: '' };
    expect(await backend.loadRemote()).toBeNull();
    doc.failWith = { code: 'unavailable' };
    expect(await backend.loadRemote()).toBeNull();
    expect(backend.disabled).toBe(false);
  });

  it('writes at most once per 15 s; a request during a write goes after it', async () => {
    const { clock, doc, scheduler } = setup();
    scheduler.request(save(1, '2026-03-01T10:00:00.000Z', 1));
    await clock.advanceTo(0);
    expect(doc.sets.map((r) => JSON.parse(r.json).beans)).toEqual([1]);
    expect(doc.sets[0]).toMatchObject({
      format: 1,
      focusSeconds: 1,
      lastSeenAt: '2026-03-01T10:00:00.000Z',
      savedAt: new Date(T).toISOString(),
    });
    doc.hold = true;
    scheduler.request(save(2, '2026-03-01T10:00:00.000Z', 2));
    await clock.advanceTo(15_000);
    scheduler.request(save(3, '2026-03-01T10:00:00.000Z', 3));
    await clock.advanceTo(20_000);
    expect(doc.holds).toHaveLength(1);
    doc.hold = false;
    doc.holds.shift()!();
    await clock.advanceTo(29_999);
    expect(doc.sets.map((r) => JSON.parse(r.json).beans)).toEqual([1, 2]);
    await clock.advanceTo(30_000);
    expect(doc.sets.map((r) => JSON.parse(r.json).beans)).toEqual([1, 2, 3]);
  });

  it('keeps a failed save pending, and stops for good on a fatal code', async () => {
    const { clock, doc, backend, scheduler } = setup();
    doc.failWith = { code: 'deadline_exceeded' };
    scheduler.request(save(1, '2026-03-01T10:00:00.000Z', 1));
    await clock.advanceTo(0);
    doc.failWith = null;
    await clock.advanceTo(15_000);
    expect(doc.stored && JSON.parse(doc.stored.json).beans).toBe(1);
    doc.failWith = { code: 'quota_exceeded' };
    scheduler.request(save(2, '2026-03-01T10:00:00.000Z', 2));
    await clock.advanceTo(30_000);
    expect(backend.disabled).toBe(true);
    doc.failWith = null;
    scheduler.request(save(3, '2026-03-01T10:00:00.000Z', 3));
    await clock.advanceTo(60_000);
    expect(doc.sets).toHaveLength(3);
  });
});

describe('openHostedSaveDoc', () => {
  it('opens the user document, or nothing without the platform or a user', async () => {
    const paths: string[] = [];
    const platform = (id: string) => ({
      use: async (name: string) =>
        name === 'db' ? { doc: (path: string) => (paths.push(path), new FakeDoc()) } : { id: async () => id },
    });
    expect(await openHostedSaveDoc(platform('u42'))).not.toBeNull();
    expect(paths).toEqual(['data/users/u42/sorvane-save']);
    expect(await openHostedSaveDoc(platform(''))).toBeNull();
    expect(await openHostedSaveDoc(null)).toBeNull();
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(
      await openHostedSaveDoc({
        use: async () => {
          throw new Error('down');
        },
      }),
    ).toBeNull();
  });
});
