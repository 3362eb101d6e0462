// The welcome-back receipt on the modal stack: one at a time, a newer one
// replacing the one up; collecting it (or closing it from the stack) pays out.
import type { GameEngine } from '../../game/rules/engine';
import type { ModalStack } from '../../ui/modalStack';
import type { PanelSlots } from './navigation';
import type { Closable } from './panelSlot';

export interface ReceiptOptions {
  engine: GameEngine;
  modals: ModalStack;
  panels: PanelSlots;
  play: (cue: 'clink') => void;
  closeBuild: () => void;
  refreshHud: () => void;
  uiChanged: () => void;
}

export interface ReceiptSlot {
  /** A receipt is up. */
  open(): boolean;
  /** Takes the receipt down without collecting (a new café). */
  dismiss(): void;
  off: () => void;
}

export function wireReceipt(o: ReceiptOptions): ReceiptSlot {
  const { engine, modals, panels } = o;
  let receipt: Closable | null = null;
  let removeReceipt: (() => void) | null = null;

  const off = engine.on('receipt', (r) => {
    if (receipt) {
      const old = receipt;
      receipt = null;
      old.close();
      removeReceipt?.();
    }
    o.closeBuild();
    o.play('clink');
    if (!panels.receipt) return;
    let collected = false;
    const collect = (): void => {
      if (collected) return;
      collected = true;
      engine.collect();
      receipt = null;
      removeReceipt?.();
      removeReceipt = null;
      o.refreshHud();
      o.uiChanged();
    };
    receipt = panels.receipt({
      receipt: r,
      onCollect: collect,
      onClose: () => {
        receipt = null;
        removeReceipt?.();
        removeReceipt = null;
        o.uiChanged();
      },
    });
    removeReceipt = modals.push({
      id: 'receipt',
      close: () => {
        const shown = receipt;
        collect();
        shown?.close();
      },
    });
    o.refreshHud();
    o.uiChanged();
  });

  return {
    open: () => receipt !== null,
    dismiss() {
      if (!receipt) return;
      const r = receipt;
      receipt = null;
      r.close();
      removeReceipt?.();
      removeReceipt = null;
    },
    off,
  };
}
