// Style sheets of the build menu (with its frame and the wardrobe) and of the
// café style panel, injected once per document.
import { NOTCH_2 } from '../dom';
import { overflowCueCss } from './overflowCue';
import { PLAIN_DRAWER_H } from './buildMenu/frameRules';

const ANCHOR = 'bottom: calc(100% + 4px + var(--sv-nav-h, 0px) / var(--sv-text-scale, 1));';

const FRAME_CSS = `
.sv-build-wrap { position: absolute; right: 0; ${ANCHOR} z-index: 30; width: 360px; max-width: calc(100vw - 16px);
  box-sizing: border-box; line-height: 1.3; }
.sv-build-wrap > .sv-build { animation: sv-build-rise 140ms ease-out; }
@media (min-width: 640px) { .sv-build-wrap { width: 496px; } }
.sv-build-wrap.is-dragging > .sv-build, .sv-build-wrap.is-settled > .sv-build, .sv-build-wrap.is-sheet > .sv-build { animation: none; }
@keyframes sv-build-rise { from { transform: translateY(4px); opacity: 0; } }
@media (prefers-reduced-motion: reduce) { .sv-build-wrap > .sv-build { animation: none; } }
:root.sv-large-text .sv-build-wrap { zoom: var(--sv-text-scale, 1); }
:root.sv-large-text .sv-build-wrap.is-sheet { width: calc(100vw / var(--sv-text-scale, 1)); max-width: calc(560px / var(--sv-text-scale, 1)); }
.sv-build { box-sizing: border-box; display: flex; flex-direction: column; gap: 6px; max-height: var(--sv-build-max-h, ${PLAIN_DRAWER_H}px);
  padding: 8px; background: var(--surface); color: var(--on-surface); border: 2px solid var(--outline); clip-path: ${NOTCH_2};
  filter: drop-shadow(2px 2px 0 rgba(42, 32, 36, 0.35)); font: 600 12px/1.3 var(--font-body); }
/* On the desktop the drawer keeps its whole height on every tab: a tab with less in it would lift the tab row out from under the pointer. */
.sv-build-wrap:not(.is-sheet) > .sv-build:not(.is-min) { height: var(--sv-build-max-h, ${PLAIN_DRAWER_H}px); }
.sv-build-wrap.is-movable .sv-build__head { cursor: grab; }
.sv-build-wrap.is-dragging .sv-build__head { cursor: grabbing; }
.sv-build__grip { flex: none; width: 6px; height: 14px; background-image: radial-gradient(var(--on-surface-muted) 1px, transparent 1.5px);
  background-size: 3px 3px; }
.sv-build__min, .sv-build__expand { min-width: max(28px, var(--sv-tap)); min-height: var(--sv-tap); display: inline-grid; place-items: center; padding: 0 4px;
  border: 2px solid var(--outline); background: var(--surface-alt); color: var(--on-surface); cursor: pointer; }
.sv-build.is-min { width: max-content; max-width: 100%; margin-left: auto; }
.sv-build.is-min > :not(.sv-build__head) { display: none !important; }
.sv-build.is-min .sv-build__link { display: none; }
/* phone sheet */
.sv-build-wrap.is-sheet { position: fixed; left: 0; right: 0; bottom: 0; margin: 0 auto; width: 100%; max-width: 560px; z-index: 60;
  --sv-tap: 44px; animation: none; }
.sv-build-wrap.is-sheet .sv-build { border-bottom: 0; clip-path: polygon(0 4px, 4px 4px, 4px 0, calc(100% - 4px) 0, calc(100% - 4px) 4px, 100% 4px, 100% 100%, 0 100%);
  filter: drop-shadow(0 -2px 0 rgba(42, 32, 36, 0.3)); padding: 0 calc(8px + env(safe-area-inset-right)) calc(8px + env(safe-area-inset-bottom)) calc(8px + env(safe-area-inset-left)); }
.sv-build__handle { position: relative; height: 22px; margin: 0 -8px; padding: 0; border: 0; background: transparent; cursor: grab; touch-action: none; }
.sv-build__handle::before { content: ''; position: absolute; left: 0; right: 0; top: -18px; height: 18px; }
.sv-build__handleBar { display: block; width: 40px; height: 4px; margin: 9px auto; background: var(--on-surface-muted); }
.sv-build__filter { position: relative; flex: none; margin-left: auto; min-width: var(--sv-tap); min-height: var(--sv-tap); display: inline-grid; place-items: center;
  border: 2px solid var(--outline); background: var(--surface-alt); color: var(--on-surface); cursor: pointer; }
/* A drawer with room shows the search tools in their own row: the button that pops them over is the tight drawer's. */
.sv-build-wrap:not(.is-sheet):not(.is-tight) .sv-build__filter { display: none; }
.sv-build__filter.is-active::after { content: ''; position: absolute; top: 4px; right: 4px; width: 4px; height: 4px; background: var(--primary); }
.sv-build-wrap.is-sheet .sv-build__tools { position: absolute; left: 8px; right: 8px; top: calc(100% + 4px); }
.sv-build-wrap.is-sheet.is-filter .sv-build__tools { position: static; padding: 6px; border: 2px solid var(--outline); background: var(--surface-alt); }
.sv-build-wrap.is-sheet.is-peek .sv-build__body, .sv-build-wrap.is-sheet.is-peek .sv-build__tools, .sv-build-wrap.is-sheet.is-peek .sv-build__tabbar,
.sv-build-wrap.is-sheet.is-peek .sv-build__link, .sv-build-wrap.is-sheet.is-peek .sv-build__filter { display: none; }
.sv-build-wrap.is-sheet .sv-build__count, .sv-build-wrap.is-sheet .sv-build__tab[hidden] { display: none; }
.sv-build-wrap.is-sheet.is-utility .sv-build__title { font-size: 18px; }
.sv-build-wrap.is-sheet.is-utility .sv-build__tabbar, .sv-build-wrap.is-sheet.is-utility .sv-build__link { display: none; }
.sv-build-wrap.is-sheet .sv-store { display: grid; grid-auto-flow: column; grid-template-rows: repeat(var(--sv-rows, 1), minmax(0, 1fr));
  grid-auto-columns: max(160px, var(--sv-word-col, 0px)); grid-template-columns: none; overflow-x: auto; overflow-y: hidden; scroll-snap-type: x mandatory; }
.sv-build-wrap.is-sheet .sv-store__card { scroll-snap-align: start; min-height: 0; }
/* A sheet card's height is its row's: the name wraps whole, and the meta row shows only the chips that fit (fitSheetChips). */
.sv-build-wrap.is-sheet .sv-store__name { font-size: 12px; }
.sv-build-wrap.is-sheet .sv-store__pick { grid-template-columns: 32px 1fr; }
.sv-build-wrap.is-sheet .sv-store__thumb, .sv-build-wrap.is-sheet .sv-store__thumb img { width: 32px; height: 32px; max-width: 32px; max-height: 32px; }
.sv-build-wrap.is-sheet .sv-store__placed { flex: none; white-space: nowrap; }
.sv-build-wrap.is-sheet .sv-store__pick { overflow: hidden; }
.sv-build__tabbar { display: flex; gap: 4px; flex: none; min-width: 0; }
.sv-build__tabbar > .sv-build__tabs { flex: 1 1 auto; min-width: 0; }
.sv-build-wrap.is-sheet .sv-build { overflow-y: auto; overscroll-behavior: contain; }
.sv-build-wrap.is-sheet .sv-store.has-more { mask-image: linear-gradient(to right, #000 calc(100% - 40px), transparent); }
.sv-build-wrap.is-sheet .sv-store__meta { flex-wrap: nowrap; }
.sv-build-wrap.is-sheet .sv-store__lure { flex: none; white-space: nowrap; }
.sv-build-wrap.is-sheet .sv-build__hint { -webkit-line-clamp: 2; }
`;

