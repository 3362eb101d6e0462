import { describe, expect, it } from 'vitest';
import { exposeGame } from '../../src/app/gameHooks';
import type { GameHandle, GameHooks } from '../../src/app/mountTypes';

describe('exposeGame', () => {
  it('puts the handle and the hooks in one record whose getters stay live', () => {
    const live = { suspended: false };
    const game = { start: () => 'started' } as unknown as GameHandle;
    const hooks = {
      get suspended() {
        return live.suspended;
      },
    } as GameHooks;
    const exposed = exposeGame(game, hooks);
    expect((exposed.start as unknown as () => string)()).toBe('started');
    expect(exposed.suspended).toBe(false);
    live.suspended = true;
    expect(exposed.suspended).toBe(true);
  });
});
