import { describe, expect, it, vi } from 'vitest';
import { newSave, type SaveData } from '../../src/game/save';
import {
  HostSaveBackend,
  IdbSaveBackend,
  LocalSaveBackend,
  MemorySaveBackend,
  loadWithRecovery,
  type KeyValueStore,
} from '../../src/storage/backends';
import { openSaveBackend, type BackendProbes } from '../../src/storage/openBackend';
import { SaveScheduler } from '../../src/storage/scheduler';
import { MemoryKeyValueStore, MemoryStorage } from '../game/persistence/support/fakes';

const NOW = Date.UTC(2026, 4, 1, 12);
const quiet = () => {};

function saveWith(beans: number): SaveData {
  const save = newSave(Date.UTC(2026, 0, 1));
  save.beans = beans;
  return save;
}
const text = (beans: number): string => JSON.stringify(saveWith(beans));
const beansOf = (t: string | null | undefined): number | null => (t ? JSON.parse(t).beans : null);

describe('loadWithRecovery', () => {
  it('copies a main copy that is not JSON aside and recovers from backup 1', () => {
    const copies: [string, string][] = [];
    const got = loadWithRecovery('{oops', [text(5), null, null], NOW, (t, k) => copies.push([k, t]));
    expect(copies).toEqual([['sorvane.save.corrupt', '{oops']]);
    expect(got.status).toBe('migrated');
    expect(got.save.beans).toBe(5);
    expect(got.error).toMatch(/^recovered from backup 1: invalid JSON: /);
  });

  it('with no main copy, takes backup 2 when backup 1 is absent', () => {
    const got = loadWithRecovery(null, [null, text(7), text(8)], NOW, () => {
      throw new Error('nothing to copy');
    });
    expect(got).toMatchObject({ status: 'migrated', error: 'recovered from backup 2: main save missing' });
    expect(got.save.beans).toBe(7);
  });

  it('keeps a newer main copy under the newer key, then tries the backups like any unusable one', () => {
    const copies: string[] = [];
    const newer = JSON.stringify({ ...saveWith(1), version: 3 });
    const got = loadWithRecovery(newer, [null, null, null], NOW, (_t, k) => copies.push(k));
    expect(copies).toEqual(['sorvane.save.newer']);
    expect(got).toMatchObject({ status: 'corrupt', newer: true });
    const recovered = loadWithRecovery(newer, [null, text(4), null], NOW, () => {});
    expect(recovered).toMatchObject({
      status: 'migrated',
      error: expect.stringMatching(/^recovered from backup 2: save version 3/),
    });
    expect(recovered.save.beans).toBe(4);
  });
});