const DRAWER_CSS = `
.sv-build-wrap [hidden], .sv-wd [hidden], .sv-build-ghostbar[hidden] { display: none !important; }
.sv-build-wrap { --sv-tap: 26px; }
@media (pointer: coarse) { .sv-build-wrap { --sv-tap: 44px; } }
@media (pointer: fine) { .sv-build-wrap.is-compact { --sv-tap: 22px; } }
/* Long labels (French, German) wrap the header's last buttons onto a second row rather than push Done out of the drawer. */
/* A wrapped header keeps its second row: in the drawer's fixed height it must not shrink under the tab row below it. */
.sv-build__head { display: flex; flex-wrap: wrap; align-items: center; gap: 4px 6px; min-height: var(--sv-tap); user-select: none; flex: none; }
.sv-build__title { margin: 0; font: 600 18px/1 var(--font-pixel); }
.sv-build__beans { padding: 1px 6px; background: var(--bean); color: var(--on-bean); font: 500 14px/1.2 var(--font-pixel); font-variant-numeric: tabular-nums; }
.sv-build__beans.is-dip { animation: sv-build-dip 360ms steps(4); }
@keyframes sv-build-dip { 50% { transform: translateY(2px); } }
.sv-build__spend { position: relative; width: 0; white-space: nowrap; color: var(--error-text); font: 500 14px/1 var(--font-pixel); pointer-events: none;
  animation: sv-build-spend 900ms ease-out forwards; }
@keyframes sv-build-spend { from { transform: translateY(0); opacity: 1; } to { transform: translateY(-14px); opacity: 0; } }
.sv-build__spacer { flex: 1 1 auto; }
.sv-build__link { min-height: var(--sv-tap); padding: 0 8px; border: 2px solid var(--outline); background: var(--surface-alt); color: var(--on-surface);
  font: 500 14px/1 var(--font-pixel); cursor: pointer; }
.sv-build__head .sv-done { margin-left: auto; min-height: var(--sv-tap); }
.sv-build__tabs { display: flex; gap: 2px; overflow-x: auto; scrollbar-width: none; flex: none; }
.sv-build__tab { flex: none; display: inline-flex; align-items: center; gap: 4px; min-height: var(--sv-tap); padding: 0 8px; border: 2px solid var(--outline);
  background: var(--surface); color: var(--on-surface); font: 500 13px/1 var(--font-pixel); cursor: pointer; white-space: nowrap; }
.sv-build__tab[aria-selected="true"] { background: var(--surface-sunk); box-shadow: inset 0 -2px 0 var(--primary); }
.sv-build__count { padding: 2px 4px; background: var(--primary); color: var(--on-primary); font-size: 11px; }
.sv-build__count.is-zero { background: transparent; color: var(--on-surface-muted); }
.sv-build-wrap.is-compact .sv-build__count { display: none; }
.sv-build__tools { display: flex; gap: 6px; align-items: center; flex-wrap: wrap; flex: none; }
.sv-build__search { flex: 1 1 120px; min-width: 0; min-height: var(--sv-tap); box-sizing: border-box; padding: 0 6px; border: 2px solid var(--outline);
  background: var(--surface-alt); color: var(--on-surface); font: inherit; }
.sv-build__sort { min-height: var(--sv-tap); border: 2px solid var(--outline); background: var(--surface-alt); color: var(--on-surface); font: inherit; }
.sv-build__afford { display: inline-flex; gap: 4px; align-items: center; cursor: pointer; }
.sv-build__body { flex: 1 1 auto; min-height: 64px; overflow: hidden; display: flex; flex-direction: column; }
/* Rows are as tall as their cards: the grid shrinks as a flex item, and plain auto rows then shrink below
   a card whose name or chips wrap to another line, cutting them off. */
.sv-store { flex: 1 1 auto; overflow-y: auto; display: grid; grid-template-columns: repeat(auto-fill, minmax(min(100%, max(144px, var(--sv-word-col, 0px))), 1fr)); grid-auto-rows: max-content;
  gap: 4px; align-content: start; overscroll-behavior: contain; scrollbar-width: thin; }
.sv-build-wrap.is-compact .sv-store { grid-template-columns: repeat(auto-fill, minmax(min(100%, max(140px, var(--sv-word-col, 0px))), 1fr)); }
.sv-build__utility { flex: 1 1 auto; min-height: 0; overflow-y: auto; display: flex; flex-direction: column; gap: 8px; overscroll-behavior: contain;
  scrollbar-width: thin; }
/* "More" scrolls as one column: no part of it, the settings panel included, is squeezed into a scroller of its own. */
.sv-build__utility > * { flex: none; }
.sv-build__utility > .sv-set { max-height: none; overflow: visible; }
/* The wardrobe fills the column: the preview and the slot bar stay put while its outfit grid scrolls. */
.sv-build__utility > .sv-wd { flex: 1 1 0; }
.sv-store__card { position: relative; display: flex; min-height: 64px; }
@media (pointer: coarse) { .sv-store__card { min-height: 72px; } }
.sv-store__pick { flex: 1; display: grid; grid-template-columns: 40px 1fr; gap: 6px; align-items: start; padding: 4px; text-align: left;
  border: 2px solid var(--outline); background: var(--surface-alt); color: var(--on-surface); font: inherit; cursor: pointer; }
.sv-store__pick:hover { background: var(--surface); }
.sv-store__pick:focus-visible { outline: 2px solid var(--focus-ring); outline-offset: 1px; }
.sv-store__card[data-state="short"] .sv-store__pick { background: var(--surface-sunk); box-shadow: inset 2px 2px 0 rgba(42, 32, 36, 0.15); }
.sv-store__card[data-state="short"] .sv-store__thumb { opacity: 0.6; }
.sv-store__card.is-sellable .sv-store__pick { padding-bottom: 26px; }
.sv-store__thumb { position: relative; width: 40px; height: 40px; display: grid; place-items: center; background: var(--surface); }
.sv-store__thumb img { max-width: 40px; max-height: 40px; image-rendering: pixelated; }
.sv-store__letter { font: 600 18px/1 var(--font-pixel); color: var(--on-surface-muted); }
.sv-store__badge { position: absolute; right: -4px; bottom: -4px; min-width: 14px; padding: 0 2px; background: var(--info); color: #fff; font: 500 11px/14px var(--font-pixel); text-align: center; }
.sv-build-wrap.is-compact .sv-store__pick { grid-template-columns: 32px 1fr; }
.sv-build-wrap.is-compact .sv-store__thumb, .sv-build-wrap.is-compact .sv-store__thumb img { width: 32px; height: 32px; max-width: 32px; max-height: 32px; }
.sv-build-wrap.is-compact .sv-store__meta { display: none; }
.sv-store__text { display: flex; flex-direction: column; gap: 2px; min-width: 0; }
/* Names wrap between words in every language: the card grows with them, and its column for a word too long (wordRoom). */
.sv-store__name { font: 600 13px/1.2 var(--font-body); }
.sv-store__state { display: flex; gap: 4px; align-items: center; flex-wrap: wrap; }
/* The outline pixel face's B reads as a G at this size: the action word is in the body face. */
.sv-store__act { font: 700 12px/1.2 var(--font-body, 'Nunito', system-ui, sans-serif); }
.sv-store__act--short { color: var(--error-text); }
/* A font pixel of bean above and below the digits: cream ink on the chip's edge would melt into the cream card. */
.sv-store__price { display: inline-flex; align-items: center; padding: 2px 4px; background: var(--bean); color: var(--on-bean); font: 500 12px/1 var(--font-pixel); }
.sv-store__meta { display: flex; gap: 3px; flex-wrap: wrap; color: var(--on-surface-muted); font-size: 11px; }
.sv-store__lure { padding: 0 3px; border: 1px solid var(--on-surface-muted); }
.sv-store__sell { position: absolute; right: 4px; bottom: 4px; min-height: 20px; padding: 0 6px; border: 2px solid var(--outline); background: var(--surface);
  color: var(--on-surface); font: 500 12px/1 var(--font-pixel); cursor: pointer; }
@media (pointer: coarse) { .sv-store__sell { min-width: 40px; min-height: 32px; } .sv-store__card.is-sellable .sv-store__pick { padding-bottom: 38px; } }
.sv-store__card.is-nudge { animation: sv-store-nudge 240ms steps(4); }
@keyframes sv-store-nudge { 25% { transform: translateX(-3px); } 75% { transform: translateX(3px); } }
.sv-store__card.is-pulse .sv-store__pick { animation: sv-store-pulse 900ms ease-out; }
@keyframes sv-store-pulse { from { outline: 3px solid var(--primary); outline-offset: 0; } to { outline: 3px solid transparent; outline-offset: 4px; } }
.sv-store__empty { grid-column: 1 / -1; display: flex; flex-direction: column; gap: 6px; align-items: flex-start; padding: 8px 2px; }
.sv-store__empty p { margin: 0; }
.sv-build__foot { display: flex; gap: 6px; align-items: flex-end; flex-wrap: wrap; flex: none; }
.sv-build__hint { flex: 1 1 160px; margin: 0; min-width: 0; color: var(--on-surface-muted); display: -webkit-box; -webkit-box-orient: vertical;
  -webkit-line-clamp: 3; overflow: hidden; }
@media (min-width: 640px) { .sv-build__hint { -webkit-line-clamp: 2; } }
.sv-build-wrap.is-compact .sv-build__hint { -webkit-line-clamp: 2; }
.sv-build__actions { display: flex; gap: 4px; flex-wrap: wrap; margin-left: auto; }
.sv-build__btn { display: inline-flex; gap: 4px; align-items: center; min-height: var(--sv-tap); padding: 0 8px; border: 2px solid var(--outline);
  background: var(--surface-alt); color: var(--on-surface); font: 500 13px/1 var(--font-pixel); cursor: pointer; }
.sv-build__btn.is-dim { opacity: 0.5; cursor: default; }
.sv-build__btn[aria-pressed="true"] .sv-build__box { background: var(--primary); }
.sv-build__box { width: 10px; height: 10px; border: 2px solid var(--outline); }
.sv-build__place { background: var(--primary); color: var(--on-primary); }
.sv-build-ghostbar { position: fixed; z-index: 70; display: flex; gap: 4px; padding: 4px; background: var(--surface); border: 2px solid var(--outline); --sv-tap: 44px; }
.sv-build-ghostbar[hidden] { display: none; }
.sv-build-ghostbar .is-invalid { opacity: 0.45; }
.sv-build-wrap.is-compact .sv-build { font-size: 11px; }
.sv-build-wrap.is-compact .sv-build__title { font-size: 16px; }
/* growth */
.sv-sgrow { display: flex; flex-direction: column; gap: 4px; }
.sv-sgrow p { margin: 0; }
.sv-sgrow__line { font: 600 13px/1.3 var(--font-body); }
.sv-sgrow__bar { height: 8px; border: 2px solid var(--outline); background: var(--surface-sunk); }
.sv-sgrow__fill { display: block; height: 100%; background: var(--success); }
.sv-sgrow__pct { color: var(--on-surface-muted); }
.sv-sgrow__ladder { display: flex; gap: 3px; flex-wrap: wrap; margin: 0; padding: 0; list-style: none; }
.sv-sgrow__step { padding: 1px 5px; border: 2px solid var(--surface-sunk); font: 500 12px/1.2 var(--font-pixel); color: var(--on-surface-muted); }
.sv-sgrow__step.is-done { background: var(--surface-sunk); color: var(--on-surface); }
.sv-sgrow__step.is-current { border-color: var(--outline); }
:root.sv-calm .sv-build-wrap *, :root.sv-calm .sv-build-wrap { transition-duration: 1ms !important; animation-duration: 1ms !important; }
`;

