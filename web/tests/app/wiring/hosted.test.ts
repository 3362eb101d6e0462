import { describe, expect, it, vi } from 'vitest';
import { openHostedCopy } from '../../../src/app/wiring/hosted';
import { newSave, type ReadonlySave, type SaveData } from '../../../src/game/save';
import type { HostedDocHandle, HostedSaveRecord } from '../../../src/storage/hostedStore';

const T = Date.UTC(2026, 2, 2, 9);

function cafe(beans: number, focusSeconds: number): SaveData {
  const save = newSave(T);
  save.beans = beans;
  save.lifetime.focusSeconds = focusSeconds;
  return save;
}

function world(o: { kind?: string; remote?: SaveData | null; local?: SaveData; arrived?: boolean } = {}) {
  const sets: HostedSaveRecord[] = [];
  const remote = o.remote ?? null;
  const doc: HostedDocHandle = {
    get: async () => ({ exists: remote !== null, data: () => (remote ? { json: JSON.stringify(remote) } : null) }),
    set: async (record) => void sets.push(record),
  };
  const listeners: ((save: ReadonlySave) => void)[] = [];
  const engine = {
    save: (o.local ?? cafe(5, 60)) as ReadonlySave,
    replaceSave: vi.fn((save: SaveData) => {
      engine.save = save;
      for (const l of listeners) l(save);
    }),
    on: (_name: 'change', handler: (save: ReadonlySave) => void) => {
      listeners.push(handler);
      return () => {};
    },
  };
  const written: number[] = [];
  let pending: ReadonlySave | null = null;
  const scheduler = {
    request: (save: ReadonlySave) => void (pending = save),
    flush: async () => {
      if (pending) written.push(pending.beans);
      pending = null;
    },
  };
  const events = { addEventListener: () => {}, removeEventListener: () => {} };
  const open = () =>
    openHostedCopy({
      backend: { kind: (o.kind ?? 'local') as 'local' },
      engine,
      scheduler,
      arrived: o.arrived,
      open: async () => doc,
      win: events,
      doc: events,
    });
  const beansSent = () => sets.map((r) => (JSON.parse(r.json) as SaveData).beans);
  return { open, engine, written, beansSent };
}

describe('the hosted copy at start', () => {
  it.each([
    ['the remote café has more focus: played and written to the browser', { remote: cafe(700, 900) }, 700, [700]],
    ['the local café has more focus: kept and sent to the document', { remote: cafe(700, 30) }, 5, []],
    ['a café a move link just brought in stays, whatever the document holds', { remote: cafe(700, 900), arrived: true }, 5, []],
    ['no document yet: the local café is sent', { remote: null }, 5, []],
  ] as const)('%s', async (_name, o, played, browserWrites) => {
    const w = world(o);
    const copy = await w.open();
    expect(w.engine.save.beans).toBe(played);
    expect(w.written).toEqual(browserWrites);
    await copy!.flush();
    // The document ends up with the café being played (an adopted one it may already hold as is).
    expect(w.beansSent().filter((beans) => beans !== played)).toEqual([]);
    if (played === 5) expect(w.beansSent()).toEqual([5]);
  });

  it('never opens a copy beside the desktop host', async () => {
    expect(await world({ kind: 'host', remote: cafe(700, 900) }).open()).toBeNull();
  });
});
