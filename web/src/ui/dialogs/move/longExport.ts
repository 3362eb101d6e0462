// Taking the café away by the long code: show it, copy it or save it as a file.
import { listenAsync } from '../../../core/errorBoundary';
import { translate } from '../../../core/i18n';
import { cafeCodeFileName, cafeCodeFileText } from '../../../game/persistence/cafeCode';
import { button, el } from '../../dom';
import { copyText, downloadText } from './copy';
import { para, row, type MoveViewContext } from './view';

export function renderLongExport(ctx: MoveViewContext): void {
  const { doc, frame, flow, options } = ctx;
  frame.view(translate('moveCafe.exportBtn'), true);
  const id = `sv-move-code-${flow.current}`;
  frame.body.append(el(doc, 'label', { text: translate('moveCafe.yourCode'), attrs: { for: id } }));
  const field = el(doc, 'textarea', { attrs: { id, readonly: '', spellcheck: 'false' } });
  field.value = translate('moveCafe.making');
  frame.body.append(field);
  const count = para(ctx, '', 'sv-move-muted');
  const copy = button(doc, translate('moveCafe.copyCode'), true);
  copy.disabled = true;
  const save = options.canSaveFile ? button(doc, translate('moveCafe.saveFile')) : null;
  if (save) save.disabled = true;
  row(ctx, ...[copy, save].filter((b): b is HTMLButtonElement => b !== null));
  const status = frame.statusLine();
  para(ctx, translate('moveCafe.exportHelp'), 'sv-move-muted');
  if (options.canSaveFile && options.encodeFull) para(ctx, translate('moveCafe.historyNote'), 'sv-move-muted');
  para(ctx, translate('moveCafe.privacy'), 'sv-move-muted');
  const mine = flow.current;
  let code: string | null = null;
  copy.focus({ preventScroll: true });

  void options.encode().then(
    (text) => {
      if (!flow.live(mine)) return;
      code = text;
      field.value = text;
      count.textContent = translate('moveCafe.characters', { n: text.length });
      copy.disabled = false;
      if (save) save.disabled = false;
      copy.focus({ preventScroll: true });
    },
    (err: unknown) => {
      if (!flow.live(mine)) return;
      console.error('[move] encode failed', err);
      field.value = '';
      status.set(translate('moveCafe.encodeFailed'), 'error');
    },
  );
  listenAsync(copy, 'click', async () => {
    if (code === null) return;
    const ok = await copyText(code, field);
    if (!flow.live(mine)) return;
    if (ok) {
      status.set(translate('moveCafe.copied'));
    } else {
      field.focus({ preventScroll: true });
      field.select();
      status.set(translate('moveCafe.copyFailed'), 'error');
    }
  });
  if (save)
    listenAsync(save, 'click', async () => {
      try {
        let text: string;
        if (options.encodeFull) text = await options.encodeFull().catch(() => options.encode());
        else text = await options.encode();
        let name = cafeCodeFileName(new Date(ctx.now()));
        const content = cafeCodeFileText(text);
        if (options.saveFile) name = await options.saveFile(name, content);
        else downloadText(name, content);
        if (flow.live(mine)) status.set(translate('moveCafe.saved', { name }));
      } catch (err) {
        console.error('[move] save file failed', err);
        if (flow.live(mine)) status.set(translate('moveCafe.saveFailed'), 'error');
      }
    });
}
