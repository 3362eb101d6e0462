// The build menu's footer buttons and the ghost bar that floats beside a piece
// being placed by touch.
import { translate } from '../../../core/i18n';
import { make, setAttr, setClass, setHidden } from '../../dom';
import { turnIcon } from '../icons';
import { touchNow, type BuildMenu } from './state';

export function updateFooter(d: BuildMenu): void {
  const { doc, sheet, room, o } = d;
  const { wrap, turnBtn, putAwayBtn, keepBtn, undoBtn, placeBtn, cancelBtn } = d.ui;
  const { placing } = d.s;
  const touch = touchNow();
  const hasSel = d.s.selected !== null;
  setClass(wrap, 'is-placing', placing);
  setClass(wrap, 'has-selection', hasSel && !placing);
  // The label changes only when the last pointer changes kind; the build menu renders far more often than that.
  const turnLabel = translate(touch ? 'buildMenu.turn' : 'buildMenu.turnKey');
  if (turnBtn.textContent !== turnLabel) turnBtn.replaceChildren(turnIcon(doc), make(doc, 'span', undefined, turnLabel));
  setHidden(turnBtn, (!hasSel && !placing) || (placing && touch && sheet));
  setHidden(putAwayBtn, !hasSel || placing);
  setHidden(keepBtn, !placing || !o.settings);
  const keepOn = !!o.settings?.get().keepPlacing;
  setAttr(keepBtn, 'aria-pressed', String(keepOn));
  setHidden(undoBtn, placing && sheet);
  setAttr(undoBtn, 'aria-disabled', room.canUndo ? null : 'true');
  setClass(undoBtn, 'is-dim', !room.canUndo);
  if (placeBtn) setHidden(placeBtn, !placing);
  if (cancelBtn) setHidden(cancelBtn, !placing);
  placeGhostBar(d);
}

export function placeGhostBar(d: BuildMenu): void {
  const { ghostBar, ghostPlace } = d.ui;
  const { ghost } = d.s;
  const show = d.s.placing && touchNow() && ghost !== null;
  setHidden(ghostBar, !show);
  if (!show || !ghost) return;
  setClass(ghostPlace, 'is-invalid', !ghost.valid);
  setAttr(ghostPlace, 'aria-disabled', ghost.valid ? null : 'true');
  const w = ghostBar.offsetWidth;
  const h = ghostBar.offsetHeight;
  const left = Math.max(8, Math.min(d.win.innerWidth - 8 - w, ghost.x - w / 2));
  let top = ghost.y - 8 - h;
  if (top < 8) top = ghost.bottom + 8;
  ghostBar.style.left = `${Math.round(left)}px`;
  ghostBar.style.top = `${Math.round(top)}px`;
}
