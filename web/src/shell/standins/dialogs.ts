// The welcome-back receipt at its smallest, inside the receipt wrap the
// strip's hit mask covers. The receipt module replaces this body; the mount
// only calls `openReceiptDialog`.
import { translate } from '../../core/i18n';
import type { PendingReceipt } from '../../game/save';

export interface Closer {
  close(): void;
}

function card(host: HTMLElement, wrapClass: string, label: string): { wrap: HTMLElement; box: HTMLElement } {
  const wrap = document.createElement('div');
  wrap.className = wrapClass;
  const box = document.createElement('div');
  box.className = 'sv-card';
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-label', label);
  wrap.append(box);
  host.append(wrap);
  return { wrap, box };
}

export function openReceiptDialog(options: {
  host: HTMLElement;
  receipt: PendingReceipt;
  onCollect: () => void;
  onClose?: () => void;
}): Closer {
  const { wrap, box } = card(options.host, 'sv-receipt-wrap', translate('receipt.label'));
  const head = document.createElement('h2');
  head.textContent = translate('receipt.head');
  const beans = document.createElement('p');
  beans.textContent = translate('peekBar.beans', { n: options.receipt.beans });
  const collect = document.createElement('button');
  collect.type = 'button';
  collect.className = 'sv-done';
  collect.textContent = translate('receipt.collect');
  let open = true;
  const close = () => {
    if (!open) return;
    open = false;
    wrap.remove();
    options.onClose?.();
  };
  collect.addEventListener('click', () => {
    options.onCollect();
    close();
  });
  box.append(head, beans, collect);
  return { close };
}
