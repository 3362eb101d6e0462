// The card that offers to take the café from the older web address to the new one.
import { listenAsync } from '../../core/errorBoundary';
import { translate } from '../../core/i18n';
import { button, el, ensureStyle, make } from '../dom';

const STYLE_ID = 'sv-newhome-style';
const CSS = `
.sv-newhome{position:fixed;top:8px;left:50%;transform:translateX(-50%);z-index:55;box-sizing:border-box;width:calc(100vw - 16px);max-width:300px;padding:10px 12px;border:2px solid var(--outline,#2a2024);border-radius:10px;background:var(--surface,#fbf1d3);color:var(--on-surface,#2a2024);font:600 13px/1.35 var(--font-body,sans-serif)}
.sv-newhome[hidden]{display:none}
.sv-newhome-head{display:flex;align-items:center;gap:6px;margin:0 0 4px;font-family:var(--font-pixel,monospace);font-size:14px}
.sv-newhome-dot{width:8px;height:8px;border-radius:50%;background:var(--accent,#f2a3b8)}
.sv-newhome p{margin:0 0 8px}
.sv-newhome-row{display:flex;justify-content:flex-end;gap:6px}
.sv-newhome button{min-height:32px;padding:4px 10px;border:2px solid var(--outline,#2a2024);border-radius:6px;background:var(--surface-alt,#f3e2b3);color:inherit;font:inherit;cursor:pointer}
.sv-newhome button.sv-primary{background:var(--primary,#e07a7a)}
`;

export function showNewHomeNotice(opts: { parent: HTMLElement; onGo: () => Promise<void> | void; onLater: () => void }): {
  el: HTMLElement;
  setHidden(hidden: boolean): void;
  remove(): void;
} {
  const doc = opts.parent.ownerDocument;
  ensureStyle(doc, STYLE_ID, CSS);
  const card = el(doc, 'div', { className: 'sv-newhome', attrs: { role: 'status', 'data-hit-solid': '' } });
  const head = make(doc, 'div', 'sv-newhome-head');
  head.append(make(doc, 'span', 'sv-newhome-dot'), make(doc, 'span', undefined, translate('newHome.title')));
  const body = make(doc, 'p', undefined, translate('newHome.body'));
  const later = button(doc, translate('newHome.later'));
  const go = button(doc, translate('newHome.go'), true);
  const row = make(doc, 'div', 'sv-newhome-row');
  row.append(later, go);
  card.append(head, body, row);
  opts.parent.append(card);
  const remove = (): void => card.remove();
  later.addEventListener('click', () => {
    remove();
    opts.onLater();
  });
  listenAsync(go, 'click', async () => {
    later.disabled = true;
    go.disabled = true;
    try {
      await opts.onGo();
    } catch (err) {
      console.error('[move] new home failed', err);
      later.disabled = false;
      go.disabled = false;
      body.textContent = translate('newHome.failed');
    }
  });
  return { el: card, setHidden: (hidden) => (card.hidden = hidden), remove };
}
