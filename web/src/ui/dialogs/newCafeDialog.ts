// The new-café dialog: what would be lost, a chance to save a code first,
// a second check, and one undo afterwards.
import { listenAsync } from '../../core/errorBoundary';
import { translate } from '../../core/i18n';
import { cafeSummary } from '../../game/persistence/cafeCode';
import { button, el, ensureStyle } from '../dom';
import { openDialogFrame } from './dialogFrame';
import { newCafeLossCounts, newCafeLosses, startNewCafe, undoNewCafe, type NewCafeContext } from '../../game/persistence/newCafe';

export const NEW_CAFE_STYLE_ID = 'sv-newcafe-style';
const NEW_CAFE_CSS = `
.sv-move button.sv-danger{background:var(--surface,#fbf1d3);color:var(--error-text,#933631);border-color:var(--error-text,#933631)}
.sv-move ul.sv-newcafe-losses{margin:0 0 10px;padding-left:20px;list-style:disc}
.sv-move ul.sv-newcafe-losses li{margin:2px 0}
`;

export type NewCafeView = 'intro' | 'check' | 'done';

export interface NewCafeDialogOptions {
  host: HTMLElement;
  losses: string[];
  founding: boolean;
  onSaveCode: () => void;
  start: () => Promise<unknown>;
  undo: () => Promise<'done' | 'reload'>;
  onClose?: () => void;
}

export interface NewCafeDialogHandle {
  remove(): void;
  back(): boolean;
  close(): void;
  readonly view: NewCafeView;
}

export function openNewCafeDialog(options: NewCafeDialogOptions): NewCafeDialogHandle {
  const doc = options.host.ownerDocument;
  const opener = doc.activeElement;
  let view: NewCafeView = 'intro';
  let busy = false;
  let closed = false;
  let seq = 0;
  const frame = openDialogFrame({ host: options.host, role: 'alertdialog', onClose: () => close(), onBack: () => void back() });
  ensureStyle(doc, NEW_CAFE_STYLE_ID, NEW_CAFE_CSS);

  const para = (text: string, className = ''): HTMLParagraphElement => {
    const p = el(doc, 'p', { className, text, attrs: { id: `sv-newcafe-p-${seq}-${frame.body.childElementCount}` } });
    frame.body.append(p);
    return p;
  };
  const describeBy = (p: HTMLElement): void => frame.dialog.setAttribute('aria-describedby', p.id);
  const box = (className: string, ...buttons: HTMLButtonElement[]): void => {
    const b = el(doc, 'div', { className });
    b.append(...buttons);
    frame.body.append(b);
  };

  const render: Record<NewCafeView, () => void> = {
    intro() {
      frame.view(translate('newCafe.title'), false);
      describeBy(para(translate('newCafe.intro')));
      para(translate('newCafe.loseHead'));
      const list = el(doc, 'ul', { className: 'sv-newcafe-losses' });
      for (const line of options.losses) list.append(el(doc, 'li', { text: line }));
      frame.body.append(list);
      para(translate(options.founding ? 'newCafe.keepFounding' : 'newCafe.keep'));
      para(translate('newCafe.codeHint'), 'sv-move-muted');
      const saveCode = button(doc, translate('newCafe.saveCode'), true);
      const next = button(doc, translate('newCafe.next'));
      const keep = button(doc, translate('newCafe.keepCafe'));
      saveCode.addEventListener('click', () => {
        remove();
        options.onSaveCode();
      });
      next.addEventListener('click', () => show('check'));
      keep.addEventListener('click', () => close());
      box('sv-move-stack', saveCode, next, keep);
      keep.focus({ preventScroll: true });
    },
    check() {
      frame.view(translate('newCafe.checkTitle'), true);
      describeBy(para(translate('newCafe.checkNote')));
      const keep = button(doc, translate('newCafe.keepCafe'), true);
      const start = button(doc, translate('newCafe.start'));
      start.classList.add('sv-danger');
      box('sv-move-row', keep, start);
      const status = frame.statusLine();
      const mine = seq;
      keep.addEventListener('click', () => close());
      listenAsync(start, 'click', async () => {
        busy = true;
        keep.disabled = true;
        start.disabled = true;
        status.set(translate('newCafe.starting'));
        try {
          await options.start();
          if (closed || mine !== seq) return;
          show('done');
        } catch (err) {
          console.error('[new café] reset failed', err);
          if (closed || mine !== seq) return;
          busy = false;
          keep.disabled = false;
          start.disabled = false;
          status.set(translate('newCafe.failed'), 'error');
        }
      });
      keep.focus({ preventScroll: true });
    },
    done() {
      frame.view(translate('newCafe.doneTitle'), false);
      describeBy(para(translate('newCafe.doneNote')));
      const undo = button(doc, translate('moveCafe.undo'));
      const done = button(doc, translate('common.done'), true);
      box('sv-move-row', undo, done);
      const status = frame.statusLine();
      const mine = seq;
      done.addEventListener('click', () => close());
      listenAsync(undo, 'click', async () => {
        busy = true;
        undo.disabled = true;
        done.disabled = true;
        status.set(translate('newCafe.undoing'));
        try {
          const outcome = await options.undo();
          if (outcome === 'reload') return;
          busy = false;
          close();
        } catch (err) {
          console.error('[new café] undo failed', err);
          if (closed || mine !== seq) return;
          busy = false;
          done.disabled = false;
          status.set(translate('newCafe.undoFailed'), 'error');
        }
      });
      done.focus({ preventScroll: true });
    },
  };

  function show(next: NewCafeView): void {
    seq++;
    busy = false;
    view = next;
    frame.dialog.dataset.view = next;
    render[next]();
  }

  function remove(): void {
    if (closed) return;
    closed = true;
    seq++;
    frame.remove();
  }

  function close(): void {
    if (busy || closed) return;
    remove();
    if (opener instanceof doc.defaultView!.HTMLElement && opener.isConnected) opener.focus({ preventScroll: true });
    options.onClose?.();
  }

  function back(): boolean {
    if (closed) return false;
    if (busy) return true;
    if (view === 'check') {
      show('intro');
      return true;
    }
    return false;
  }

  show('intro');
  return {
    remove,
    back,
    close,
    get view() {
      return view;
    },
  };
}

