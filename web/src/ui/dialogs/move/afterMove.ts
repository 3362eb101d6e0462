// The views after the work is done: moved (with undo when it can be undone),
// undone, and arrived at a new home.
import { listenAsync } from '../../../core/errorBoundary';
import { translate } from '../../../core/i18n';
import { button } from '../../dom';
import { para, row, type MoveViewContext } from './view';

export function renderAfter(ctx: MoveViewContext, kind: 'moved' | 'undone'): void {
  const { doc, frame } = ctx;
  frame.view(translate(kind === 'moved' ? 'moveCafe.movedTitle' : 'moveCafe.undoneTitle'), false);
  para(ctx, translate(kind === 'moved' ? 'moveCafe.moved' : 'moveCafe.undone'));
  const done = button(doc, translate('common.done'), true);
  done.addEventListener('click', () => ctx.close());
  const undo = ctx.options.undo;
  if (kind === 'moved' && undo) {
    para(ctx, translate('moveCafe.movedNote'), 'sv-move-muted');
    const undoButton = button(doc, translate('moveCafe.undo'));
    row(ctx, undoButton, done);
    wireUndo(ctx, undo, undoButton, done);
  } else {
    row(ctx, done);
    frame.statusLine();
  }
  done.focus({ preventScroll: true });
}

function wireUndo(
  ctx: MoveViewContext,
  undo: () => Promise<'done' | 'reload'>,
  undoButton: HTMLButtonElement,
  done: HTMLButtonElement,
): void {
  const { flow } = ctx;
  const status = ctx.frame.statusLine();
  const mine = flow.current;
  listenAsync(undoButton, 'click', async () => {
    flow.busy = true;
    undoButton.disabled = true;
    done.disabled = true;
    status.set(translate('moveCafe.undoing'));
    try {
      const outcome = await undo();
      if (outcome === 'reload' || flow.closed) return;
      ctx.show('undone');
    } catch (err) {
      console.error('[move] undo failed', err);
      if (!flow.live(mine)) return;
      flow.busy = false;
      done.disabled = false;
      status.set(translate('moveCafe.undoFailed'), 'error');
    }
  });
}

export function renderArrived(ctx: MoveViewContext): void {
  ctx.frame.view(translate('newHome.arrivedTitle'), false);
  para(ctx, translate('newHome.arrivedBody'));
  const done = button(ctx.doc, translate('common.done'), true);
  done.addEventListener('click', () => ctx.close());
  row(ctx, done);
  done.focus({ preventScroll: true });
}
