import { describe, expect, it, vi } from 'vitest';
import { translate } from '../../../src/core/i18n';
import { newSave, type SaveData } from '../../../src/game/save';
import { MemorySaveBackend, LocalSaveBackend } from '../../../src/storage/backends';
import { decodeCafeCode, encodeCafeCode, cafeSummary } from '../../../src/game/persistence/cafeCode';
import { createMoveOperations, type MoveContext } from '../../../src/storage/moveOperations';
import {
  hasProgress,
  moveHashAction,
  moveLink,
  newHomeNoticeDue,
  newHomeTarget,
  parseMoveHash,
  pathWithSearch,
  readMoveArrival,
} from '../../../src/game/persistence/moving';
import {
  freshCafeFrom,
  newCafeLossCounts,
  newCafeLosses,
  startNewCafe,
  undoNewCafe,
  type NewCafeContext,
} from '../../../src/game/persistence/newCafe';
import { GameEngine } from '../../../src/game/rules/engine';
import { MoveBackup, takeMoveNote } from '../../../src/storage/moveBackup';
import { SaveScheduler } from '../../../src/storage/scheduler';
import { MemoryStorage } from './support/fakes';
import { largeSave, T0 } from './support/saves';

const NOW = T0 + 100 * 86_400_000;

describe('progress and move links', () => {
  it.each<[string, (s: SaveData) => void, boolean]>([
    ['a brand-new café', () => undefined, false],
    ['59 focus seconds', (s) => (s.lifetime.focusSeconds = 59), false],
    ['60 focus seconds', (s) => (s.lifetime.focusSeconds = 60), true],
    ['a bean held', (s) => (s.beans = 1), true],
    ['an outfit', (s) => s.ownedOutfits.push('beret'), true],
    [
      'a resident beyond the starters',
      (s) => (s.cats.biscuit = { status: 'resident', visits: 1, bond: 0, outfit: {}, name: 'Biscuit' }),
      true,
    ],
    ['a moved starter piece', (s) => (s.cafe.placed[0]!.gx = 3), false],
    ['a bought piece placed', (s) => s.cafe.placed.push({ uid: 'p1', defId: 'chair', gx: 2, gy: 2, flip: false }), true],
    ['a piece in storage', (s) => (s.ownedFurniture.chair = 1), true],
  ])('%s has progress: %s', (_name, change, want) => {
    const save = newSave(T0);
    change(save);
    expect(hasProgress(save)).toBe(want);
  });

  it('builds and reads move links', () => {
    const link = moveLink('https://sorvane.app/play/?x=1#old', 'SRVN2-ab+/=');
    expect(link).toBe('https://sorvane.app/play/?x=1#move=SRVN2-ab%2B%2F%3D');
    expect(parseMoveHash(new URL(link).hash)).toEqual({ kind: 'code', code: 'SRVN2-ab+/=' });
    expect(parseMoveHash('#other')).toEqual({ kind: 'none' });
    expect(parseMoveHash('#move=%E0%A4%A')).toEqual({ kind: 'bad' });
    expect(parseMoveHash('#move=%20')).toEqual({ kind: 'bad' });
    expect(pathWithSearch({ pathname: '/play/', search: '?lang=de' })).toBe('/play/?lang=de');
    expect([moveHashAction(false, false), moveHashAction(true, false), moveHashAction(true, true)]).toEqual([
      'invalid',
      'import',
      'confirm',
    ]);
  });

  it('offers the new home only on the older host, or locally when a test asks', () => {
    const at = (href: string) => {
      const u = new URL(href);
      return { protocol: u.protocol, hostname: u.hostname, host: u.host, pathname: u.pathname, search: u.search };
    };
    expect(newHomeTarget(at('https://sorvane.cafe/play'))).toBe('https://sorvane.app/play/');
    expect(newHomeTarget(at('https://sorvane.app/play/'))).toBeNull();
    expect(newHomeTarget(at('http://localhost:5173/?movehost=1'))).toBeNull();
    expect(newHomeTarget(at('http://localhost:5173/?movehost=1'), true)).toBe('https://sorvane.app/play/');
    expect(newHomeTarget(at('http://127.0.0.1:5173/p/?movehost=localhost:4000'), true)).toBe('http://localhost:4000/p/');
    expect(newHomeTarget(at('http://127.0.0.1:5173/p/?movehost=evil.example'), true)).toBeNull();
    expect(newHomeNoticeDue({ target: 'x', appShell: false, progress: true, seen: false })).toBe(true);
    expect(newHomeNoticeDue({ target: 'x', appShell: true, progress: true, seen: false })).toBe(false);
  });
});