/**
 * The new-café dialog over the current café: it starts the fresh café and
 * offers the undo. `onClose` runs when it closes itself; `stayOnTop` once the
 * fresh café is adopted (which may have opened the first run above it).
 */
export function openNewCafeFlow(
  ctx: NewCafeContext & { host?: HTMLElement },
  o: { onClose: () => void; stayOnTop: () => void },
): NewCafeDialogHandle {
  const save = ctx.engine.save;
  const summary = cafeSummary(save);
  return openNewCafeDialog({
    host: ctx.host ?? document.body,
    losses: newCafeLosses(newCafeLossCounts(save, summary)),
    founding: summary.founding,
    onSaveCode: () => {
      o.onClose();
      ctx.openMove();
    },
    start: async () => {
      await startNewCafe(ctx);
      o.stayOnTop();
    },
    undo: () => undoNewCafe(ctx),
    onClose: o.onClose,
  });
}

/** The settings row that opens the flow. */
export function newCafeSettingsRow(onOpen: () => void): HTMLElement {
  const doc = document;
  const rowEl = el(doc, 'div', { className: 'sv-settings-row sv-newcafe-row' });
  const b = el(doc, 'button', {
    className: 'sv-newcafe-open',
    text: translate('newCafe.rowButton'),
    attrs: { type: 'button', 'aria-haspopup': 'dialog' },
  });
  b.addEventListener('click', () => onOpen());
  rowEl.append(b, el(doc, 'p', { className: 'sv-settings-note', text: translate('newCafe.rowNote') }));
  return rowEl;
}