describe.each([
  [
    'local',
    () => {
      const storage = new MemoryStorage();
      return {
        backend: new LocalSaveBackend(storage, () => NOW, quiet),
        data: storage.data,
        fail: (on: boolean) => (storage.failWrites = on),
      };
    },
  ],
  [
    'idb',
    () => {
      const store = new MemoryKeyValueStore();
      return { backend: new IdbSaveBackend(store, () => NOW), data: store.data, fail: (on: boolean) => (store.failWrites = on) };
    },
  ],
])('%s back end', (_kind, make) => {
  it('rotates backups only when the text changes', async () => {
    const { backend, data } = make();
    await backend.save(saveWith(1));
    await backend.save(saveWith(1));
    expect([...data.keys()]).toEqual(['sorvane.save']);
    await backend.save(saveWith(2));
    await backend.save(saveWith(3));
    expect(beansOf(data.get('sorvane.save'))).toBe(3);
    expect(beansOf(data.get('sorvane.save.bak1'))).toBe(2);
    expect(beansOf(data.get('sorvane.save.bak2'))).toBe(1);
    await backend.save(saveWith(4));
    await backend.save(saveWith(5));
    expect([5, 4, 3, 2].map(String)).toEqual(
      ['sorvane.save', 'sorvane.save.bak1', 'sorvane.save.bak2', 'sorvane.save.bak3'].map((k) => String(beansOf(data.get(k)))),
    );
  });

  it('does not rotate an unreadable main copy into the backups', async () => {
    const { backend, data } = make();
    data.set('sorvane.save', '{oops');
    data.set('sorvane.save.bak1', text(9));
    const loaded = await backend.load();
    expect(loaded.save.beans).toBe(9);
    expect(data.get('sorvane.save.corrupt')).toBe('{oops');
    await backend.save(loaded.save);
    expect(beansOf(data.get('sorvane.save'))).toBe(9);
    expect(beansOf(data.get('sorvane.save.bak1'))).toBe(9);
    expect(data.has('sorvane.save.bak2')).toBe(false);
  });

  it('reports a failed write and leaves the stored copies as they were', async () => {
    const { backend, data, fail } = make();
    await backend.save(saveWith(1));
    fail(true);
    await expect(backend.save(saveWith(2))).rejects.toThrow();
    expect(beansOf(data.get('sorvane.save'))).toBe(1);
  });

  it("plays backup 1 in place of a newer build's café and saves on, the newer café kept under its own key", async () => {
    const { backend, data } = make();
    const newer = JSON.stringify({ ...saveWith(50), version: 3 });
    data.set('sorvane.save', newer);
    data.set('sorvane.save.bak1', text(9));
    const loaded = await backend.load();
    expect(loaded.status).toBe('migrated');
    expect(loaded.save.beans).toBe(9);
    expect(backend.protection).toBeNull();
    expect(backend.keptAside).toEqual({ keptAs: 'sorvane.save.newer', newer: true });
    await backend.save({ ...loaded.save, beans: 10 });
    await backend.save({ ...loaded.save, beans: 11 });
    expect(beansOf(data.get('sorvane.save'))).toBe(11);
    // The newer text never joins the rotation; its own key keeps it.
    expect(['sorvane.save.bak1', 'sorvane.save.bak2'].map((k) => beansOf(data.get(k)))).toEqual([10, 9]);
    expect(data.get('sorvane.save.newer')).toBe(newer);
  });

  it("keeps a newer build's café in place when its copy could not be kept, though a backup reads", async () => {
    const { backend, data, fail } = make();
    const newer = JSON.stringify({ ...saveWith(50), version: 3 });
    data.set('sorvane.save', newer);
    data.set('sorvane.save.bak1', text(9));
    fail(true);
    await backend.load();
    fail(false);
    expect(backend.protection).toMatchObject({ reason: 'newer' });
    await backend.save(saveWith(100));
    expect(data.get('sorvane.save')).toBe(newer);
  });

  it("never writes over a newer build's café without a backup until the player starts fresh, which keeps it first", async () => {
    const { backend, data } = make();
    const newer = JSON.stringify({ ...saveWith(50), version: 3 });
    data.set('sorvane.save', newer);
    data.set('sorvane.save.bak2', '{oops');
    const loaded = await backend.load();
    expect(loaded).toMatchObject({ status: 'corrupt', newer: true });
    expect(loaded.save.beans).toBe(0);
    expect(backend.protection).toMatchObject({ reason: 'newer' });
    for (let n = 0; n < 10; n++) await backend.save(saveWith(100 + n));
    expect(data.get('sorvane.save')).toBe(newer);
    expect(data.has('sorvane.save.bak1')).toBe(false);

    data.delete('sorvane.save.newer');
    expect(await backend.startFresh()).toEqual({ keptAs: 'sorvane.save.newer' });
    expect(data.get('sorvane.save.newer')).toBe(newer);
    await backend.save(saveWith(200));
    expect(beansOf(data.get('sorvane.save'))).toBe(200);
  });

  it('clear removes every save key', async () => {
    const { backend, data } = make();
    for (const k of ['sorvane.save', 'sorvane.save.bak1', 'sorvane.save.corrupt', 'sorvane.save.newer', 'sorvane.locale'])
      data.set(k, 'x');
    await backend.clear();
    expect([...data.keys()]).toEqual(['sorvane.locale']);
  });
});

describe('IndexedDB back end', () => {
  it('keeps two overlapping saves in order', async () => {
    // A store whose updates run strictly one after another, as transactions do.
    const inner = new MemoryKeyValueStore();
    let queue = Promise.resolve();
    const store: KeyValueStore = {
      get: (k) => inner.get(k),
      set: (k, t) => inner.set(k, t),
      remove: (k) => inner.remove(k),
      update: (keys, plan) =>
        (queue = queue.then(() => new Promise((r) => setTimeout(r, 1))).then(() => inner.update(keys, plan))),
    };
    const backend = new IdbSaveBackend(store, () => NOW);
    await backend.save(saveWith(1));
    await Promise.all([backend.save(saveWith(2)), backend.save(saveWith(3))]);
    expect([3, 2, 1]).toEqual(['sorvane.save', 'sorvane.save.bak1', 'sorvane.save.bak2'].map((k) => beansOf(inner.data.get(k))));
  });
});

describe('memory back end', () => {
  it('keeps the save for the page only', async () => {
    const backend = new MemorySaveBackend(() => NOW);
    expect((await backend.load()).status).toBe('fresh');
    await backend.save(saveWith(4));
    expect((await backend.load()).save.beans).toBe(4);
    expect((await new MemorySaveBackend(() => NOW).load()).status).toBe('fresh');
  });
});

