// The bottom sheet's own states: peek (lowered to show the room) and the
// filter pop-over, with the handle, the expand button and the outside press
// that drive them.
import { translate } from '../../../core/i18n';
import { isCoarsePointer } from '../../modalStack';
import { focusQuietly, setAttr, setClass, setHidden } from '../../dom';
import { isSyntheticPointer } from '../../syntheticPointer';
import { setChevron, wireSheetHandle } from './frame';
import { isUtilityTab } from '../rules';
import type { BuildMenu } from './state';

export function setPeek(d: BuildMenu, on: boolean, byPlayer: boolean): void {
  const { expand, handle, wrap } = d.ui;
  if (byPlayer) d.s.autoPeek = false;
  d.s.peek = on;
  if (on) setFilterOpen(d, false);
  setClass(wrap, 'is-peek', on);
  if (expand) {
    setHidden(expand, !on);
    setChevron(expand, 'up', 'drawerMove.expand', false, true);
  }
  if (handle) {
    const label = translate(on ? 'drawerMove.expand' : 'drawerMove.collapse');
    setAttr(handle, 'aria-label', label);
    setAttr(handle, 'title', label);
    setAttr(handle, 'aria-expanded', String(!on));
  }
  d.layout.soon();
}

/** A player's move to another view lifts a peeking sheet first. */
export function leavePeek(d: BuildMenu): void {
  if (d.sheet && d.s.peek) setPeek(d, false, true);
}

/**
 * Opens or closes the search tools' pop-over: the sheet's, and a tight
 * drawer's (whose row of tools gives its room to the cards). A drawer with
 * room shows the tools in their row and has no pop-over.
 */
export function setFilterOpen(d: BuildMenu, on: boolean): void {
  const { wrap, tools, filterBtn, searchInput } = d.ui;
  if (d.s.filterOpen === on || (on && !d.sheet && !wrap.classList.contains('is-tight'))) return;
  d.s.filterOpen = on;
  setClass(wrap, 'is-filter', on);
  if (d.sheet) setHidden(tools, !on || isUtilityTab(d.s.tab));
  setAttr(filterBtn, 'aria-expanded', String(on));
  if (on && !isCoarsePointer()) focusQuietly(searchInput);
  d.layout.soon();
}

/** Closes an open filter pop-over on a press outside it and its button. */
export function wireFilterOutside(d: BuildMenu): void {
  const { doc } = d;
  const { tools, filterBtn } = d.ui;
  const onFilterOutside = (e: PointerEvent) => {
    if (!d.s.filterOpen || isSyntheticPointer(e)) return;
    const t = e.target as Node;
    if (tools.contains(t) || filterBtn.contains(t)) return;
    setFilterOpen(d, false);
  };
  doc.addEventListener('pointerdown', onFilterOutside, true);
  d.offs.push(() => doc.removeEventListener('pointerdown', onFilterOutside, true));
}

/** Wires the sheet's handle and expand button. */
export function wireSheet(d: BuildMenu): void {
  const { handle, expand } = d.ui;
  d.offs.push(
    wireSheetHandle(
      handle!,
      () => d.s.peek,
      (outcome) => {
        if (outcome === 'close') d.o.onClose();
        else setPeek(d, outcome === 'toggle' ? !d.s.peek : outcome === 'peek', true);
      },
    ),
  );
  expand!.addEventListener('click', () => {
    setPeek(d, false, true);
    focusQuietly(handle);
  });
  setPeek(d, false, false);
}
