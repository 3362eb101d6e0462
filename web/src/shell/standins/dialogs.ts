// The first-run card, the welcome-back receipt and the toast stack at their
// smallest, each marked so the strip's hit mask covers it. The panel
// modules replace these bodies; the mount only calls the functions below.
import { translate } from '../../core/i18n';
import type { PendingReceipt } from '../../game/save';

export interface Closer {
  close(): void;
}

/** Appends text with its <em>…</em> runs as emphasis, never as markup. */
function appendEmphasised(parent: HTMLElement, text: string): void {
  const parts = text.split(/<em>(.*?)<\/em>/);
  parts.forEach((part, i) => {
    if (i % 2 === 0) parent.append(part);
    else {
      const em = document.createElement('em');
      em.textContent = part;
      parent.append(em);
    }
  });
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

export function openFirstRun(options: { host: HTMLElement; onDone: () => void }): Closer {
  const { wrap, box } = card(options.host, 'sv-firstrun-wrap', translate('firstRun.label'));
  const title = document.createElement('h2');
  title.textContent = translate('firstRun.title');
  const body = document.createElement('p');
  appendEmphasised(body, translate('firstRun.desktop'));
  const ok = document.createElement('button');
  ok.type = 'button';
  ok.className = 'sv-done';
  ok.textContent = translate('firstRun.ok');
  let open = true;
  const close = () => {
    if (!open) return;
    open = false;
    wrap.remove();
  };
  ok.addEventListener('click', () => {
    close();
    options.onDone();
  });
  box.append(title, body, ok);
  return { close };
}

export function openReceiptDialog(options: { host: HTMLElement; receipt: PendingReceipt; onCollect: () => void; onClose?: () => void }): Closer {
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

export interface ToastText {
  head: string;
  title: string;
  blurb?: string;
}

export interface ToastStack {
  readonly el: HTMLElement;
  show(toast: ToastText, ms?: number): void;
  clear(): void;
}

export function createToastStack(host: HTMLElement): ToastStack {
  const el = document.createElement('div');
  el.className = 'sv-toasts';
  el.setAttribute('aria-live', 'polite');
  host.append(el);
  return {
    el,
    show(toast, ms = 4500) {
      const item = document.createElement('div');
      item.className = 'sv-toast';
      const head = document.createElement('small');
      head.textContent = toast.head;
      const title = document.createElement('strong');
      title.textContent = toast.title;
      item.append(head, title);
      if (toast.blurb) {
        const blurb = document.createElement('p');
        blurb.textContent = toast.blurb;
        item.append(blurb);
      }
      el.append(item);
      setTimeout(() => item.remove(), ms);
    },
    clear() {
      el.replaceChildren();
    },
  };
}
