// Taking the café away by short code: upload the café code, show the short
// code with its countdown, copy it, get a new one when it runs out or fails.
import { listenAsync } from '../../../core/errorBoundary';
import { translate } from '../../../core/i18n';
import { formatShortCode, transferErrorMessage } from '../../../game/persistence/shortCode';
import { button, el } from '../../dom';
import { copyText } from './copy';
import { mmss, spelled } from './flow';
import { FULL_CODE_LIMIT, para, row, type MoveViewContext } from './view';

export function renderShortExport(ctx: MoveViewContext): void {
  const { doc, frame, flow } = ctx;
  frame.view(translate('moveCafe.exportBtn'), true);
  const field = el(doc, 'div', { className: 'sv-move-short', attrs: { role: 'text' } });
  const left = para(ctx, '', 'sv-move-muted');
  frame.body.insertBefore(field, left);
  const copy = button(doc, translate('moveCafe.copyCode'), true);
  const get = button(doc, translate('moveCafe.getShort'), true);
  row(ctx, copy, get);
  const status = frame.statusLine();
  para(ctx, translate('moveCafe.shortHelp'), 'sv-move-muted');
  const useLong = button(doc, translate('moveCafe.useLong'));
  useLong.addEventListener('click', () => ctx.show('longExport'));
  row(ctx, useLong);
  para(ctx, translate('moveCafe.shortPrivacy'), 'sv-move-muted');
  let current: string | null = null;
  const mine = flow.current;

  const failed = (text: string): void => {
    field.textContent = '';
    field.className = 'sv-move-short';
    copy.hidden = true;
    get.hidden = false;
    status.set(text, 'error');
    get.focus({ preventScroll: true });
  };

  const waiting = (): void => {
    flow.countdown.stop();
    current = null;
    left.textContent = '';
    status.set('');
    field.textContent = translate('moveCafe.gettingShort');
    field.className = 'sv-move-short sv-waiting';
    field.removeAttribute('aria-label');
    copy.hidden = false;
    copy.disabled = true;
    get.hidden = true;
  };

  const ready = (shown: string, expiresIn: number): void => {
    current = shown;
    field.textContent = shown;
    field.className = 'sv-move-short sv-ready';
    field.setAttribute('aria-label', `${translate('moveCafe.shortLabel')}: ${spelled(shown)}`);
    copy.disabled = false;
    copy.focus({ preventScroll: true });
    flow.countdown.start(
      expiresIn,
      (remaining) => {
        left.textContent = `${translate('moveCafe.shortWorks')} ${translate('moveCafe.shortLeft', { time: mmss(remaining) })}`;
      },
      () => {
        current = null;
        field.className = 'sv-move-short sv-expired';
        left.textContent = '';
        copy.hidden = true;
        get.hidden = false;
        status.set(translate('moveCafe.shortExpired'));
      },
    );
  };

  const start = async (): Promise<void> => {
    waiting();
    let code: string;
    try {
      code = await shortestCode(ctx);
    } catch (err) {
      if (!flow.live(mine)) return;
      console.error('[move] encode failed', err);
      failed(translate('moveCafe.encodeFailed'));
      return;
    }
    if (!flow.live(mine)) return;
    const sent = await ctx.transfer!.upload(code);
    if (!flow.live(mine)) return;
    if (!sent.ok) failed(transferErrorMessage(sent.error));
    else ready(formatShortCode(sent.code), sent.expiresIn);
  };

  listenAsync(copy, 'click', async () => {
    if (current === null) return;
    const ok = await copyText(current);
    if (flow.live(mine)) status.set(translate(ok ? 'moveCafe.copied' : 'moveCafe.copyShortFailed'), ok ? 'plain' : 'error');
  });
  get.addEventListener('click', () => void start());
  frame.dialog.focus({ preventScroll: true });
  void start();
}

/** The full code (with the history) when it is small enough to upload, the plain one otherwise. */
async function shortestCode({ options }: MoveViewContext): Promise<string> {
  let full: string | null = null;
  if (options.encodeFull) full = await options.encodeFull().catch(() => null);
  return full !== null && full.length <= FULL_CODE_LIMIT ? full : await options.encode();
}