const WARDROBE_CSS = `
.sv-wd { display: flex; flex-direction: column; gap: 6px; }
.sv-wd__top { display: flex; gap: 8px; }
.sv-wd__preview { flex: none; width: 84px; height: 84px; border: 2px solid var(--outline); clip-path: ${NOTCH_2}; background: var(--surface-alt); overflow: hidden; }
.sv-wd__preview canvas { width: 84px !important; height: 84px !important; image-rendering: pixelated; }
.sv-wd__detail { flex: 1; min-width: 0; display: flex; flex-direction: column; gap: 4px; }
.sv-wd__cat { min-height: 26px; border: 2px solid var(--outline); background: var(--surface-alt); color: var(--on-surface); font: inherit; }
.sv-wd__pickRow { display: flex; justify-content: space-between; gap: 6px; font-weight: 700; }
.sv-wd__tag[data-kind="short"] { color: var(--error-text); }
.sv-wd__tag[data-kind="owned"] { color: var(--on-surface-muted); }
.sv-wd__blurb { margin: 0; font-style: italic; color: var(--on-surface-muted); }
.sv-wd__swatches { display: flex; gap: 4px; flex-wrap: wrap; }
.sv-wd__swatch { width: 22px; height: 22px; padding: 0; border: 2px solid var(--outline); cursor: pointer; }
.sv-wd__swatch[aria-checked="true"] { box-shadow: 0 0 0 2px var(--surface), 0 0 0 4px var(--outline); }
.sv-wd__action { margin-top: auto; min-height: 26px; border: 2px solid var(--outline); background: var(--surface-alt); color: var(--on-surface); font: 500 14px/1 var(--font-pixel); cursor: pointer; }
.sv-wd__action.is-primary { background: var(--primary); color: var(--on-primary); }
.sv-wd__action[aria-disabled="true"] { background: var(--disabled); color: var(--on-disabled); cursor: default; }
.sv-wd__bar { display: flex; align-items: center; gap: 6px; }
.sv-wd__slots { display: flex; gap: 2px; }
.sv-wd__slot { min-height: 24px; padding: 0 8px; border: 2px solid var(--outline); background: var(--surface); color: var(--on-surface); font: 500 13px/1 var(--font-pixel); cursor: pointer; }
.sv-wd__slot[aria-selected="true"] { background: var(--surface-sunk); box-shadow: inset 0 -2px 0 var(--primary); }
.sv-wd__status { margin-left: auto; color: var(--on-surface-muted); text-align: right; }
.sv-wd__top, .sv-wd__bar { flex: none; }
.sv-wd__grid { flex: 1 1 0; display: grid; grid-template-columns: repeat(auto-fill, minmax(min(100%, max(72px, var(--sv-word-col, 0px))), 1fr)); grid-auto-rows: max-content; gap: 4px;
  min-height: calc(2 * 64px + 4px); align-content: start; overflow-y: auto; overscroll-behavior: contain; scrollbar-width: thin; }
/* The desktop drawer is short (it keeps to the space above the room): the preview and the pick's detail make a column of
   their own beside the slot tabs and the grid, so the grid gets the drawer's whole height and scrolls to its last row. */
.sv-build-wrap:not(.is-sheet) .sv-build__utility > .sv-wd { display: grid; grid-template-columns: minmax(96px, 38%) minmax(0, 1fr);
  grid-template-rows: auto minmax(0, 1fr); column-gap: 8px; row-gap: 6px; min-height: 0; }
.sv-build-wrap:not(.is-sheet) .sv-wd__top { grid-row: 1 / 3; flex-direction: column; align-items: center; min-height: 0; overflow-y: auto;
  overscroll-behavior: contain; scrollbar-width: thin; }
.sv-build-wrap:not(.is-sheet) .sv-wd__detail { align-self: stretch; }
/* The action stays in sight at the foot of the scrolling column, over the blurb and swatches scrolled under it. */
.sv-build-wrap:not(.is-sheet) .sv-wd__action { margin-top: 0; padding: 4px; position: sticky; bottom: 0; z-index: 1; }
/* In the narrow column a long name takes the row and the tag wraps under it whole, rather than either being cut. */
.sv-build-wrap:not(.is-sheet) .sv-wd__pickRow { flex-wrap: wrap; row-gap: 0; }
.sv-build-wrap:not(.is-sheet) .sv-wd__tag { white-space: nowrap; }
.sv-build-wrap:not(.is-sheet) .sv-wd__pickName { min-width: 0; overflow-wrap: break-word; hyphens: auto; }
.sv-build-wrap:not(.is-sheet) .sv-wd__top { overflow-x: hidden; }
.sv-build-wrap:not(.is-sheet) .sv-wd__bar { flex-wrap: wrap; }
.sv-build-wrap:not(.is-sheet) .sv-wd__grid { min-height: 0; }
/* A tight drawer (short of room above the menu): closer rows; the search tools leave their row for a pop-over under the
   filter button; on the wardrobe and More the tab row and head links fold away as on the sheet (the menu below the drawer
   reaches every tab), and the wardrobe keeps its preview column beside the slot tabs and a grid of two rows. */
.sv-build-wrap.is-tight:not(.is-sheet) > .sv-build { padding: 4px 6px; gap: 2px; }
.sv-build-wrap.is-tight:not(.is-sheet):not(.is-filter) .sv-build__tools, .sv-build-wrap.is-bare:not(.is-sheet) .sv-build__link { display: none; }
.sv-build-wrap:not(.is-sheet) .sv-build__tabbar { flex-wrap: wrap; row-gap: 6px; }
.sv-build-wrap:not(.is-sheet) .sv-build__tabbar > .sv-build__tabs { flex: 1 1 0; }
.sv-build-wrap:not(.is-sheet) .sv-build__tabbar > .sv-build__tools { order: 1; flex: 1 1 100%; min-width: 0; }
.sv-build-wrap.is-tight.is-filter:not(.is-sheet) .sv-build__tabbar > .sv-build__tabs { display: none; }
.sv-build-wrap.is-tight.is-filter:not(.is-sheet) .sv-build__tabbar > .sv-build__tools { order: 0; flex: 1 1 0; gap: 4px; }
.sv-build-wrap.is-tight.is-filter:not(.is-sheet) .sv-build__body { min-height: 0; }
/* A tight drawer's cards need the room: the standing hint, and beside the search pop-over the idle footer, fold away. */
.sv-build-wrap.is-hintless:not(.is-sheet) .sv-build__hint, .sv-build-wrap.is-footless:not(.is-sheet) .sv-build__foot { display: none; }
.sv-build-wrap.is-tight.is-utility:not(.is-sheet) .sv-build__tabbar, .sv-build-wrap.is-tight.is-utility:not(.is-sheet) .sv-build__link { display: none; }
.sv-build-wrap.is-tight.is-utility:not(.is-sheet) .sv-build__title { display: block; }
.sv-build-wrap.is-tight:not(.is-sheet) .sv-build__utility > .sv-wd { row-gap: 4px; }
.sv-build-wrap.is-tight:not(.is-sheet) .sv-wd__bar { gap: 2px 6px; }
.sv-build-wrap.is-tight:not(.is-sheet) .sv-wd__slot { min-height: 22px; }
/* The preview at the stage's own size (each of its pixels one page pixel) leaves the column room for the pick. */
.sv-build-wrap.is-tight:not(.is-sheet) .sv-wd__preview { width: 42px; height: 42px; }
.sv-build-wrap.is-tight:not(.is-sheet) .sv-wd__preview canvas { width: 42px !important; height: 42px !important; }
.sv-build-wrap.is-tight:not(.is-sheet) .sv-wd__top { gap: 4px; }
@media (max-width: 400px) { .sv-wd__grid { grid-template-columns: repeat(auto-fill, minmax(min(100%, max(68px, var(--sv-word-col, 0px))), 1fr)); } }
.sv-wd__card { display: flex; flex-direction: column; align-items: center; gap: 2px; min-height: 64px; padding: 4px 2px; border: 2px solid var(--outline);
  background: var(--surface-alt); color: var(--on-surface); font: inherit; cursor: pointer; }
.sv-wd__card[data-worn] { background: var(--surface-sunk); box-shadow: inset 2px 2px 0 rgba(42, 32, 36, 0.15); }
.sv-wd__card[aria-pressed="true"] { outline: 2px solid var(--primary); outline-offset: -4px; }
.sv-wd__thumb { min-height: 24px; display: grid; place-items: center; font: 600 16px/1 var(--font-pixel); }
.sv-wd__thumb img { image-rendering: pixelated; }
.sv-wd__cardName { font-size: 11px; line-height: 1.15; text-align: center; max-width: 100%; }
/* Short Japanese names split between phrases mid-word ("ヘッド/ホン"): they stay whole and the column grows. */
:root:lang(ja) .sv-wd__cardName { word-break: keep-all; }
.sv-wd__cardTag { font: 500 11px/1 var(--font-pixel); color: var(--on-surface-muted); }
.sv-wd__cardTag.is-price { color: var(--bean); display: inline-flex; align-items: center; gap: 3px; }
.sv-wd__cardTag .sv-bean-mark { width: 6px; height: 8px; fill: currentColor; flex: none; }
.sv-wd__cardTag.is-dim { opacity: 0.55; }
.sv-wd__empty { grid-column: 1 / -1; margin: 0; }
@media (pointer: coarse) { .sv-wd__swatch { width: 36px; height: 36px; } .sv-wd__card { min-height: 76px; } .sv-wd__cat { min-height: 44px; }
  .sv-wd__grid { min-height: calc(2 * 76px + 4px); } }
`;

