// The frame the move and new-café dialogs share: a dimmed full-window layer,
// a titled dialog with back and close buttons, a status line, the Tab cycle
// and the style rules, added to the page once.
import { translate } from '../../core/i18n';
import { el, ensureStyle } from '../dom';

export const MOVE_STYLE_ID = 'sv-move-style';

const MOVE_CSS = `
.sv-move-layer{position:fixed;inset:0;z-index:60;display:flex;align-items:center;justify-content:center;padding:12px;box-sizing:border-box;background:color-mix(in srgb,var(--outline,#2a2024) 55%,transparent);animation:sv-move-fade 140ms ease-out}
.sv-move{position:relative;box-sizing:border-box;width:100%;max-width:440px;max-height:100%;overflow:auto;padding:20px 18px 16px;border:2px solid var(--outline,#2a2024);border-radius:10px;background:var(--surface,#fbf1d3);color:var(--on-surface,#2a2024);font-family:var(--font-body,sans-serif);font-size:15px;line-height:1.4;animation:sv-move-rise 160ms ease-out}
.sv-move h2{margin:0 36px 10px;text-align:center;font-family:var(--font-pixel,monospace);font-size:20px;font-weight:600}
.sv-move p{margin:0 0 10px}
.sv-move .sv-move-muted{color:var(--on-surface-muted,#625044);font-size:13px}
.sv-move button{min-height:44px;padding:8px 14px;border:2px solid var(--outline,#2a2024);border-radius:8px;background:var(--surface-alt,#f3e2b3);color:var(--on-surface,#2a2024);font:inherit;font-weight:700;cursor:pointer}
.sv-move button.sv-primary{background:var(--primary,#e07a7a);color:var(--on-primary,#2a2024)}
.sv-move button:disabled{background:var(--disabled,#cdbf9e);color:var(--on-disabled,#4f4038);cursor:default}
.sv-move button:focus-visible,.sv-move textarea:focus-visible{outline:3px solid var(--focus-ring,#2a2024);outline-offset:2px}
.sv-move .sv-move-x,.sv-move .sv-move-back{position:absolute;top:10px;min-height:36px;min-width:36px;padding:0;border:0;background:transparent;font-size:20px}
.sv-move .sv-move-x{right:10px}.sv-move .sv-move-back{left:10px;font-size:28px;line-height:1}
.sv-move:focus{outline:none}
.sv-move .sv-move-stack{display:flex;flex-direction:column;gap:8px;margin:12px 0}
.sv-move .sv-move-row{display:flex;flex-wrap:wrap;gap:8px;margin:10px 0}
.sv-move textarea{box-sizing:border-box;width:100%;min-height:96px;padding:8px;border:2px solid var(--outline,#2a2024);border-radius:6px;background:var(--surface-sunk,#e8d29c);color:inherit;font:13px/1.3 ui-monospace,monospace;word-break:break-all;resize:vertical}
.sv-move label{display:block;margin:0 0 4px;font-weight:700}
.sv-move-short{margin:8px 0 4px;text-align:center;font-family:var(--font-pixel,monospace);font-size:44px;letter-spacing:.18em;min-height:56px}
.sv-move-short.sv-waiting{font-size:16px;letter-spacing:normal;color:var(--on-surface-muted,#625044)}
.sv-move-short.sv-expired{text-decoration:line-through;color:var(--on-surface-muted,#625044)}
.sv-move-status{min-height:1.4em;margin:6px 0 0}
.sv-move-status.sv-error{color:var(--error-text,#933631);font-weight:700}
.sv-move-cards{display:flex;gap:8px;margin:8px 0 12px}
.sv-move-card{flex:1;padding:8px 10px;border:2px solid var(--outline,#2a2024);border-radius:8px;background:var(--surface-alt,#f3e2b3)}
.sv-move-card.sv-arriving{background:var(--accent,#f2a3b8)}
.sv-move-card h3{margin:0 0 6px;font-size:14px}
.sv-move-card dl{margin:0;display:grid;grid-template-columns:auto auto;gap:2px 8px;font-size:13px}
.sv-move-card dd{margin:0;text-align:right;font-weight:700}
.sv-move-badge{display:inline-block;margin-top:6px;padding:1px 6px;border-radius:4px;background:var(--bean,#8a5a30);color:var(--on-bean,#fbf1d3);font-size:12px}
@media (max-width:339px){.sv-move-short{font-size:34px}.sv-move-cards{flex-direction:column}}
@media (prefers-reduced-motion:reduce){.sv-move-layer,.sv-move{animation:none}}
@keyframes sv-move-fade{from{opacity:0}}
@keyframes sv-move-rise{from{opacity:0;transform:translateY(6px)}}
`;

