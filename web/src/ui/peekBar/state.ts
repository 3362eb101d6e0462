// The one record the peek bar's parts share: its elements, where it lives,
// and what it currently knows about pointer, focus, pins and the tip.
import type { PointerTruth } from '../../core/pointerTruth';
import type { PeekView } from './view';

export interface PeekState {
  /** The hover or focus asked for the bar and nothing has closed it since. */
  shown: boolean;
  suppressed: boolean;
  pinned: boolean;
  navPinned: boolean;
  compactChosen: boolean;
  /** Whether the last input was a key rather than the pointer. */
  keyboardLast: boolean;
  /** When the last key went down (wall clock), for how long keyboard focus holds the bar. */
  lastKeyAt: number;
  /** Where the pointer last moved in the page, or null before it has. */
  pointerAt: { x: number; y: number } | null;
  /** The told pointer went off the café, and the bar's grace for that runs. */
  toldLeaving: boolean;
  /** Where the pointer folded or unfolded the bar, while it rests there. */
  foldedAt: { x: number; y: number } | null;
  prevBeans: number | null;
  /** The language and record the rows were last written from. */
  renderedKey: string | null;
  /** Why feeding is refused right now, or null when it is allowed. */
  feedReason: string | null;
  destroyed: boolean;
  tipOpener: HTMLElement | null;
  tipTimer: ReturnType<typeof setTimeout> | null;
  openTimer: ReturnType<typeof setTimeout> | null;
  closeTimer: ReturnType<typeof setTimeout> | null;
}

export interface PeekCore {
  host: HTMLElement;
  doc: Document;
  win: Document['defaultView'];
  view: PeekView;
  state: PeekState;
  /** Whether the window catches the pointer at a page point (everywhere when absent). */
  catchesPointer?: (x: number, y: number) => boolean;
  /** Where the pointer really is, when someone sees it whole. */
  pointer?: PointerTruth;
}

export function newPeekState(compactChosen: boolean): PeekState {
  return {
    shown: false,
    suppressed: false,
    pinned: false,
    navPinned: false,
    compactChosen,
    keyboardLast: false,
    lastKeyAt: 0,
    pointerAt: null,
    toldLeaving: false,
    foldedAt: null,
    prevBeans: null,
    renderedKey: null,
    feedReason: null,
    destroyed: false,
    tipOpener: null,
    tipTimer: null,
    openTimer: null,
    closeTimer: null,
  };
}
