// The music button: a tap switches the music, a long press, the context menu
// or the arrow keys open a small volume pop-up under it. It reads and writes
// the save's settings only through the hooks it is given.
import { translate } from '../core/i18n';
import { ensureStyle, focusQuietly, make, makeButton, el, setAttr, setClass, setHidden, setText } from './dom';
import { pixelPath, pixelSvgRoot, type GridRect } from './pixelSvg';
import { isSyntheticPointer } from './syntheticPointer';

export const MUSIC_HOLD_MS = 450;
export const MUSIC_POPUP_LIFE_MS = 4000;

export interface MusicSettings {
  musicOn: boolean;
  musicVolume: number;
}

export interface MusicButtonOptions {
  parent: HTMLElement;
  className?: string;
  get: () => MusicSettings;
  set: (patch: Partial<MusicSettings>) => void;
}

export interface MusicButton {
  el: HTMLElement;
  refresh(): void;
  setHidden(hidden: boolean): void;
  destroy(): void;
}

const NOTE: GridRect[] = [
  [7, 1, 1, 8],
  [8, 1, 1, 1],
  [9, 2, 1, 1],
  [10, 3, 1, 2],
  [5, 8, 2, 1],
  [4, 9, 4, 1],
  [4, 10, 3, 1],
];
const WAVES: GridRect[] = [
  [1, 3, 1, 1],
  [0, 4, 1, 2],
  [1, 6, 1, 1],
];
const SLASH: number[] = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10];

/** The 12 × 12 note with its waves (on) or its slash (off), drawn at 24 px. */
function icon(doc: Document): SVGSVGElement {
  const svg = pixelSvgRoot(doc, 12, 12, 'sv-music__icon', [24, 24]);
  const gaps = SLASH.flatMap((i): GridRect[] => [
    [i + 1, i, 1, 1],
    [i - 1, i, 1, 1],
  ]);
  svg.append(
    pixelPath(doc, NOTE, 'sv-music__note'),
    pixelPath(doc, WAVES, 'sv-music__waves'),
    pixelPath(doc, gaps, 'sv-music__gap'),
    pixelPath(
      doc,
      SLASH.map((i): GridRect => [i, i, 1, 1]),
      'sv-music__slash',
    ),
  );
  return svg;
}

const CSS = `
.sv-music { position: fixed; z-index: 30;
  top: calc(12px + env(safe-area-inset-top, 0px)); right: calc(12px + env(safe-area-inset-right, 0px)); }
/* The shop drawer, the codex, the style panel and the bean history have the corner while open (the history's
   Done sits there with Larger text); the button keeps its place for when it comes back. */
:root:has(.sv-build-wrap, .sv-codex-wrap, .sv-style-wrap, .sv-hist-wrap) .sv-music { visibility: hidden; }
.sv-music__btn { width: 40px; height: 40px; border-radius: 10px; padding: 0; display: grid; place-items: center;
  background: var(--surface); color: var(--on-surface); border: 2px solid var(--outline); cursor: pointer;
  touch-action: manipulation; -webkit-touch-callout: none; user-select: none; }
.sv-music__btn:focus-visible { outline: 3px solid var(--focus-ring); outline-offset: 2px; }
.sv-music__btn[aria-pressed='false'] { color: var(--on-surface-muted); }
.sv-music__btn svg { fill: currentColor; }
.sv-music__btn[aria-pressed='true'] .sv-music__slash, .sv-music__btn[aria-pressed='true'] .sv-music__gap { display: none; }
.sv-music__btn[aria-pressed='false'] .sv-music__waves { display: none; }
.sv-music__slash { fill: var(--error); }
.sv-music__gap { fill: var(--surface); }
.sv-music__pop { position: absolute; top: calc(100% + 6px); right: 0; width: max-content; max-width: 200px;
  box-sizing: border-box; padding: 8px 10px; display: grid; grid-template-columns: 1fr auto; gap: 4px 8px;
  align-items: center; background: var(--surface); color: var(--on-surface); border: 2px solid var(--outline);
  border-radius: 8px; font: 600 13px/1.3 var(--font-body); }
.sv-music__pop[hidden] { display: none; }
.sv-music__pop input { grid-column: 1 / -1; width: 170px; max-width: 100%; accent-color: var(--primary); }
.sv-music__value { font-variant-numeric: tabular-nums; color: var(--on-surface-muted); }
`;