let seq = 0;

export interface DialogFrame {
  layer: HTMLDivElement;
  dialog: HTMLDivElement;
  body: HTMLDivElement;
  /** Starts a view: clears the body, sets the title and the back button. */
  view(title: string, hasBack: boolean): void;
  /** A new status line in the body. */
  statusLine(): StatusLine;
  remove(): void;
}

export interface StatusLine {
  el: HTMLParagraphElement;
  set(text: string, kind?: 'plain' | 'error'): void;
}

export interface FrameOptions {
  host: HTMLElement;
  role: 'dialog' | 'alertdialog';
  onClose: () => void;
  onBack: () => void;
}

export function openDialogFrame(opts: FrameOptions): DialogFrame {
  const doc = opts.host.ownerDocument;
  ensureStyle(doc, MOVE_STYLE_ID, MOVE_CSS);
  const id = `sv-dialog-${++seq}`;
  const layer = el(doc, 'div', { className: 'sv-move-layer', attrs: { 'data-hit-solid': '' } });
  const dialog = el(doc, 'div', {
    className: 'sv-move',
    attrs: { role: opts.role, 'aria-modal': 'true', 'aria-labelledby': `${id}-title`, tabindex: '-1' },
  });
  const back = el(doc, 'button', {
    className: 'sv-move-back',
    text: '‹',
    attrs: { type: 'button', 'aria-label': translate('moveCafe.back') },
  });
  const close = el(doc, 'button', {
    className: 'sv-move-x',
    text: '✕',
    attrs: { type: 'button', 'aria-label': translate('common.close') },
  });
  const title = el(doc, 'h2', { attrs: { id: `${id}-title` } });
  const body = el(doc, 'div');
  dialog.append(back, close, title, body);
  layer.append(dialog);
  back.addEventListener('click', () => opts.onBack());
  close.addEventListener('click', () => opts.onClose());
  layer.addEventListener('click', (e) => {
    if (e.target === layer) opts.onClose();
  });

  const focusables = (): HTMLElement[] =>
    [...dialog.querySelectorAll<HTMLElement>('button, textarea, input[type="text"]')].filter(
      (n) => !(n as HTMLButtonElement).disabled && n.getClientRects().length > 0 && !n.hidden,
    );
  const onKey = (e: KeyboardEvent): void => {
    if (e.key !== 'Tab') return;
    const list = focusables();
    if (list.length === 0) return;
    const active = doc.activeElement as HTMLElement | null;
    const first = list[0]!;
    const last = list[list.length - 1]!;
    const inside = active !== null && dialog.contains(active);
    if (!inside) {
      e.preventDefault();
      (e.shiftKey ? last : first).focus();
    } else if (e.shiftKey && (active === first || active === dialog)) {
      e.preventDefault();
      last.focus();
    } else if (!e.shiftKey && active === last) {
      e.preventDefault();
      first.focus();
    }
  };
  doc.addEventListener('keydown', onKey, true);
  opts.host.append(layer);

  return {
    layer,
    dialog,
    body,
    view(text, hasBack) {
      title.textContent = text;
      back.hidden = !hasBack;
      body.replaceChildren();
    },
    statusLine() {
      const p = el(doc, 'p', { className: 'sv-move-status', attrs: { role: 'status', 'aria-live': 'polite' } });
      body.append(p);
      return {
        el: p,
        set(text, kind = 'plain') {
          p.textContent = text;
          p.classList.toggle('sv-error', kind === 'error');
          p.setAttribute('role', kind === 'error' ? 'alert' : 'status');
        },
      };
    },
    remove() {
      doc.removeEventListener('keydown', onKey, true);
      layer.remove();
    },
  };
}