function moveSetup(options: { backendKind?: 'local' | 'memory'; storageFails?: boolean } = {}) {
  const storage = new MemoryStorage();
  const session = new MemoryStorage();
  const backend =
    options.backendKind === 'memory'
      ? new MemorySaveBackend(() => NOW)
      : new LocalSaveBackend(
          storage,
          () => NOW,
          () => {},
        );
  const scheduler = new SaveScheduler(backend);
  const backupStore = new MemoryStorage();
  if (options.storageFails) backupStore.failWrites = true;
  const engine = {
    save: largeSave(),
    replaceSave(save: SaveData) {
      this.save = save;
    },
  };
  const reload = vi.fn();
  const ctx: MoveContext = {
    engine,
    scheduler,
    backend,
    backup: new MoveBackup(backupStore),
    decode: (text) => decodeCafeCode(text, NOW),
    session,
    reload,
  };
  return { ctx, engine, storage, session, reload };
}

describe('replace and undo', () => {
  it('replaces the café, writes it, notes the move and reloads; undo puts the old one back', async () => {
    const { ctx, engine, storage, session, reload } = moveSetup();
    const old = engine.save;
    const arriving = newSave(T0);
    arriving.beans = 77;
    const ops = createMoveOperations(ctx);
    expect(await ops.replace(await encodeCafeCode(arriving))).toBe('reload');
    expect(JSON.parse(storage.getItem('sorvane.save')!).beans).toBe(77);
    expect(takeMoveNote(session)).toBe('moved');
    expect(reload).toHaveBeenCalledOnce();
    expect(await ops.undo()).toBe('reload');
    expect(engine.save).toEqual(old);
    expect(JSON.parse(storage.getItem('sorvane.save')!).beans).toBe(old.beans);
    expect(takeMoveNote(session)).toBe('undone');
    await expect(ops.undo()).rejects.toThrow('no backup');
  });

  it('answers "done" without reloading on the memory back end', async () => {
    const setup = moveSetup({ backendKind: 'memory' });
    const ops = createMoveOperations(setup.ctx);
    expect(await ops.replace(await encodeCafeCode(newSave(T0)))).toBe('done');
    expect(setup.reload).not.toHaveBeenCalled();
  });

  it('moves without a reload when the backup stays in memory only, and can still undo', async () => {
    const { ctx, engine, reload } = moveSetup({ storageFails: true });
    const before = engine.save;
    const arriving = newSave(T0);
    arriving.beans = 321;
    const ops = createMoveOperations(ctx);
    expect(await ops.replace(await encodeCafeCode(arriving))).toBe('done');
    expect(engine.save.beans).toBe(321);
    expect(reload).not.toHaveBeenCalled();
    expect(ctx.backup.read()?.beans).toBe(before.beans);
    await ops.undo();
    expect(engine.save.beans).toBe(before.beans);
  });

  it('rejects a bad code with its kind and changes nothing', async () => {
    const { ctx, engine } = moveSetup();
    const before = engine.save;
    await expect(createMoveOperations(ctx).replace('SRVN3-AAAAAAAAAAAAAAAA')).rejects.toThrow('newerCode');
    expect(engine.save).toBe(before);
  });

  it('does not reload when the arriving café could not be written', async () => {
    const { ctx, storage, reload } = moveSetup();
    storage.failWrites = true;
    expect(await createMoveOperations(ctx).replace(await encodeCafeCode(newSave(T0)))).toBe('done');
    expect(reload).not.toHaveBeenCalled();
  });
});

