// What the build menu says and does when the room reports: a selection, a refused
// spot, a turn, a piece set down or put away, an undo, the ghost's position;
// and the hint for a press outside while placing.
import { translate } from '../../../core/i18n';
import { currentLocale } from '../../../core/i18n/locale';
import type { PlacedItem } from '../../../game/save';
import { itemFacing } from '../../../game/rules/placement/geometry';
import { isSyntheticPointer } from '../../syntheticPointer';
import { facingText, rejectText, type Placement } from '../rules';
import { placeGhostBar, updateFooter } from './footer';
import { showMessage } from './hint';
import { endPlacing, nameOfDef, takeAnother } from './placing';
import { tapKind, type BuildMenu } from './state';
import { render } from './view';

const lowerIfEnglish = (s: string) => (currentLocale() === 'en' ? s.toLowerCase() : s);

export function listenToRoom(d: BuildMenu): void {
  const { room, s } = d;
  const placementFor = (item: PlacedItem): Placement => room.placementOf(item.defId) ?? (item.wall ? 'wall' : 'floor');
  d.offs.push(
    room.on('select', (item) => {
      s.selected = item;
      if (item && !s.placing) showMessage(d, translate('buildMenu.selected', { name: nameOfDef(d, item.defId) }), 5000);
      updateFooter(d);
    }),
    room.on('rejected', (reason, placement) => showMessage(d, rejectText(reason, placement, tapKind()), 3500)),
    room.on('turned', (item, info = {}) => {
      const facing = facingText(itemFacing(item), placementFor(item), room.frontOf?.(item.defId));
      showMessage(d, info.skipped ? translate('buildMenu.turnedSkipped', { facing }) : facing, 2500);
    }),
    room.on('placed', (item, info = {}) => onPlaced(d, item, info)),
    room.on('cancelled', () => {
      if (!s.placing) return;
      showMessage(d, translate('buildMenu.backInStorage'), 2500);
      endPlacing(d, true);
    }),
    room.on('putAway', (item, riders = []) => onPutAway(d, item, riders)),
    room.on('history', (h) => {
      if (h.action === 'undo') showMessage(d, translate('buildMenu.undone'), 3500);
      else if (h.action === 'redo') showMessage(d, translate('buildMenu.redone'), 3500);
      updateFooter(d);
    }),
    room.on('ghost', (info) => {
      s.ghost = info;
      placeGhostBar(d);
    }),
  );
  listenOutside(d);
}

function onPlaced(d: BuildMenu, item: PlacedItem, info: { shift?: boolean }): void {
  const { s } = d;
  if (!s.placing) return;
  if (info.shift || d.o.settings?.get().keepPlacing) {
    s.placing = false;
    const seq = s.placingSeq;
    queueMicrotask(() => {
      if (s.destroyed || s.placingSeq !== seq) return;
      if (!takeAnother(d, item)) endPlacing(d, false);
    });
    return;
  }
  showMessage(d, translate('buildMenu.placed'), 2500);
  endPlacing(d, false);
}

/** Names what went back to storage and pulses its card. */
function onPutAway(d: BuildMenu, item: PlacedItem, riders: readonly PlacedItem[]): void {
  showMessage(
    d,
    translate('buildMenu.putAwayNamed', { riders: riders.length, name: lowerIfEnglish(nameOfDef(d, item.defId)) }),
    3500,
  );
  render(d);
  d.win.requestAnimationFrame(() => {
    if (d.s.destroyed || d.s.peek) return;
    const card = d.ui.grid.querySelector<HTMLElement>(`.sv-store__card[data-id="${CSS.escape(item.defId)}"]`);
    if (!card) return;
    card.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
    card.classList.remove('is-pulse');
    void card.offsetWidth;
    card.classList.add('is-pulse');
  });
}

// A press outside the build menu and ghost bar, not on a canvas, while placing: say how to place.
function listenOutside(d: BuildMenu): void {
  const { doc } = d;
  const { wrap, ghostBar } = d.ui;
  const onOutside = (e: PointerEvent) => {
    if (!d.s.placing || isSyntheticPointer(e)) return;
    const t = e.target as Element | null;
    if (!t || wrap.contains(t) || ghostBar.contains(t) || t.closest?.('canvas')) return;
    showMessage(d, translate('buildMenu.outsideHint', { tap: tapKind() }), 3000);
  };
  doc.addEventListener('pointerdown', onOutside, true);
  d.offs.push(() => doc.removeEventListener('pointerdown', onOutside, true));
}