export const BUILD_CSS = FRAME_CSS + DRAWER_CSS + WARDROBE_CSS + overflowCueCss('.sv-build__tabs');

export const STYLE_CSS = `
.sv-style-wrap [hidden] { display: none !important; }
.sv-style-wrap { position: absolute; right: 0; ${ANCHOR} z-index: 30; width: 380px; max-width: calc(100vw - 16px); line-height: 1.3; }
:root.sv-large-text .sv-style-wrap { zoom: var(--sv-text-scale, 1); }
.sv-style { box-sizing: border-box; display: flex; flex-direction: column; gap: 6px; padding: 8px; background: var(--surface); color: var(--on-surface);
  border: 2px solid var(--outline); clip-path: ${NOTCH_2}; font: 600 12px/1.3 var(--font-body); outline: none; }
.sv-style__head { display: flex; align-items: center; gap: 6px; }
.sv-style__title { margin: 0 auto 0 0; font: 600 18px/1 var(--font-pixel); }
.sv-style__beans { padding: 1px 6px; background: var(--bean); color: var(--on-bean); font: 500 14px/1.2 var(--font-pixel); }
.sv-style__head .sv-done { margin-left: 0; }
.sv-style__tabs { display: grid; grid-template-columns: repeat(4, 1fr); gap: 2px; }
.sv-style__tab { min-height: 24px; border: 2px solid var(--outline); background: var(--surface); color: var(--on-surface); font: 500 13px/1 var(--font-pixel); cursor: pointer; }
.sv-style__tab[aria-selected="true"] { background: var(--surface-sunk); box-shadow: inset 0 -2px 0 var(--primary); }
.sv-style__grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(min(100%, max(80px, var(--sv-word-col, 0px))), 1fr)); gap: 4px; max-height: 248px; overflow-y: auto; scrollbar-width: thin; }
.sv-style__chip { position: relative; display: flex; flex-direction: column; align-items: stretch; gap: 2px; padding: 3px; border: 2px solid var(--outline);
  background: var(--surface-alt); color: var(--on-surface); font: inherit; cursor: pointer; text-align: center; }
.sv-style__chip[aria-selected="true"] { outline: 2px solid var(--primary); outline-offset: -5px; background: var(--surface); }
.sv-style__chip.is-inuse::after { content: ''; position: absolute; top: 3px; right: 3px; width: 6px; height: 6px; background: var(--success); }
.sv-style__swatch { width: 100%; aspect-ratio: 10 / 8; object-fit: cover; image-rendering: pixelated; }
.sv-style__name { font-size: 11px; line-height: 1.15; }
.sv-style__tag { font: 500 11px/1 var(--font-pixel); color: var(--bean); }
.sv-style__tag.is-muted { color: var(--on-surface-muted); }
.sv-style__foot { display: flex; align-items: center; gap: 6px; }
.sv-style__status { flex: 1; margin: 0; color: var(--on-surface-muted); }
.sv-style__action { min-height: 26px; padding: 0 10px; border: 2px solid var(--outline); background: var(--surface-alt); color: var(--on-surface); font: 500 14px/1 var(--font-pixel); cursor: pointer; }
.sv-style__action.is-primary { background: var(--primary); color: var(--on-primary); }
.sv-style__action:disabled { background: var(--disabled); color: var(--on-disabled); cursor: default; }
@media (max-width: 480px) { .sv-style-wrap { position: fixed; top: 8px; left: 8px; right: 8px; bottom: auto; width: auto; max-width: none; z-index: 50; }
  .sv-style__grid { grid-template-columns: repeat(4, 1fr); max-height: 156px; } .sv-style__foot { flex-wrap: wrap; } .sv-style__action { width: 100%; min-height: 32px; } }
@media (pointer: coarse) { .sv-style__tab, .sv-style__action { min-height: 44px; } }
:root.sv-calm .sv-style-wrap * { transition-duration: 1ms !important; animation-duration: 1ms !important; }
`;
