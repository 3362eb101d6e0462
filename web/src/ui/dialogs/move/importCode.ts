// Bringing a café here: a code typed, pasted, fetched by short code or read
// from a file is checked, and a good one leads to the confirm view.
import { listenAsync } from '../../../core/errorBoundary';
import { translate } from '../../../core/i18n';
import { cafeSummary, extractCodeFromFile, type CafeCodeResult } from '../../../game/persistence/cafeCode';
import { classifyCodeInput, transferErrorMessage } from '../../../game/persistence/shortCode';
import { button, el } from '../../dom';
import { focusUnlessTouch, isCoarsePointer } from '../../modalStack';
import type { StatusLine } from '../dialogFrame';
import { MAX_CODE_FILE_BYTES, para, row, type MoveViewContext } from './view';

export function renderImport(ctx: MoveViewContext): void {
  const { doc, frame, flow, options, transfer } = ctx;
  frame.view(translate('moveCafe.importBtn'), true);
  const id = `sv-move-input-${flow.current}`;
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
  field.value = flow.codeText;
  frame.body.append(field);
  para(ctx, translate(transfer ? 'moveCafe.importHelpShort' : 'moveCafe.importHelp'), 'sv-move-muted');
  const check = button(doc, translate('moveCafe.checkCode'), true);
  const buttons: HTMLElement[] = [check];
  let picker: HTMLInputElement | null = null;
  if (options.canOpenFile) {
    const open = button(doc, translate('moveCafe.openFile'));
    picker = el(doc, 'input', { attrs: { type: 'file', accept: '.txt,.sorvane,text/plain', hidden: '' } });
    open.addEventListener('click', () => picker!.click());
    buttons.push(open, picker);
  }
  row(ctx, ...buttons);
  const status = frame.statusLine();
  const mine = flow.current;
  let checking = false;

  const runCheck = async (): Promise<void> => {
    if (checking) return;
    checking = true;
    flow.busy = true;
    check.disabled = true;
    status.set(translate('moveCafe.checking'));
    try {
      const text = await resolveCode(ctx, field, status, mine);
      if (text === null) return;
      const result = await decodeQuietly(ctx, text);
      if (!flow.live(mine)) return;
      if (result === null) {
        status.set(translate('moveCafe.decodeFailed'), 'error');
        return;
      }
      if (!result.ok) {
        status.set(result.message, 'error');
        return;
      }
      flow.arriving = cafeSummary(result.parsed.save);
      checking = false;
      ctx.show('confirm');
    } finally {
      if (flow.live(mine)) {
        checking = false;
        flow.busy = false;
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
  if (picker) wireFilePicker(ctx, picker, field, status, mine, runCheck);
  if (isCoarsePointer()) check.focus({ preventScroll: true });
  else focusUnlessTouch(field);
  if (flow.prefillPending) {
    flow.prefillPending = false;
    void runCheck();
  }
}

/**
 * The café code the field stands for: the text itself, or the café a short
 * code fetches. Null when there is nothing to decode (the status says why, or
 * the view was left).
 */
async function resolveCode(
  { flow, transfer }: MoveViewContext,
  field: HTMLTextAreaElement,
  status: StatusLine,
  mine: number,
): Promise<string | null> {
  const text = field.value;
  flow.codeText = text;
  if (!transfer) return text;
  const kind = classifyCodeInput(text);
  if (kind === 'badShort') {
    status.set(translate('moveCafe.shortInvalid'), 'error');
    return null;
  }
  if (kind !== 'short') return text;
  status.set(translate('moveCafe.fetching'));
  const got = await transfer.fetch(text);
  if (!flow.live(mine)) return null;
  if (!got.ok) {
    status.set(transferErrorMessage(got.error), 'error');
    return null;
  }
  field.value = got.cafe;
  flow.codeText = got.cafe;
  return got.cafe;
}

/** The reader's answer, or null when it threw. */
async function decodeQuietly({ options }: MoveViewContext, text: string): Promise<CafeCodeResult | null> {
  try {
    return await options.decode(text);
  } catch (err) {
    console.error('[move] decode failed', err);
    return null;
  }
}

/** A picked file's code goes into the field and is checked at once. */
function wireFilePicker(
  { flow }: MoveViewContext,
  picker: HTMLInputElement,
  field: HTMLTextAreaElement,
  status: StatusLine,
  mine: number,
  runCheck: () => Promise<void>,
): void {
  listenAsync(picker, 'change', async () => {
    const file = picker.files?.[0];
    picker.value = '';
    if (!file) return;
    if (file.size > MAX_CODE_FILE_BYTES) {
      status.set(translate('moveCafe.fileTooBig'), 'error');
      return;
    }
    let text: string;
    try {
      text = await file.text();
    } catch {
      if (flow.live(mine)) status.set(translate('moveCafe.readFailed'), 'error');
      return;
    }
    if (!flow.live(mine)) return;
    field.value = extractCodeFromFile(text).trim();
    void runCheck();
  });
}
