// The welcome-back receipt: one at a time, a newer one replacing the one up;
// collecting it (or leaving it by Escape, the back key or the scrim) pays out.
// A new café takes it down without paying.
import type { GameEngine } from '../../game/rules/engine';
import type { Panels } from './panels';

export interface ReceiptOptions {
  engine: GameEngine;
  panels: Panels;
  play: (cue: 'clink') => void;
}

/** Opens each receipt the engine raises; answers the way to stop. */
export function wireReceipt(o: ReceiptOptions): () => void {
  const { engine, panels } = o;
  return engine.on('receipt', (receipt) => {
    o.play('clink');
    let collected = false;
    const onCollect = (): void => {
      if (collected) return;
      collected = true;
      engine.collect();
      panels.close('receipt');
    };
    panels.reopen('receipt', { receipt, onCollect });
  });
}
