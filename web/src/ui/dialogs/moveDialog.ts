// The move-café dialog: take this café somewhere (short or long code, or a
// file), bring one here (code, short code or file), confirm, and the views
// after a move or an undo. Work started in one view never lands in another.
import { translate } from '../../core/i18n';
import { foundingMoveLine } from '../../game/rules/achievements';
import {
  cafeCodeFileName,
  cafeSummary,
  cafeCodeFileText,
  cafeSummaryRows,
  extractCodeFromFile,
  type CafeCodeResult,
  type CafeSummary,
} from '../../game/persistence/cafeCode';
import { button, el } from '../dom';
import { openDialogFrame } from './dialogFrame';
import { focusUnlessTouch, isCoarsePointer, pushModal } from '../modalStack';
import { classifyCodeInput, formatShortCode, transferErrorMessage, type TransferService } from '../../game/persistence/shortCode';

export type MoveView = 'home' | 'shortExport' | 'longExport' | 'import' | 'confirm' | 'moved' | 'undone' | 'arrived';
export type MoveInitialView = 'home' | 'export' | 'import' | 'moved' | 'undone' | 'arrived';

export interface MoveDialogOptions {
  host: HTMLElement;
  initial?: MoveInitialView | string;
  prefill?: string;
  currentSummary: () => CafeSummary;
  encode: () => Promise<string>;
  encodeFull?: () => Promise<string>;
  decode: (text: string) => Promise<CafeCodeResult>;
  replace: (text: string) => Promise<'done' | 'reload'>;
  undo: (() => Promise<'done' | 'reload'>) | null;
  canSaveFile: boolean;
  canOpenFile: boolean;
  transfer?: TransferService | null;
  onClose?: () => void;
  /** For tests: the clock of the short-code countdown. */
  now?: () => number;
}

export interface MoveDialogHandle {
  remove(): void;
  back(): boolean;
  close(): void;
  /** The view shown now. */
  readonly view: MoveView;
}

export const MAX_CODE_FILE_BYTES = 2_000_000;
export const FULL_CODE_LIMIT = 60_000;

/** Clipboard, then the page's copy command on the field, then on a hidden field. */
export async function copyText(text: string, field?: HTMLTextAreaElement | HTMLInputElement | null): Promise<boolean> {
  const clip = globalThis.navigator?.clipboard;
  if (clip && typeof clip.writeText === 'function') {
    const ok = await Promise.race([
      clip.writeText(text).then(
        () => true,
        () => false,
      ),
      new Promise<boolean>((r) => setTimeout(() => r(false), 1_500)),
    ]);
    if (ok) return true;
  }
  const doc = globalThis.document;
  if (!doc) return false;
  const exec = (target: HTMLTextAreaElement | HTMLInputElement): boolean => {
    try {
      target.focus({ preventScroll: true });
      target.select();
      return doc.execCommand('copy');
    } catch {
      return false;
    }
  };
  if (field && field.value === text && exec(field)) return true;
  const temp = doc.createElement('textarea');
  temp.value = text;
  temp.readOnly = true;
  temp.setAttribute('aria-hidden', 'true');
  temp.style.cssText = 'position:fixed;top:0;left:0;width:1px;height:1px;opacity:0;pointer-events:none';
  doc.body.append(temp);
  try {
    return exec(temp);
  } finally {
    temp.remove();
  }
}

/** Offers text as a download through a temporary link. */
export function downloadText(name: string, text: string): void {
  const doc = document;
  const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
  const a = doc.createElement('a');
  a.href = url;
  a.download = name;
  a.style.display = 'none';
  doc.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 2_000);
}

const spelled = (code: string): string => [...code.replace('-', ',')].join(' ');

