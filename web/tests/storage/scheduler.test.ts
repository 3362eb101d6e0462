import { describe, expect, it, vi } from 'vitest';
import { newSave, type SaveData } from '../../src/game/save';
import { LocalSaveBackend, MemorySaveBackend, type StorageBackend } from '../../src/storage/backends';
import { SaveScheduler } from '../../src/storage/scheduler';
import { FakeClock, MemoryStorage } from '../game/persistence/support/fakes';

function saveAt(beans: number): SaveData {
  const save = newSave(Date.UTC(2026, 0, 1));
  save.beans = beans;
  return save;
}

/** An asynchronous back end that records each write and can be told to fail or hold. */
class RecordingBackend implements StorageBackend {
  readonly kind = 'memory';
  writes: { at: number; beans: number }[] = [];
  fail = false;
  holds: (() => void)[] = [];
  hold = false;
  constructor(private readonly clock: FakeClock) {}
  async load() {
    return new MemorySaveBackend().load();
  }
  async save(save: SaveData): Promise<void> {
    if (this.hold) await new Promise<void>((r) => this.holds.push(r));
    if (this.fail) throw new Error('disk full');
    this.writes.push({ at: this.clock.t, beans: save.beans });
  }
  async clear() {}
}

function setup() {
  const clock = new FakeClock();
  const backend = new RecordingBackend(clock);
  const log = vi.fn();
  const scheduler = new SaveScheduler(backend, { now: clock.now, timers: clock, log });
  return { clock, backend, scheduler, log };
}