describe('new café', () => {
  it('keeps settings, window prefs and the founding mark (seen), nothing else', () => {
    const old = largeSave();
    old.founding = { sinceIso: old.createdAt };
    // Read through the engine's view, as the dialog does: in tests it is guarded, and cannot be structured-cloned.
    const fresh = freshCafeFrom(new GameEngine({ save: old, now: () => NOW }).save, NOW);
    expect(fresh.settings).toEqual(old.settings);
    expect(fresh.window).toEqual(old.window);
    expect(fresh.founding).toEqual({ sinceIso: old.createdAt, seen: true });
    expect(fresh.beans).toBe(0);
    expect(fresh.cafe.placed).toHaveLength(10);
  });

  it('lists only the always line for a brand-new café, pieces with the size for a grown one', () => {
    const save = newSave(T0);
    expect(newCafeLosses(newCafeLossCounts(save, cafeSummary(save)))).toEqual(['Bean history, achievements and the Gazette']);
    save.cafe.size = 8;
    save.ownedFurniture = { chair: 3 };
    expect(newCafeLosses(newCafeLossCounts(save, cafeSummary(save)))).toEqual([
      '3 pieces of furniture, and the café’s 8×8 size',
      'Bean history, achievements and the Gazette',
    ]);
    const big = largeSave();
    expect(newCafeLosses(newCafeLossCounts(big, cafeSummary(big)))).toEqual([
      '1 cat who lives here, your own cats too',
      translate('coreNewCafe.beans', { n: 12_345 }),
      '195 pieces of furniture, and the café’s 16×16 size',
      translate('coreNewCafe.outfits', { n: 2 }),
      translate('coreNewCafe.souvenirs', { n: 2 }),
      'Bean history, achievements and the Gazette',
    ]);
  });

  function flow(backupFails = false) {
    const store = new MemoryStorage();
    if (backupFails) store.failWrites = true;
    const engine = { save: largeSave() };
    const ctx: NewCafeContext = {
      engine,
      backup: new MoveBackup(store),
      adopt: (s) => (engine.save = s),
      writeNow: async () => undefined,
      restore: async (s) => {
        engine.save = s;
        ctx.backup.clear();
        return 'done';
      },
      openMove: () => undefined,
      now: () => NOW,
    };
    return { ctx, engine };
  }

  it('starts over and undoes once', async () => {
    const { ctx, engine } = flow();
    const old = engine.save;
    await startNewCafe(ctx);
    expect(engine.save.beans).toBe(0);
    expect(await undoNewCafe(ctx)).toBe('done');
    expect(engine.save).toEqual(old);
    await expect(undoNewCafe(ctx)).rejects.toThrow('no backup');
  });

  it('starts over where page storage refuses the undo copy, which memory keeps for the page', async () => {
    const { ctx, engine } = flow(true);
    const old = structuredClone(engine.save);
    await startNewCafe(ctx);
    expect(engine.save.beans).toBe(0);
    expect(await undoNewCafe(ctx)).toBe('done');
    expect(engine.save).toEqual(old);
  });
});

describe('arrival through a move link', () => {
  async function arrive(hash: string, current: SaveData) {
    const location = { hash, pathname: '/play/', search: '?lang=de' };
    const replaced: string[] = [];
    const got = await readMoveArrival({
      location,
      history: { replaceState: (_d, _u, url) => replaced.push(url) },
      decode: (text) => decodeCafeCode(text, NOW),
      current,
    });
    return { got, replaced };
  }

  it('imports onto a brand-new café without asking, asks over a café with progress, and removes the link', async () => {
    const arriving = largeSave();
    const code = await encodeCafeCode(arriving);
    const hash = new URL(moveLink('https://sorvane.app/play/', code)).hash;
    const fresh = await arrive(hash, newSave(T0));
    expect(fresh.got.action).toBe('import');
    expect(fresh.got.arriving?.beans).toBe(arriving.beans);
    expect(fresh.replaced).toEqual(['/play/?lang=de']);
    const played = newSave(T0);
    played.beans = 3;
    expect((await arrive(hash, played)).got).toEqual({ action: 'confirm', prefill: code });
  });

  it('a bad link is an invalid code, prefilled with its raw text', async () => {
    expect((await arrive('#move=%E0%A4%A', newSave(T0))).got).toEqual({ action: 'invalid', prefill: '%E0%A4%A' });
    expect((await arrive('#move=', newSave(T0))).got).toEqual({ action: 'invalid', prefill: '?' });
    expect((await arrive('#move=SRVN2-AAAAAAAAAAAAAAAAAAAA', newSave(T0))).got.action).toBe('invalid');
    expect((await arrive('#elsewhere', newSave(T0))).got).toEqual({ action: 'none' });
  });
});
