// The build menu's hint line: the standing hint, the placing hint, and short
// messages that give way to them again.
import { translate } from '../../../core/i18n';
import { setAttr, setText } from '../../dom';
import { touchNow, type BuildMenu } from './state';

function defaultHint(d: BuildMenu): string {
  const touch = touchNow();
  if (d.sheet) return translate(touch ? 'buildMenu.sheetHint' : 'buildMenu.sheetHintMouse');
  return translate(touch ? 'buildMenu.editHintTouch' : 'buildMenu.editHint');
}

export function setHint(d: BuildMenu, text: string): void {
  setText(d.ui.hint, text);
  setAttr(d.ui.hint, 'title', text);
  d.layout.soon();
}

export function restoreHint(d: BuildMenu): void {
  d.s.messageUp = false;
  setHint(d, d.s.placing ? d.s.placingText : defaultHint(d));
}

export function showMessage(d: BuildMenu, text: string, ms: number): void {
  d.win.clearTimeout(d.s.hintTimer);
  d.s.messageUp = true;
  setHint(d, text);
  d.s.hintTimer = d.win.setTimeout(() => restoreHint(d), ms);
}
