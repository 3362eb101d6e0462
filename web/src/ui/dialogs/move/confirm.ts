// Both cafés side by side before the one here is replaced.
import { listenAsync } from '../../../core/errorBoundary';
import { translate } from '../../../core/i18n';
import { button, el } from '../../dom';
import { para, row, summaryCard, type MoveViewContext } from './view';

export function renderConfirm(ctx: MoveViewContext): void {
  const { doc, frame, flow, options } = ctx;
  frame.view(translate('moveCafe.confirmTitle'), true);
  const cards = el(doc, 'div', { className: 'sv-move-cards' });
  cards.append(
    summaryCard(doc, translate('moveCafe.thisCafe'), options.currentSummary(), false),
    summaryCard(doc, translate('moveCafe.arriving'), flow.arriving!, true),
  );
  frame.body.append(cards);
  para(ctx, translate('moveCafe.confirmNote'));
  const replace = button(doc, translate('moveCafe.replace'), true);
  const cancel = button(doc, translate('common.cancel'));
  row(ctx, replace, cancel);
  const status = frame.statusLine();
  const backButton = frame.dialog.querySelector<HTMLButtonElement>('.sv-move-back')!;
  const mine = flow.current;
  const waiting = (on: boolean): void => {
    flow.busy = on;
    replace.disabled = on;
    cancel.disabled = on;
    backButton.hidden = on;
  };
  cancel.addEventListener('click', () => ctx.show('import'));
  listenAsync(replace, 'click', async () => {
    waiting(true);
    status.set(translate('moveCafe.moving'));
    try {
      const outcome = await options.replace(flow.codeText);
      if (outcome === 'reload' || flow.closed) return;
      ctx.show('moved');
    } catch (err) {
      console.error('[move] replace failed', err);
      if (!flow.live(mine)) return;
      waiting(false);
      status.set(translate('moveCafe.replaceFailed'), 'error');
    }
  });
  cancel.focus({ preventScroll: true });
}
