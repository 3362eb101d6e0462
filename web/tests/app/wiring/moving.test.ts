// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from 'vitest';
import { wireMoving } from '../../../src/app/wiring/moving';
import { closeTopModal, modalStack, topModal } from '../../../src/ui/modalStack';
import { Panels } from '../../../src/app/wiring/panels';
import { newSave } from '../../../src/game/save';

function memoryStore(): Storage {
  const m = new Map<string, string>();
  return {
    getItem: (k: string) => m.get(k) ?? null,
    setItem: (k: string, v: string) => void m.set(k, v),
    removeItem: (k: string) => void m.delete(k),
  } as Storage;
}

describe('moving', () => {
  beforeEach(() => {
    document.body.innerHTML = '';
    while (closeTopModal());
  });

  const setup = (session = memoryStore()) => {
    const engine = {
      save: newSave(Date.now()),
      replaceSave(s: ReturnType<typeof newSave>) {
        engine.save = s;
      },
    };
    const scheduler = { request() {}, flush: async () => {}, cancel() {}, hasPending: false };
    const backend = { kind: 'memory' } as never;
    return {
      moving: wireMoving({
        engine,
        scheduler,
        backend,
        appShell: true,
        storage: memoryStore(),
        session,
        panels: new Panels(modalStack()),
      }),
      session,
    };
  };

  it('opens the move dialog on the stack and reopens it after a reload that a move asked for', () => {
    const { moving, session } = setup();
    moving.openMove();
    expect(topModal()?.id).toBe('move');
    closeTopModal();
    expect(topModal()).toBeNull();
    session.setItem('sorvane.moveNote', 'moved');
    moving.resumeAfterStart();
    expect(topModal()?.id).toBe('move');
  });

  it('the new-café flow goes on the stack as "newcafe"', () => {
    const { moving } = setup();
    moving.openNewCafe();
    expect(topModal()?.id).toBe('newcafe');
  });
});
