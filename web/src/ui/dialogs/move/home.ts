// The first view: take this café somewhere or bring one here.
import { translate } from '../../../core/i18n';
import { foundingMoveLine } from '../../../game/rules/achievements';
import { button } from '../../dom';
import { exportView } from './flow';
import { para, stack, type MoveViewContext } from './view';

export function renderHome(ctx: MoveViewContext): void {
  const { doc, transfer } = ctx;
  ctx.frame.view(translate('moveCafe.title'), false);
  para(ctx, translate('moveCafe.intro'));
  const exportBtn = button(doc, translate('moveCafe.exportBtn'), true);
  const importBtn = button(doc, translate('moveCafe.importBtn'));
  exportBtn.addEventListener('click', () => ctx.show(exportView(transfer !== null)));
  importBtn.addEventListener('click', () => ctx.show('import'));
  stack(ctx, exportBtn, importBtn);
  // The line is about moving to Steam: only where Steam is there to move to.
  if (ctx.options.steam === true && ctx.options.currentSummary().founding) para(ctx, foundingMoveLine(), 'sv-move-muted');
  para(ctx, translate(transfer ? 'moveCafe.homePrivacy' : 'moveCafe.privacy'), 'sv-move-muted');
  exportBtn.focus({ preventScroll: true });
}
