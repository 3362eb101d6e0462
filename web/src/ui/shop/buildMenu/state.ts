// The open build menu as one record: what it was given, the elements it built,
// and the state that changes while it is open. Each of the build menu's modules
// works on this record.
import type { PlacedItem } from '../../../game/save';
import { isCoarsePointer } from '../../modalStack';
import type { BuildMenuOptions, GhostInfo, ShopEngineView, ShopRoomView } from '../buildMenu';
import type { buildMenuSkeleton } from './skeleton';
import type { BuildMenuLayout } from './layout';
import type { MovableDrawer } from './frame';
import type { BuildTab, ShopPrefs } from '../rules';
import type { createUtilityArea } from '../utilityArea';

/** What changes while the build menu is open. */
export interface BuildMenuState {
  tab: BuildTab;
  search: string;
  selected: PlacedItem | null;
  placing: boolean;
  /** Counts placements begun, so a queued follow-up can tell it was overtaken. */
  placingSeq: number;
  placingId: string | null;
  placingText: string;
  peek: boolean;
  /** The sheet went to peek by itself to show a placement, not at the player's word. */
  autoPeek: boolean;
  filterOpen: boolean;
  /** The grid as last drawn; an unchanged signature skips the redraw. */
  signature: string;
  focusId: string | null;
  destroyed: boolean;
  hintTimer: number;
  messageUp: boolean;
  /** Until then a click on a card is the end of a long press, not a pick. */
  infoUntil: number;
  ghost: GhostInfo | null;
  movable: MovableDrawer | null;
}

export type BuildMenuElements = ReturnType<typeof buildMenuSkeleton>;

export interface BuildMenu {
  readonly o: BuildMenuOptions;
  readonly engine: ShopEngineView;
  readonly room: ShopRoomView;
  readonly doc: Document;
  readonly win: Window & typeof globalThis;
  readonly sheet: boolean;
  readonly prefs: ShopPrefs;
  readonly tabs: readonly BuildTab[];
  readonly ui: BuildMenuElements;
  readonly layout: BuildMenuLayout;
  readonly utilityArea: ReturnType<typeof createUtilityArea>;
  /** Undoes every listener the build menu added outside its own elements. */
  readonly offs: Array<() => void>;
  readonly s: BuildMenuState;
}

export function initialState(tab: BuildTab): BuildMenuState {
  return {
    tab,
    search: '',
    selected: null,
    placing: false,
    placingSeq: 0,
    placingId: null,
    placingText: '',
    peek: false,
    autoPeek: false,
    filterOpen: false,
    signature: '',
    focusId: null,
    destroyed: false,
    hintTimer: 0,
    messageUp: false,
    infoUntil: 0,
    ghost: null,
    movable: null,
  };
}

// The pointer type of the last press anywhere; before any, whether the page loaded on a coarse pointer.
let lastPointerTouch: boolean | null = null;
export function touchNow(): boolean {
  return lastPointerTouch ?? isCoarsePointer();
}
export function trackPointer(doc: Document): () => void {
  const fn = (e: PointerEvent) => {
    lastPointerTouch = e.pointerType === 'touch' || e.pointerType === 'pen';
  };
  doc.addEventListener('pointerdown', fn, true);
  return () => doc.removeEventListener('pointerdown', fn, true);
}

export const tapKind = (): 'touch' | 'mouse' => (touchNow() ? 'touch' : 'mouse');