describe('SaveScheduler', () => {
  it('writes a first request on the next turn, then coalesces a burst into one write ten seconds later', async () => {
    const { clock, backend, scheduler } = setup();
    scheduler.request(saveAt(0));
    await clock.advanceTo(0);
    expect(backend.writes).toEqual([{ at: 0, beans: 0 }]);
    for (const [t, beans] of [
      [1_000, 1],
      [5_000, 5],
      [9_000, 9],
    ] as const) {
      await clock.advanceTo(t);
      scheduler.request(saveAt(beans));
    }
    await clock.advanceTo(9_999);
    expect(backend.writes).toHaveLength(1);
    await clock.advanceTo(10_000);
    expect(backend.writes).toEqual([
      { at: 0, beans: 0 },
      { at: 10_000, beans: 9 },
    ]);
    await clock.advanceTo(60_000);
    expect(backend.writes).toHaveLength(2);
  });

  it('a flush with nothing pending writes nothing and does not delay the next request', async () => {
    const { clock, backend, scheduler } = setup();
    await clock.advanceTo(50_000);
    await scheduler.flush();
    expect(backend.writes).toEqual([]);
    scheduler.request(saveAt(3));
    await clock.advanceTo(50_000);
    expect(backend.writes).toEqual([{ at: 50_000, beans: 3 }]);
  });

  it('flush writes the pending save at once and cancel drops it', async () => {
    const { clock, backend, scheduler } = setup();
    scheduler.request(saveAt(1));
    await clock.advanceTo(0);
    scheduler.request(saveAt(2));
    await scheduler.flush();
    expect(backend.writes.map((w) => w.beans)).toEqual([1, 2]);
    scheduler.request(saveAt(3));
    scheduler.cancel();
    await clock.advanceTo(100_000);
    expect(backend.writes.map((w) => w.beans)).toEqual([1, 2]);
    expect(clock.timers).toBe(0);
  });

  it('keeps a failed write pending until a newer save replaces it', async () => {
    const { clock, backend, scheduler, log } = setup();
    backend.fail = true;
    scheduler.request(saveAt(1));
    await clock.advanceTo(0);
    expect(log).toHaveBeenCalledWith('[persistence] save failed', expect.any(Error));
    expect(scheduler.hasPending).toBe(true);
    backend.fail = false;
    await clock.advanceTo(10_000);
    expect(backend.writes).toEqual([{ at: 10_000, beans: 1 }]);

    backend.fail = true;
    scheduler.request(saveAt(2));
    await clock.advanceTo(20_000);
    scheduler.request(saveAt(3));
    backend.fail = false;
    await clock.advanceTo(30_000);
    expect(backend.writes.map((w) => w.beans)).toEqual([1, 3]);
  });

  it('reports how every write ended, asynchronous and local, so the player can be told', async () => {
    const { clock, backend, scheduler } = setup();
    const outcomes: string[] = [];
    const off = scheduler.onOutcome((o) => outcomes.push(o.ok ? 'ok' : String(o.error)));
    backend.fail = true;
    scheduler.request(saveAt(1));
    await clock.advanceTo(0);
    await clock.advanceTo(10_000); // the kept save is tried again
    backend.fail = false;
    await clock.advanceTo(20_000);
    expect(outcomes).toEqual(['Error: disk full', 'Error: disk full', 'ok']);
    off();

    const storage = new MemoryStorage();
    const local = new SaveScheduler(new LocalSaveBackend(storage, clock.now, () => {}), { now: clock.now, timers: clock });
    const seen: boolean[] = [];
    local.onOutcome((o) => seen.push(o.ok));
    storage.failWrites = true;
    local.request(saveAt(2));
    void local.flush();
    storage.failWrites = false;
    local.request(saveAt(3));
    void local.flush();
    expect(seen).toEqual([false, true]);
  });

  it('chains writes: a second flush starts only after the first write settled', async () => {
    const { clock, backend, scheduler } = setup();
    backend.hold = true;
    scheduler.request(saveAt(1));
    const first = scheduler.flush();
    scheduler.request(saveAt(2));
    const second = scheduler.flush();
    await clock.advanceTo(0);
    expect(backend.holds).toHaveLength(1);
    backend.hold = false;
    backend.holds.shift()!();
    await Promise.all([first, second]);
    expect(backend.writes.map((w) => w.beans)).toEqual([1, 2]);
  });

  it('tells listeners of every write, surviving a throwing one', async () => {
    const { scheduler, log } = setup();
    const seen: number[] = [];
    scheduler.onWrite(() => {
      throw new Error('boom');
    });
    const off = scheduler.onWrite((s) => seen.push(s.beans));
    scheduler.request(saveAt(4));
    await scheduler.flush();
    off();
    scheduler.request(saveAt(5));
    await scheduler.flush();
    expect(seen).toEqual([4]);
    expect(log).toHaveBeenCalledWith('[persistence] onWrite listener failed', expect.any(Error));
  });

  it('writes synchronously with local storage and keeps a failed local write pending', async () => {
    const clock = new FakeClock();
    const storage = new MemoryStorage();
    const scheduler = new SaveScheduler(new LocalSaveBackend(storage, clock.now, () => {}), { now: clock.now, timers: clock });
    scheduler.request(saveAt(7));
    void scheduler.flush();
    expect(JSON.parse(storage.getItem('sorvane.save')!).beans).toBe(7);
    storage.failWrites = true;
    scheduler.request(saveAt(8));
    void scheduler.flush();
    expect(scheduler.hasPending).toBe(true);
  });

  it('flushes on page hide, before unload, freeze and when the document turns hidden', async () => {
    const { backend, scheduler } = setup();
    const win = new EventTarget();
    const doc = Object.assign(new EventTarget(), { visibilityState: 'visible' });
    const detach = scheduler.attachUnload(win, doc);
    const events: [EventTarget, string][] = [
      [win, 'pagehide'],
      [win, 'beforeunload'],
      [doc, 'freeze'],
      [doc, 'visibilitychange'],
    ];
    let n = 0;
    doc.visibilityState = 'visible';
    scheduler.request(saveAt(100));
    doc.dispatchEvent(new Event('visibilitychange'));
    await Promise.resolve();
    expect(backend.writes).toHaveLength(0);
    doc.visibilityState = 'hidden';
    for (const [target, type] of events) {
      scheduler.request(saveAt(++n));
      target.dispatchEvent(new Event(type));
      await new Promise((r) => setTimeout(r, 0));
    }
    expect(backend.writes.map((w) => w.beans)).toEqual([1, 2, 3, 4]);
    detach();
    scheduler.request(saveAt(9));
    win.dispatchEvent(new Event('pagehide'));
    await new Promise((r) => setTimeout(r, 0));
    expect(backend.writes).toHaveLength(4);
  });
});