describe('host back end', () => {
  function shell(answer: (cmd: string, args?: Record<string, unknown>) => Promise<unknown>) {
    const calls: string[] = [];
    return {
      calls,
      invoke: vi.fn(async (cmd: string, args?: Record<string, unknown>) => {
        calls.push(cmd);
        return answer(cmd, args);
      }),
    };
  }

  it('a version-3 save starts a fresh café and "save_game" is never invoked', async () => {
    const newer = { ...saveWith(50), version: 3 };
    const host = shell(async (cmd) => (cmd === 'load_game' ? newer : null));
    const log = vi.fn();
    const backend = new HostSaveBackend(host, { now: () => NOW, log });
    const loaded = await backend.load();
    expect(loaded).toMatchObject({ status: 'corrupt', newer: true });
    expect(loaded.save.beans).toBe(0);
    const scheduler = new SaveScheduler(backend);
    scheduler.request(loaded.save);
    await scheduler.flush();
    scheduler.request(saveWith(1));
    await scheduler.flush();
    expect(host.calls).toEqual(['load_game', 'take_save_notice']);
    expect(log).toHaveBeenCalledWith('[persistence] save.json is from a newer build; not overwriting it');
    expect(backend.protection).toMatchObject({ reason: 'newer' });
  });

  it('a failed "load_game" never lets a fresh café overwrite the stored save', async () => {
    const host = shell(async (cmd) => {
      if (cmd === 'load_game') throw 'permission denied';
      return null;
    });
    const backend = new HostSaveBackend(host, { now: () => NOW, log: quiet });
    const loaded = await backend.load();
    expect(loaded.status).toBe('corrupt');
    await backend.save(loaded.save);
    expect(host.calls).toEqual(['load_game']);
  });

  it('reads object and text replies and saves with the "save" argument', async () => {
    for (const reply of [saveWith(3), text(3)]) {
      const saved: unknown[] = [];
      const host = shell(async (cmd, args) => {
        if (cmd === 'save_game') saved.push(args?.save);
        return cmd === 'load_game' ? reply : null;
      });
      const backend = new HostSaveBackend(host, { now: () => NOW });
      const loaded = await backend.load();
      expect(loaded.status).toBe('ok');
      await backend.save(loaded.save);
      expect(saved).toEqual([loaded.save]);
    }
  });

  // The host's save store in miniature: save_game rotates three backups while
  // save.json reads as an object; set_aside_save moves save.json to a copy;
  // keep_saves_aside moves every generation into a folder.
  const CHAIN = ['save.json', 'save.bak1.json', 'save.bak2.json', 'save.bak3.json'];
  function hostFiles(files: Record<string, string>) {
    const calls: string[] = [];
    const invoke = async (cmd: string, args?: Record<string, unknown>): Promise<unknown> => {
      calls.push(cmd);
      if (cmd === 'load_game') return files['save.json'] ? JSON.parse(files['save.json']) : null;
      if (cmd === 'take_save_notice') return null;
      if (cmd === 'load_backups') return CHAIN.slice(1).map((name) => files[name] ?? null);
      if (cmd === 'set_aside_save') {
        files['save.corrupt.json'] = files['save.json']!;
        delete files['save.json'];
        return { keptAs: 'save.corrupt.json', folder: '/data' };
      }
      if (cmd === 'keep_saves_aside') {
        for (const name of CHAIN) {
          if (files[name] === undefined) continue;
          files[`kept-saves-1/${name}`] = files[name]!;
          delete files[name];
        }
        return { keptAs: 'kept-saves-1', folder: '/data' };
      }
      if (cmd === 'save_game') {
        if (files['save.json']) {
          if (files['save.bak2.json']) files['save.bak3.json'] = files['save.bak2.json'];
          if (files['save.bak1.json']) files['save.bak2.json'] = files['save.bak1.json'];
          files['save.bak1.json'] = files['save.json'];
        }
        files['save.json'] = JSON.stringify(args?.save);
        return null;
      }
      throw new Error(`unexpected ${cmd}`);
    };
    return { invoke, calls };
  }

  function rejectedSave(beans: number): string {
    const save = saveWith(beans) as unknown as { cats: Record<string, { bond: number }> };
    save.cats.mochi!.bond = 101;
    return JSON.stringify(save);
  }

  it('a save.json this build rejects gives way to the newest usable backup, which costs no generation', async () => {
    const files: Record<string, string> = {
      'save.json': rejectedSave(100),
      'save.bak1.json': rejectedSave(99.5),
      'save.bak2.json': text(99),
      'save.bak3.json': text(98),
    };
    const host = hostFiles(files);
    const backend = new HostSaveBackend(host, { now: () => NOW, log: quiet });
    const loaded = await backend.load();
    expect(loaded.status).toBe('migrated');
    expect(loaded.save.beans).toBe(99);
    expect(loaded.error).toMatch(/^recovered from backup 2: .*cats\.mochi\.bond/);
    expect(backend.protection).toBeNull();
    expect(backend.keptAside).toEqual({ keptAs: 'save.corrupt.json', folder: '/data' });
    expect(host.calls).toEqual(['load_game', 'take_save_notice', 'load_backups', 'set_aside_save']);

    const scheduler = new SaveScheduler(backend, { intervalMs: 0 });
    for (const beans of [101, 102]) {
      scheduler.request(saveWith(beans));
      await scheduler.flush();
    }
    expect(beansOf(files['save.json'])).toBe(102);
    expect(beansOf(files['save.bak1.json'])).toBe(101);
    expect([files['save.bak2.json'], files['save.bak3.json']]).toEqual([rejectedSave(99.5), text(99)]);
    expect(files['save.corrupt.json']).toBe(rejectedSave(100));
  });

  it('with no usable backup it writes nothing until the player starts fresh, which keeps every generation aside', async () => {
    const files: Record<string, string> = {
      'save.json': rejectedSave(9),
      'save.bak1.json': rejectedSave(8),
      'save.bak2.json': '{"backup":2}',
    };
    const before = { ...files };
    const backend = new HostSaveBackend(hostFiles(files), { now: () => NOW, log: quiet });
    const loaded = await backend.load();
    expect(loaded.status).toBe('corrupt');
    expect(backend.protection).toEqual({ reason: 'rejected', error: expect.stringContaining('cats.mochi.bond') });
    const scheduler = new SaveScheduler(backend, { intervalMs: 0 });
    for (let n = 0; n < 10; n++) {
      scheduler.request(saveWith(100 + n));
      await scheduler.flush();
    }
    expect(files).toEqual(before);

    expect(await backend.startFresh()).toEqual({ keptAs: 'kept-saves-1', folder: '/data' });
    expect(backend.protection).toBeNull();
    for (let n = 0; n < 6; n++) {
      scheduler.request(saveWith(200 + n));
      await scheduler.flush();
    }
    expect(beansOf(files['save.json'])).toBe(205);
    expect(files['kept-saves-1/save.json']).toBe(before['save.json']);
    expect(files['kept-saves-1/save.bak1.json']).toBe(before['save.bak1.json']);
    expect(files['kept-saves-1/save.bak2.json']).toBe(before['save.bak2.json']);
  });

  it('hands on what the host kept aside at load, and a failed set-aside keeps protecting', async () => {
    const host = shell(async (cmd) => {
      if (cmd === 'take_save_notice') return { keptAs: 'save.corrupt.1.json', folder: '/home/ana/.local/share/app.sorvane.cafe' };
      if (cmd === 'load_game') throw 'cannot open save.json: Permission denied';
      if (cmd === 'keep_saves_aside') throw 'cannot rename save.json: Read-only file system';
      return null;
    });
    const backend = new HostSaveBackend(host, { now: () => NOW, log: quiet });
    await backend.load();
    expect(backend.protection).toEqual({ reason: 'unreadable', error: 'cannot open save.json: Permission denied' });
    await expect(backend.startFresh()).rejects.toBe('cannot rename save.json: Read-only file system');
    expect(backend.protection).not.toBeNull();

    const fine = new HostSaveBackend(host, { now: () => NOW, log: quiet });
    host.invoke.mockImplementationOnce(async () => null);
    await fine.load();
    expect(fine.keptAside).toEqual({ keptAs: 'save.corrupt.1.json', folder: '/home/ana/.local/share/app.sorvane.cafe' });
  });

  it('rejects when "save_game" rejects', async () => {
    const host = shell(async (cmd) => {
      if (cmd === 'save_game') throw 'save must be a JSON object';
      return null;
    });
    const backend = new HostSaveBackend(host, { now: () => NOW });
    expect((await backend.load()).status).toBe('fresh');
    await expect(backend.save(saveWith(1))).rejects.toBe('save must be a JSON object');
  });
});

describe('openSaveBackend', () => {
  const throwingStorage = {
    getItem: () => null,
    setItem: () => {
      throw new Error('denied');
    },
    removeItem: () => {},
  };
  const rows: [string, BackendProbes, string][] = [
    ['desktop shell', { shell: () => ({ invoke: async () => null }) }, 'host'],
    ['working local storage', { shell: () => null, localStore: () => new MemoryStorage() }, 'local'],
    [
      'local storage that throws, IndexedDB works',
      { shell: () => null, localStore: () => throwingStorage, openIdb: async () => new MemoryKeyValueStore() },
      'idb',
    ],
    [
      'getter that throws, no IndexedDB',
      {
        shell: () => null,
        localStore: () => {
          throw new Error('SecurityError');
        },
        openIdb: async () => null,
      },
      'memory',
    ],
  ];
  it.each(rows)('%s → %s', async (_name, probes, kind) => {
    expect((await openSaveBackend(probes)).kind).toBe(kind);
  });
});
