// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { GameEngine } from '../../../src/game/rules/engine';
import { ModalStack } from '../../../src/ui/modalStack';
import type { PresenceDirector } from '../../../src/game/rules';
import { newSave } from '../../../src/game/save';
import { wirePictures } from '../../../src/app/wiring/pictures';
import { Panels } from '../../../src/app/wiring/panels';

const NOW = new Date(2026, 0, 7, 12).getTime();

function setup() {
  const save = newSave(NOW - 20 * 86_400_000);
  save.progress.firstRunSeen = true;
  save.cats.latte = { status: 'seen', visits: 1, bond: 0, outfit: {}, name: 'Latte' };
  save.pendingReceipt = {
    fromIso: new Date(NOW - 7_200_000).toISOString(),
    toIso: new Date(NOW).toISOString(),
    focusSeconds: 0,
    beans: 0,
    visitors: ['latte', 'mochi'],
    newCats: [],
    gifts: [],
  };
  const engine = new GameEngine({ save, now: () => NOW });
  const modals = new ModalStack(document);
  const director = { addVisitor: vi.fn() };
  const sync = vi.fn();
  const collected = vi.fn();
  const pictures = wirePictures({
    host: document.getElementById('host')!,
    engine,
    panels: new Panels(modals),
    nameOf: (id) => id,
    sheetFor: () => undefined,
    snapshot: () => null,
    director: director as unknown as PresenceDirector,
    syncDirector: sync,
    errands: () => ({ receiptRows: () => [{ label: 'Latte · Tin bell', value: 'new', isNew: true }], collected }),
  });
  return { engine, modals, director, sync, collected, pictures };
}

describe('receipt and pictures wiring', () => {
  beforeEach(() => {
    document.head.innerHTML = '';
    document.body.innerHTML = '<div id="host"></div>';
  });

  it('keeps the away visitors read at opening: collecting seats the non-residents and tells the errands display', () => {
    const s = setup();
    s.engine.offlineVisitors = ['latte', 'mochi'];
    const shown = s.pictures.receipt({
      receipt: s.engine.save.pendingReceipt!,
      onCollect: () => s.engine.collect(),
      onClose: () => {},
    });
    expect(document.querySelector('.sv-receipt__greet')!.textContent).toBe(
      'Welcome back. latte and mochi dropped by while you were out.',
    );
    expect(document.querySelector('.sv-receipt__row--souvenir')!.textContent).toContain('Tin bell');
    expect(document.querySelector('.sv-receipt__gazette')!.textContent).toBe('The Gazette is out: No. 3'); // opened in the week of 15 Dec, the paper covers 29 Dec
    (document.querySelector('.sv-receipt__collect') as HTMLButtonElement).click();
    expect(s.engine.offlineVisitors).toEqual([]);
    expect(s.director.addVisitor.mock.calls.map((c) => c[0])).toEqual(['latte']); // Mochi lives here
    expect([s.collected.mock.calls.length, s.sync.mock.calls.length]).toEqual([1, 1]);
    shown.close();
  });

  it('a picture that cannot be drawn logs and leaves no share entry behind', () => {
    const s = setup();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const canvas = vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    s.pictures.shareToday();
    expect(error).toHaveBeenCalledWith('[share] picture failed', expect.objectContaining({ message: '2D canvas unavailable' }));
    expect(s.modals.top()).toBeNull();
    expect(document.querySelector('.sv-share-wrap')).toBeNull();
    canvas.mockRestore();
    error.mockRestore();
  });
});