export function createMusicButton(options: MusicButtonOptions): MusicButton {
  const doc = options.parent.ownerDocument;
  ensureStyle(doc, 'sv-music-style', CSS);
  const root = make(doc, 'div', ['sv-music', options.className].filter(Boolean).join(' '));
  root.setAttribute('data-hit-solid', '');
  const btn = makeButton(doc, 'sv-music__btn');
  btn.append(icon(doc));
  const pop = make(doc, 'div', 'sv-music__pop');
  pop.hidden = true;
  const label = make(doc, 'span', 'sv-music__label');
  const value = make(doc, 'span', 'sv-music__value');
  const range = el(doc, 'input', { attrs: { type: 'range', min: '0', max: '100', step: '5' } });
  pop.append(label, value, range);
  root.append(btn, pop);
  options.parent.append(root);

  const timers = { hold: 0 as ReturnType<typeof setTimeout> | 0, life: 0 as ReturnType<typeof setTimeout> | 0 };
  let ignoreClick = false;
  const clear = (name: keyof typeof timers) => {
    if (timers[name]) clearTimeout(timers[name]);
    timers[name] = 0;
  };

  const refresh = () => {
    const { musicOn, musicVolume } = options.get();
    setAttr(btn, 'aria-pressed', String(musicOn));
    setAttr(btn, 'aria-label', translate(musicOn ? 'musicButton.onLabel' : 'musicButton.offLabel'));
    setAttr(btn, 'title', translate(musicOn ? 'musicButton.onTitle' : 'musicButton.offTitle'));
    setText(label, translate('musicButton.label'));
    setAttr(range, 'aria-label', translate('musicButton.volume'));
    const percent = Math.round(musicVolume * 100);
    setText(value, translate('musicButton.percent', { n: percent }));
    if (doc.activeElement !== range) range.value = String(percent);
  };
  const open = (focusRange: boolean) => {
    clear('life');
    setHidden(pop, false);
    setClass(root, 'is-open', true);
    if (focusRange) focusQuietly(range);
  };
  const close = () => {
    clear('life');
    setHidden(pop, true);
    setClass(root, 'is-open', false);
  };

  const onPointerDown = (e: PointerEvent) => {
    if (e.button !== 0) return;
    clear('hold');
    timers.hold = setTimeout(() => {
      timers.hold = 0;
      ignoreClick = true;
      open(false);
    }, MUSIC_HOLD_MS);
  };
  const cancelHold = () => clear('hold');
  const onClick = () => {
    clear('hold');
    if (ignoreClick) {
      ignoreClick = false;
      return;
    }
    const on = !options.get().musicOn;
    options.set({ musicOn: on });
    close();
    refresh();
    if (on) {
      open(false);
      timers.life = setTimeout(close, MUSIC_POPUP_LIFE_MS);
    }
  };
  const onContextMenu = (e: Event) => {
    e.preventDefault();
    clear('hold');
    if (pop.hidden) open(false);
    else close();
  };
  const onButtonKey = (e: KeyboardEvent) => {
    if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
      e.preventDefault();
      open(true);
    } else if (e.key === 'Escape' && !pop.hidden) {
      e.preventDefault();
      close();
    }
  };
  const onRangeKey = (e: KeyboardEvent) => {
    if (e.key !== 'Escape' && e.key !== 'Enter') return;
    e.preventDefault();
    close();
    focusQuietly(btn);
  };
  const onInput = () => {
    const volume = Number(range.value) / 100;
    const patch: Partial<MusicSettings> = { musicVolume: volume };
    if (volume > 0 && !options.get().musicOn) patch.musicOn = true;
    options.set(patch);
    refresh();
  };
  // The player is using the pop-up: it stays until they leave it.
  const keepOpen = () => clear('life');
  const onOutside = (e: PointerEvent) => {
    if (pop.hidden || isSyntheticPointer(e)) return;
    if (e.target instanceof Node && root.contains(e.target)) return;
    close();
  };

  btn.addEventListener('pointerdown', onPointerDown);
  for (const type of ['pointerup', 'pointerleave', 'pointercancel']) btn.addEventListener(type, cancelHold);
  btn.addEventListener('click', onClick);
  btn.addEventListener('contextmenu', onContextMenu);
  btn.addEventListener('keydown', onButtonKey);
  range.addEventListener('keydown', onRangeKey);
  range.addEventListener('input', onInput);
  range.addEventListener('focus', keepOpen);
  pop.addEventListener('pointerdown', keepOpen);
  doc.addEventListener('pointerdown', onOutside, true);
  refresh();

  return {
    el: root,
    refresh,
    setHidden(hidden) {
      if (hidden) close();
      setHidden(root, hidden);
    },
    destroy() {
      clear('hold');
      clear('life');
      doc.removeEventListener('pointerdown', onOutside, true);
      root.remove();
    },
  };
}
