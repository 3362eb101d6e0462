// Taking a piece into the room: from storage or freshly bought, and another
// of the same after one is set down.
import { formatNumber, translate } from '../../../core/i18n';
import type { FurnitureDef } from '../../../game/content/catalog';
import type { PlacedItem } from '../../../game/save';
import { itemFacing } from '../../../game/rules/placement/geometry';
import { make } from '../../dom';
import { furnitureName, placingHint, shopCardAction, type PieceCounts } from '../rules';
import { updateFooter } from './footer';
import { setHint, restoreHint, showMessage } from './hint';
import { setPeek } from './sheet';
import { tapKind, touchNow, type BuildMenu } from './state';

export const defById = (d: BuildMenu, id: string) => d.engine.content.furniture.find((f) => f.id === id);

export const nameOfDef = (d: BuildMenu, defId: string): string => {
  const def = defById(d, defId);
  return def ? furnitureName(def) : translate('buildMenu.thisPiece');
};

export const countsOf = (d: BuildMenu, id: string): PieceCounts => ({
  stored: d.engine.ownedCount(id),
  placed: d.engine.placedCount(id),
  sellable: d.engine.sellableCount(id),
  affordable: d.engine.canAfford(id),
});

export function beginPlacing(d: BuildMenu, id: string, bought: boolean, facing?: number): void {
  const { s, room, sheet } = d;
  s.placing = true;
  s.placingId = id;
  s.placingSeq += 1;
  if (sheet && !s.peek) {
    s.autoPeek = true;
    setPeek(d, true, false);
  }
  s.placingText = placingHint({ name: nameOfDef(d, id), placement: room.placementOf(id), bought, tap: tapKind(), sheet });
  d.win.clearTimeout(s.hintTimer);
  s.messageUp = false;
  setHint(d, s.placingText);
  room.beginPlacement(id, facing === undefined ? {} : { facing });
  if (!touchNow()) room.focusRoom(translate('buildMenu.roomAria'));
  updateFooter(d);
}

export function endPlacing(d: BuildMenu, cancelled: boolean): void {
  const { s } = d;
  s.placing = false;
  if (cancelled && s.autoPeek && !s.selected && d.sheet) setPeek(d, false, false);
  s.autoPeek = false;
  if (!s.messageUp) restoreHint(d);
  updateFooter(d);
}

/** The bean pill dips and the price floats off it. */
function spend(d: BuildMenu, amount: number): void {
  const { beansPill, head } = d.ui;
  if (!(amount > 0)) return;
  beansPill.classList.remove('is-dip');
  void beansPill.offsetWidth;
  beansPill.classList.add('is-dip');
  head.querySelector('.sv-build__spend')?.remove();
  const float = make(d.doc, 'span', 'sv-build__spend', `\u2212${formatNumber(amount)}`);
  float.addEventListener('animationend', () => float.remove());
  d.win.setTimeout(() => float.remove(), 1200);
  beansPill.after(float);
}

export function buyAndPlace(d: BuildMenu, def: FurnitureDef, facing?: number): boolean {
  if (!d.engine.buy(def.id)) return false;
  spend(d, def.price);
  beginPlacing(d, def.id, true, facing);
  return true;
}

/** After a piece is set down with "keep placing": the next one of its kind, from storage or bought. */
export function takeAnother(d: BuildMenu, item: PlacedItem): boolean {
  const { engine } = d;
  const def = defById(d, item.defId);
  if (!def) return false;
  const facing = itemFacing(item);
  const action = shopCardAction({ another: true, stored: engine.ownedCount(def.id), canAfford: engine.canAfford(def.id) });
  if (action === 'storage') {
    beginPlacing(d, def.id, false, facing);
    return true;
  }
  if (action === 'buy' && buyAndPlace(d, def, facing)) return true;
  if (action !== 'stop') showMessage(d, translate('buildMenu.anotherShort'), 3500);
  return false;
}