function mmss(seconds: number): string {
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

function initialView(initial: string | undefined, transfer: boolean): MoveView {
  switch (initial) {
    case 'export':
      return transfer ? 'shortExport' : 'longExport';
    case 'import':
    case 'moved':
    case 'undone':
    case 'arrived':
      return initial;
    default:
      return 'home';
  }
}

const BACK: Partial<Record<MoveView, MoveView>> = { shortExport: 'home', longExport: 'home', import: 'home', confirm: 'import' };

export function openMoveDialog(options: MoveDialogOptions): MoveDialogHandle {
  const doc = options.host.ownerDocument;
  const now = options.now ?? Date.now;
  const opener = doc.activeElement;
  const transfer = options.transfer ?? null;
  let view: MoveView = 'home';
  let seq = 0;
  let busy = false;
  let closed = false;
  let codeText = options.prefill ?? '';
  let arriving: CafeSummary | null = null;
  let countdown: ReturnType<typeof setInterval> | null = null;
  let prefillPending = options.prefill !== undefined && options.prefill !== '';

  const frame = openDialogFrame({ host: options.host, role: 'dialog', onClose: () => close(), onBack: () => void back() });

  const stopCountdown = (): void => {
    if (countdown !== null) clearInterval(countdown);
    countdown = null;
  };

  function show(next: MoveView): void {
    stopCountdown();
    seq++;
    busy = false;
    view = next;
    frame.dialog.dataset.view = next;
    render[next]();
  }

  const live = (mine: number): boolean => !closed && mine === seq;

  function para(text: string, className = ''): HTMLParagraphElement {
    const p = el(doc, 'p', { className, text });
    frame.body.append(p);
    return p;
  }

  function stack(...buttons: HTMLButtonElement[]): void {
    const box = el(doc, 'div', { className: 'sv-move-stack' });
    box.append(...buttons);
    frame.body.append(box);
  }

  function row(...buttons: HTMLElement[]): void {
    const box = el(doc, 'div', { className: 'sv-move-row' });
    box.append(...buttons);
    frame.body.append(box);
  }

  function summaryCard(title: string, summary: CafeSummary, arrivingCard: boolean): HTMLElement {
    const card = el(doc, 'section', { className: `sv-move-card${arrivingCard ? ' sv-arriving' : ''}` });
    card.append(el(doc, 'h3', { text: title }));
    const dl = el(doc, 'dl');
    for (const r of cafeSummaryRows(summary)) dl.append(el(doc, 'dt', { text: r.label }), el(doc, 'dd', { text: r.value }));
    card.append(dl);
    if (summary.founding) card.append(el(doc, 'span', { className: 'sv-move-badge', text: translate('moveCafe.foundingBadge') }));
    return card;
  }

  const render: Record<MoveView, () => void> = {
    home() {
      frame.view(translate('moveCafe.title'), false);
      para(translate('moveCafe.intro'));
      const exportBtn = button(doc, translate('moveCafe.exportBtn'), true);
      const importBtn = button(doc, translate('moveCafe.importBtn'));
      exportBtn.addEventListener('click', () => show(transfer ? 'shortExport' : 'longExport'));
      importBtn.addEventListener('click', () => show('import'));
      stack(exportBtn, importBtn);
      if (options.currentSummary().founding) para(foundingMoveLine(), 'sv-move-muted');
      para(translate(transfer ? 'moveCafe.homePrivacy' : 'moveCafe.privacy'), 'sv-move-muted');
      exportBtn.focus({ preventScroll: true });
    },

    shortExport() {
      frame.view(translate('moveCafe.exportBtn'), true);
      const field = el(doc, 'div', { className: 'sv-move-short', attrs: { role: 'text' } });
      const left = para('', 'sv-move-muted');
      frame.body.insertBefore(field, left);
      const copy = button(doc, translate('moveCafe.copyCode'), true);
      const get = button(doc, translate('moveCafe.getShort'), true);
      row(copy, get);
      const status = frame.statusLine();
      para(translate('moveCafe.shortHelp'), 'sv-move-muted');
      const useLong = button(doc, translate('moveCafe.useLong'));
      useLong.addEventListener('click', () => show('longExport'));
      row(useLong);
      para(translate('moveCafe.shortPrivacy'), 'sv-move-muted');
      let current: string | null = null;
      const mine = seq;

      const failed = (text: string): void => {
        field.textContent = '';
        field.className = 'sv-move-short';
        copy.hidden = true;
        get.hidden = false;
        status.set(text, 'error');
        get.focus({ preventScroll: true });
      };

      const start = async (): Promise<void> => {
        stopCountdown();
        current = null;
        left.textContent = '';
        status.set('');
        field.textContent = translate('moveCafe.gettingShort');
        field.className = 'sv-move-short sv-waiting';
        field.removeAttribute('aria-label');
        copy.hidden = false;
        copy.disabled = true;
        get.hidden = true;
        let code: string;
        try {
          let full: string | null = null;
          if (options.encodeFull) full = await options.encodeFull().catch(() => null);
          code = full !== null && full.length <= FULL_CODE_LIMIT ? full : await options.encode();
        } catch (err) {
          if (!live(mine)) return;
          console.error('[move] encode failed', err);
          failed(translate('moveCafe.encodeFailed'));
          return;
        }
        if (!live(mine)) return;
        const sent = await transfer!.upload(code);
        if (!live(mine)) return;
        if (!sent.ok) {
          failed(transferErrorMessage(sent.error));
          return;
        }
        const shown = formatShortCode(sent.code);
        current = shown;
        field.textContent = shown;
        field.className = 'sv-move-short sv-ready';
        field.setAttribute('aria-label', `${translate('moveCafe.shortLabel')}: ${spelled(shown)}`);
        copy.disabled = false;
        copy.focus({ preventScroll: true });
        const deadline = now() + sent.expiresIn * 1000;
        const tick = (): void => {
          const remaining = Math.ceil((deadline - now()) / 1000);
          if (remaining <= 0) {
            stopCountdown();
            current = null;
            field.className = 'sv-move-short sv-expired';
            left.textContent = '';
            copy.hidden = true;
            get.hidden = false;
            status.set(translate('moveCafe.shortExpired'));
            return;
          }
          left.textContent = `${translate('moveCafe.shortWorks')} ${translate('moveCafe.shortLeft', { time: mmss(remaining) })}`;
        };
        tick();
        countdown = setInterval(() => {
          if (live(mine)) tick();
          else stopCountdown();
        }, 1_000);
      };

      copy.addEventListener('click', async () => {
        if (current === null) return;
        const ok = await copyText(current);
        if (live(mine)) status.set(translate(ok ? 'moveCafe.copied' : 'moveCafe.copyShortFailed'), ok ? 'plain' : 'error');
      });
      get.addEventListener('click', () => void start());
      frame.dialog.focus({ preventScroll: true });
      void start();
    },

    longExport() {
      frame.view(translate('moveCafe.exportBtn'), true);
      const id = `sv-move-code-${seq}`;
      frame.body.append(el(doc, 'label', { text: translate('moveCafe.yourCode'), attrs: { for: id } }));
      const field = el(doc, 'textarea', { attrs: { id, readonly: '', spellcheck: 'false' } });
      field.value = translate('moveCafe.making');
      frame.body.append(field);
      const count = para('', 'sv-move-muted');
      const copy = button(doc, translate('moveCafe.copyCode'), true);
      copy.disabled = true;
      const save = options.canSaveFile ? button(doc, translate('moveCafe.saveFile')) : null;
      if (save) save.disabled = true;
      row(...[copy, save].filter((b): b is HTMLButtonElement => b !== null));
      const status = frame.statusLine();
      para(translate('moveCafe.exportHelp'), 'sv-move-muted');
      if (options.canSaveFile && options.encodeFull) para(translate('moveCafe.historyNote'), 'sv-move-muted');
      para(translate('moveCafe.privacy'), 'sv-move-muted');
      const mine = seq;
      let code: string | null = null;
      copy.focus({ preventScroll: true });

      void options.encode().then(
        (text) => {
          if (!live(mine)) return;
          code = text;
          field.value = text;
          count.textContent = translate('moveCafe.characters', { n: text.length });
          copy.disabled = false;
          if (save) save.disabled = false;
          copy.focus({ preventScroll: true });
        },
        (err: unknown) => {
          if (!live(mine)) return;
          console.error('[move] encode failed', err);
          field.value = '';
          status.set(translate('moveCafe.encodeFailed'), 'error');
        },
      );
      copy.addEventListener('click', async () => {
        if (code === null) return;
        const ok = await copyText(code, field);
        if (!live(mine)) return;
        if (ok) {
          status.set(translate('moveCafe.copied'));
        } else {
          field.focus({ preventScroll: true });
          field.select();
          status.set(translate('moveCafe.copyFailed'), 'error');
        }
      });
      save?.addEventListener('click', async () => {
        try {
          let text: string;
          if (options.encodeFull) text = await options.encodeFull().catch(() => options.encode());
          else text = await options.encode();
          const name = cafeCodeFileName(new Date(now()));
          downloadText(name, cafeCodeFileText(text));
          if (live(mine)) status.set(translate('moveCafe.saved', { name }));
        } catch (err) {
          console.error('[move] save file failed', err);
          if (live(mine)) status.set(translate('moveCafe.saveFailed'), 'error');
        }
      });
    },

    import() {
      frame.view(translate('moveCafe.importBtn'), true);
      const id = `sv-move-input-${seq}`;
      frame.body.append(el(doc, 'label', { text: translate('moveCafe.code'), attrs: { for: id } }));
      const field = el(doc, 'textarea', {
        attrs: {
          id,
          spellcheck: 'false',
          autocapitalize: 'off',
          autocomplete: 'off',
          autocorrect: 'off',
          placeholder: transfer ? 'K7Q-M2P  ·  SRVN2-…' : 'SRVN2-…',
        },
      });
      field.value = codeText;
      frame.body.append(field);
      para(translate(transfer ? 'moveCafe.importHelpShort' : 'moveCafe.importHelp'), 'sv-move-muted');
      const check = button(doc, translate('moveCafe.checkCode'), true);
      const buttons: HTMLElement[] = [check];
      let picker: HTMLInputElement | null = null;
      if (options.canOpenFile) {
        const open = button(doc, translate('moveCafe.openFile'));
        picker = el(doc, 'input', { attrs: { type: 'file', accept: '.txt,.sorvane,text/plain', hidden: '' } });
        open.addEventListener('click', () => picker!.click());
        buttons.push(open, picker);
      }
      row(...buttons);
      const status = frame.statusLine();
      const mine = seq;
      let checking = false;

      const runCheck = async (): Promise<void> => {
        if (checking) return;
        checking = true;
        busy = true;
        check.disabled = true;
        status.set(translate('moveCafe.checking'));
        try {
          let text = field.value;
          codeText = text;
          if (transfer) {
            const kind = classifyCodeInput(text);
            if (kind === 'badShort') {
              status.set(translate('moveCafe.shortInvalid'), 'error');
              return;
            }
            if (kind === 'short') {
              status.set(translate('moveCafe.fetching'));
              const got = await transfer.fetch(text);
              if (!live(mine)) return;
              if (!got.ok) {
                status.set(transferErrorMessage(got.error), 'error');
                return;
              }
              text = got.cafe;
              field.value = text;
              codeText = text;
            }
          }
          let result: CafeCodeResult | null = null;
          try {
            result = await options.decode(text);
          } catch (err) {
            console.error('[move] decode failed', err);
          }
          if (!live(mine)) return;
          if (result === null) {
            status.set(translate('moveCafe.decodeFailed'), 'error');
            return;
          }
          if (!result.ok) {
            status.set(result.message, 'error');
            return;
          }
          arriving = cafeSummary(result.parsed.save);
          checking = false;
          show('confirm');
        } finally {
          if (live(mine)) {
            checking = false;
            busy = false;
            check.disabled = false;
          }
        }
      };

      check.addEventListener('click', () => void runCheck());
      field.addEventListener('keydown', (e) => {
        if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
          e.preventDefault();
          void runCheck();
        }
      });
      picker?.addEventListener('change', async () => {
        const file = picker!.files?.[0];
        picker!.value = '';
        if (!file) return;
        if (file.size > MAX_CODE_FILE_BYTES) {
          status.set(translate('moveCafe.fileTooBig'), 'error');
          return;
        }
        let text: string;
        try {
          text = await file.text();
        } catch {
          if (live(mine)) status.set(translate('moveCafe.readFailed'), 'error');
          return;
        }
        if (!live(mine)) return;
        field.value = extractCodeFromFile(text).trim();
        void runCheck();
      });
      if (isCoarsePointer()) check.focus({ preventScroll: true });
      else focusUnlessTouch(field);
      if (prefillPending) {
        prefillPending = false;
        void runCheck();
      }
    },

    confirm() {
      frame.view(translate('moveCafe.confirmTitle'), true);
      const cards = el(doc, 'div', { className: 'sv-move-cards' });
      cards.append(
        summaryCard(translate('moveCafe.thisCafe'), options.currentSummary(), false),
        summaryCard(translate('moveCafe.arriving'), arriving!, true),
      );
      frame.body.append(cards);
      para(translate('moveCafe.confirmNote'));
      const replace = button(doc, translate('moveCafe.replace'), true);
      const cancel = button(doc, translate('common.cancel'));
      row(replace, cancel);
      const status = frame.statusLine();
      const backButton = frame.dialog.querySelector<HTMLButtonElement>('.sv-move-back')!;
      const mine = seq;
      cancel.addEventListener('click', () => show('import'));
      replace.addEventListener('click', async () => {
        busy = true;
        replace.disabled = true;
        cancel.disabled = true;
        backButton.hidden = true;
        status.set(translate('moveCafe.moving'));
        try {
          const outcome = await options.replace(codeText);
          if (outcome === 'reload' || closed) return;
          show('moved');
        } catch (err) {
          console.error('[move] replace failed', err);
          if (!live(mine)) return;
          busy = false;
          replace.disabled = false;
          cancel.disabled = false;
          backButton.hidden = false;
          status.set(translate('moveCafe.replaceFailed'), 'error');
        }
      });
      cancel.focus({ preventScroll: true });
    },

    moved() {
      after('moved');
    },
    undone() {
      after('undone');
    },

    arrived() {
      frame.view(translate('newHome.arrivedTitle'), false);
      para(translate('newHome.arrivedBody'));
      const done = button(doc, translate('common.done'), true);
      done.addEventListener('click', () => close());
      row(done);
      done.focus({ preventScroll: true });
    },
  };

  function after(kind: 'moved' | 'undone'): void {
    frame.view(translate(kind === 'moved' ? 'moveCafe.movedTitle' : 'moveCafe.undoneTitle'), false);
    para(translate(kind === 'moved' ? 'moveCafe.moved' : 'moveCafe.undone'));
    const done = button(doc, translate('common.done'), true);
    done.addEventListener('click', () => close());
    const undo = options.undo;
    if (kind === 'moved' && undo) {
      para(translate('moveCafe.movedNote'), 'sv-move-muted');
      const undoButton = button(doc, translate('moveCafe.undo'));
      row(undoButton, done);
      const status = frame.statusLine();
      const mine = seq;
      undoButton.addEventListener('click', async () => {
        busy = true;
        undoButton.disabled = true;
        done.disabled = true;
        status.set(translate('moveCafe.undoing'));
        try {
          const outcome = await undo();
          if (outcome === 'reload' || closed) return;
          show('undone');
        } catch (err) {
          console.error('[move] undo failed', err);
          if (!live(mine)) return;
          busy = false;
          done.disabled = false;
          status.set(translate('moveCafe.undoFailed'), 'error');
        }
      });
    } else {
      row(done);
      frame.statusLine();
    }
    done.focus({ preventScroll: true });
  }

  function remove(): void {
    if (closed) return;
    closed = true;
    seq++;
    stopCountdown();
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
    const target = BACK[view];
    if (!target) return false;
    show(target);
    return true;
  }

  show(initialView(options.initial, transfer !== null));
  return {
    remove,
    back,
    close,
    get view() {
      return view;
    },
  };
}

/** Opens the dialog as the modal stack's "move" entry, so Escape and the back key reach it. */
export function openMoveDialogOnStack(options: MoveDialogOptions): MoveDialogHandle {
  let unpush: () => void = () => undefined;
  const handle = openMoveDialog({
    ...options,
    onClose: () => {
      unpush();
      options.onClose?.();
    },
  });
  unpush = pushModal({ id: 'move', close: () => handle.close(), back: () => handle.back() });
  return handle;
}
