// The drawer's hint line: the standing hint, the placing hint, and short
// messages that give way to them again.
import { translate } from '../../../core/i18n';
import { setAttr, setText } from '../../dom';
import { touchNow, type Drawer } from './state';

function defaultHint(d: Drawer): string {
  const touch = touchNow();
  if (d.sheet) return translate(touch ? 'buildMenu.sheetHint' : 'buildMenu.sheetHintMouse');
  return translate(touch ? 'buildMenu.editHintTouch' : 'buildMenu.editHint');
}

export function setHint(d: Drawer, text: string): void {
  setText(d.ui.hint, text);
  setAttr(d.ui.hint, 'title', text);
  d.layout.soon();
}

export function restoreHint(d: Drawer): void {
  d.s.messageUp = false;
  setHint(d, d.s.placing ? d.s.placingText : defaultHint(d));
}

export function showMessage(d: Drawer, text: string, ms: number): void {
  d.win.clearTimeout(d.s.hintTimer);
  d.s.messageUp = true;
  setHint(d, text);
  d.s.hintTimer = d.win.setTimeout(() => restoreHint(d), ms);
}
