// The developer tools' bean grant, for the preview page and the tests; it
// stays out of the engine the player's page plays with.
import type { GameEngine } from './engine';

/**
 * Grants `n` beans: whole, not negative, never past the largest safe count,
 * marked in the ledger so it never counts as earned; always a change.
 */
export function grantDevBeans(engine: Pick<GameEngine, 'update' | 'logTx'>, n: number): void {
  engine.update((save) => {
    const amount = Number.isFinite(n) ? Math.min(Number.MAX_SAFE_INTEGER - save.beans, Math.max(0, Math.floor(n))) : 0;
    if (amount > 0) {
      save.beans += amount;
      engine.logTx({ kind: 'grant', label: 'Dev beans', amount, dev: true });
    }
  });
}
