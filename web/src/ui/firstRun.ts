// The welcome a new café starts with (one paragraph on what is counted, and
// the "Got it" that turns counting on), the three-step tour after it, and the
// helper that keeps a pop-up opening upwards from the strip inside the window.
import { translate } from '../core/i18n';
import type { PointerTruth } from '../core/pointerTruth';
import { ensureStyle, focusQuietly, make, makeButton, NOTCH_2, setAttr, setHidden, setText } from './dom';
import { setPixelNumbers } from './pixelText';

/** Sideways shift that keeps [left, right] at least `margin` inside a window `width` wide (the left edge wins). */
function sideShift(left: number, right: number, width: number, margin: number): number {
  if (![left, right, width].every(Number.isFinite)) return 0;
  if (left < margin) return Math.ceil(margin - left);
  if (right > width - margin) return Math.max(-Math.floor(right - (width - margin)), Math.ceil(margin - left));
  return 0;
}

/**
 * Keeps an upward-opening pop-up below the window's top edge and off its
 * side edges by `margin`; answers a stop function.
 */
export function keepInViewport(el: HTMLElement, margin = 4): () => void {
  const win = el.ownerDocument.defaultView;
  let frame = 0;
  const measure = (): void => {
    el.style.removeProperty('translate');
    const box = el.getBoundingClientRect();
    const dy = Number.isFinite(box.top) && box.top < margin ? Math.ceil(margin - box.top) : 0;
    const dx = sideShift(box.left, box.right, win?.innerWidth ?? Number.NaN, margin);
    if (dx !== 0 || dy !== 0) el.style.setProperty('translate', `${dx === 0 ? '0' : `${dx}px`} ${dy}px`);
  };
  const onResize = (): void => {
    if (frame || !win) return;
    frame = win.requestAnimationFrame(() => {
      frame = 0;
      measure();
    });
  };
  measure();
  win?.addEventListener('resize', onResize);
  // A rise-in animation moves the box while it runs, and content that loads
  // later changes its size: both are measured again once they settle.
  el.addEventListener('animationend', onResize);
  const sizes = win && 'ResizeObserver' in win ? new win.ResizeObserver(onResize) : null;
  sizes?.observe(el);
  return () => {
    if (frame) win?.cancelAnimationFrame(frame);
    frame = 0;
    win?.removeEventListener('resize', onResize);
    el.removeEventListener('animationend', onResize);
    sizes?.disconnect();
  };
}

/** The space floating cards keep from the window's edges. */
export const FLOAT_MARGIN = 8;

export type FirstRunCopy = 'desktop' | 'phone' | 'web';

/** Splits a copy at its first emphasis pair; the parts go in as plain text. */
export function splitEmphasis(text: string): [string, string, string] | null {
  const open = text.indexOf('<em>');
  if (open < 0) return null;
  const close = text.indexOf('</em>', open + 4);
  if (close < 0) return null;
  return [text.slice(0, open), text.slice(open + 4, close), text.slice(close + 5)];
}

const FIRSTRUN_CSS = `
.sv-firstrun-wrap { position: absolute; right: 0; bottom: calc(100% + 4px); z-index: 15; }
.sv-firstrun { box-sizing: border-box; width: 288px; max-width: calc(100vw - 16px); padding: 16px; background: var(--surface); color: var(--on-surface);
  border: 2px solid var(--outline); clip-path: ${NOTCH_2}; font: 600 13px/1.45 var(--font-body); display: flex; flex-direction: column; gap: 10px; }
.sv-firstrun__title { margin: 0; font: 600 18px/1.2 var(--font-pixel); }
.sv-firstrun__text { margin: 0; }
.sv-firstrun__text em { font-style: italic; }
.sv-firstrun__ok { align-self: flex-end; height: 32px; padding: 0 16px; border: 2px solid var(--outline); background: var(--primary); color: var(--on-primary);
  font: 500 16px/1 var(--font-pixel); cursor: pointer; }
.sv-firstrun__ok:hover { background: var(--primary-hover); }
.sv-firstrun__ok:active { background: var(--primary-pressed); transform: translateY(2px); }
.sv-firstrun__ok:focus-visible { outline: 2px solid var(--focus-ring); outline-offset: 2px; }
@media (pointer: coarse) { .sv-firstrun__ok { min-height: 44px; } }
:root.sv-large-text .sv-firstrun-wrap { zoom: var(--sv-text-scale, 1); max-width: calc((100vw - 16px) / var(--sv-text-scale, 1)); }
:root.sv-large-text .sv-firstrun-wrap > * { max-width: 100%; }
`;

export function showFirstRun(host: HTMLElement, onAck: () => void, o: { copy?: FirstRunCopy } = {}): () => void {
  const doc = host.ownerDocument;
  ensureStyle(doc, 'sv-firstrun-style', FIRSTRUN_CSS);
  const wrap = make(doc, 'div', 'sv-firstrun-wrap');
  wrap.setAttribute('data-hit-solid', '');
  const dialog = make(doc, 'div', 'sv-firstrun');
  dialog.setAttribute('role', 'dialog');
  dialog.setAttribute('aria-label', translate('firstRun.label'));
  const title = make(doc, 'h2', 'sv-firstrun__title', translate('firstRun.title'));
  const text = make(doc, 'p', 'sv-firstrun__text');
  const copy = translate(`firstRun.${o.copy ?? 'desktop'}`);
  const parts = splitEmphasis(copy);
  if (parts) text.append(doc.createTextNode(parts[0]), make(doc, 'em', undefined, parts[1]), doc.createTextNode(parts[2]));
  else text.textContent = copy;
  const ok = makeButton(doc, 'sv-firstrun__ok', translate('firstRun.ok'));
  dialog.append(title, text, ok);
  wrap.appendChild(dialog);
  host.appendChild(wrap);
  const stop = keepInViewport(wrap, FLOAT_MARGIN);
  let removed = false;
  const remove = (): void => {
    if (removed) return;
    removed = true;
    stop();
    wrap.remove();
  };
  ok.addEventListener('click', () => {
    if (removed) return;
    onAck();
    remove();
  });
  focusQuietly(ok);
  return remove;
}

export interface CoachStep {
  text: string;
  target?: () => Element | null;
}

const COACH_CSS = `
.sv-coach-wrap { position: absolute; left: 50%; bottom: 8px; transform: translateX(-50%); z-index: 40; width: max-content;
  max-width: min(300px, calc(100vw - 16px)); }
.sv-coach-wrap.is-anchored { position: fixed; bottom: auto; transform: none; }
.sv-coach { box-sizing: border-box; padding: 10px 12px; background: #2A2024; color: #FBF1D3; font: 600 13px/1.4 var(--font-body);
  clip-path: ${NOTCH_2}; display: flex; flex-direction: column; gap: 8px; animation: sv-coach-in 160ms steps(3) both; }
.sv-coach__step { font: 700 11px/1 var(--font-body); color: #E8D29C; }
.sv-coach__text { margin: 0; }
.sv-coach__btns { display: flex; justify-content: flex-end; gap: 6px; }
.sv-coach__btn { min-height: 26px; padding: 0 12px; font: 500 14px/1 var(--font-pixel); cursor: pointer; border: 2px solid #FBF1D3; }
.sv-coach__skip { background: transparent; color: #FBF1D3; }
.sv-coach__next { background: #FBF1D3; color: #2A2024; }
.sv-coach__btn:focus-visible { outline: 2px solid #F2A3B8; outline-offset: 2px; }
.sv-coach [hidden] { display: none !important; }
.sv-pill.sv-coach-target { clip-path: none; }
.sv-coach-target { outline: 3px solid var(--primary) !important; outline-offset: 3px; }
.sv-coach-target[data-coach-lit] { outline-color: var(--accent) !important; }
@keyframes sv-coach-in { from { opacity: 0; transform: translateY(4px); } to { opacity: 1; transform: none; } }
:root.sv-calm .sv-coach-target[data-coach-lit] { outline-color: var(--primary) !important; }
@media (prefers-reduced-motion: reduce) { .sv-coach-target[data-coach-lit] { outline-color: var(--primary) !important; } .sv-coach { animation: none; } }
@media (pointer: coarse) { .sv-coach__btn { min-height: 44px; } .sv-coach__text { font-size: 14px; } }
:root.sv-large-text .sv-coach-wrap { zoom: var(--sv-text-scale, 1); max-width: calc(min(300px, calc(100vw - 16px)) / var(--sv-text-scale, 1)); }
`;

interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * Where a tour bubble of `size` goes next to its `target` in a window of
 * `view`: above it (the strip's free headroom) when it fits, else below it,
 * centred on the target and kept `margin` inside the window's edges; null
 * when neither fits, and the bubble keeps its place at the bottom rather
 * than cover what it points at. A side it stood on before (`keep`) wins
 * while it still fits, so a target that shifts a little does not send the
 * bubble across it. A new place above leaves `rise` pixels for the target
 * to rise into (the bar grows upwards by a line as it starts brewing).
 */
export function coachBubblePlace(
  target: Box,
  size: { width: number; height: number },
  view: { width: number; height: number },
  margin = FLOAT_MARGIN,
  gap = 10,
  keep?: 'above' | 'below',
  rise = 0,
): { left: number; top: number; side: 'above' | 'below' } | null {
  const clamp = (v: number, lo: number, hi: number): number => Math.max(lo, Math.min(v, Math.max(lo, hi)));
  const left = clamp(target.left + target.width / 2 - size.width / 2, margin, view.width - margin - size.width);
  const above = target.top - gap - size.height;
  const below = target.top + target.height + gap;
  const fits = { above: above - rise >= margin, below: below + size.height <= view.height - margin };
  const side = keep && fits[keep] ? keep : fits.above ? 'above' : fits.below ? 'below' : null;
  if (!side) return null;
  return { left: Math.round(left), top: Math.round(side === 'above' ? above : below), side };
}

/**
 * How long each of the highlight's two colours stands. The pulse is an
 * attribute turned by a timer: a running CSS animation, stepped or not, has
 * a web view restyle the page on every frame while the tour is up. A data
 * attribute, not a class, so the watches for layout changes (the strip's
 * click-through mask) are not woken by it. Each turn is still a new picture
 * of the whole window: a web view that composites in software (under a
 * desktop compositor, without a GPU) spends tens of milliseconds on one
 * however little changed, so the highlight pulses a few times as each step
 * begins, then holds its colour, and holds it while nobody is there to see
 * it; a player who comes back gets a pulse again.
 */
export const COACH_PULSE_STEP_MS = 700;
/** The colour turns each step's highlight makes while watched: three pulses, then it holds still. */
export const COACH_PULSE_TURNS = 6;
/** Room a new place above its target leaves for the target to rise: about two lines of the bar. */
const TARGET_RISE = 40;
/** How long the pointer rests before the coach bubble follows a target that moved. */
const POINTER_STILL_MS = 1_000;
/** How long a hand may take to reach the bubble from anywhere on the screen. */
const POINTER_TRIP_MS = 2_000;

export interface CoachOptions {
  /** Where the pointer really is, for the bubble to keep still under a hand. */
  pointer?: PointerTruth;
  /** Whether the player is there to see the highlight pulse (it holds its colour otherwise); always by default. */
  watched?: () => boolean;
}

export function startCoachMarks(
  parent: HTMLElement,
  steps: readonly CoachStep[],
  onDone: () => void,
  { pointer, watched = () => true }: CoachOptions = {},
): { el: HTMLElement; skip: () => void } {
  const doc = parent.ownerDocument;
  ensureStyle(doc, 'sv-coach-style', COACH_CSS);
  const wrap = make(doc, 'div', 'sv-coach-wrap');
  wrap.setAttribute('data-hit-solid', '');
  const box = make(doc, 'div', 'sv-coach');
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-label', translate('coachMarks.label'));
  const counter = make(doc, 'div', 'sv-coach__step');
  const text = make(doc, 'p', 'sv-coach__text');
  text.setAttribute('aria-live', 'polite');
  const btns = make(doc, 'div', 'sv-coach__btns');
  const skipBtn = makeButton(doc, 'sv-coach__btn sv-coach__skip', translate('coachMarks.skip'));
  const next = makeButton(doc, 'sv-coach__btn sv-coach__next');
  btns.append(skipBtn, next);
  box.append(counter, text, btns);
  wrap.appendChild(box);

  let index = 0;
  let target: Element | null = null;
  // The side of its target the bubble stands on in this step.
  let side: 'above' | 'below' | undefined;
  let finished = false;
  // The target moves when the panel round it grows or shrinks (a new line in
  // the peek bar lifts the pill): the bubble follows, never covering it.
  // But while the player's pointer is on its way (the player's own movement
  // turns the bar from Idle to Brewing and moves the target), or rests on
  // the bubble, it stays put and follows once the pointer has been still.
  // Where the host tells the pointer, a hand anywhere in the window keeps
  // it put, moving or resting: the bubble follows once the hand has left.
  const win = doc.defaultView;
  let lastMove = Number.NEGATIVE_INFINITY;
  let deferred: ReturnType<typeof setTimeout> | null = null;
  const onMove = (): void => {
    lastMove = Date.now();
  };
  // Where the host tells where the pointer is, its moves count, and a hand
  // away from the window cannot be reaching for the bubble.
  const offTold = pointer?.onChange((p) => {
    if (p.inside) onMove();
  });
  const handAway = (): boolean => pointer?.current()?.inside === false;
  // A hand resting in the window may be about to click where the bubble is.
  const handIn = (): boolean => pointer?.current()?.inside === true;
  const overBubble = (): boolean => {
    const told = pointer?.current();
    if (told) {
      const under = told.inside ? doc.elementFromPoint(told.x, told.y) : null;
      return under !== null && wrap.contains(under);
    }
    try {
      return wrap.matches(':hover');
    } catch {
      return false;
    }
  };
  // When the target first moved since the bubble was placed. The page sees
  // the pointer only over what the window catches: a hand on its way across
  // the desktop is unseen, so a move waits out a whole trip as well.
  let movedSince: number | null = null;
  const followTarget = (): void => {
    if (deferred) clearTimeout(deferred);
    deferred = null;
    if (finished) return;
    // Not yet standing by its target (its size was unknown): nothing to jump from.
    if (!wrap.classList.contains('is-anchored')) return place();
    const now = Date.now();
    movedSince ??= now;
    const trip = pointer?.current() ? 0 : POINTER_TRIP_MS;
    const wait = handAway() ? 0 : Math.max(lastMove + POINTER_STILL_MS, movedSince + trip) - now;
    if (wait > 0 || handIn() || overBubble()) deferred = setTimeout(followTarget, Math.max(wait, POINTER_STILL_MS / 2));
    else place();
  };
  const follow = win && typeof win.ResizeObserver === 'function' ? new win.ResizeObserver(followTarget) : null;
  doc.addEventListener('pointermove', onMove, true);
  const unmark = (): void => {
    target?.classList.remove('sv-coach-target');
    target?.removeAttribute('data-coach-lit');
  };
  // Turns left in this step's pulse; a player who comes back from away gets a fresh pulse.
  let turnsLeft = 0;
  let away = false;
  const turn = (): void => {
    if (!watched()) {
      away = true;
      target?.removeAttribute('data-coach-lit');
      return;
    }
    if (away) turnsLeft = COACH_PULSE_TURNS;
    away = false;
    if (turnsLeft <= 0) return;
    turnsLeft -= 1;
    target?.toggleAttribute('data-coach-lit');
  };
  const pulseAgain = (): void => {
    turnsLeft = COACH_PULSE_TURNS;
  };
  const pulse = setInterval(turn, COACH_PULSE_STEP_MS);
  const finish = (): void => {
    if (finished) return;
    finished = true;
    clearInterval(pulse);
    follow?.disconnect();
    offTold?.();
    doc.removeEventListener('pointermove', onMove, true);
    if (deferred) clearTimeout(deferred);
    deferred = null;
    unmark();
    target = null;
    wrap.remove();
    onDone();
  };
  const show = (i: number): void => {
    const step = steps[i]!;
    const n = steps.length;
    // The outline pixel face's 2 reads as an 8 at this size: the numbers are in
    // the app's own pixel font, the words in the body face.
    setPixelNumbers(counter, translate('coachMarks.step', { i: i + 1, n }), 1);
    setText(text, step.text);
    setText(next, translate(i === n - 1 ? 'coachMarks.gotIt' : 'coachMarks.next'));
    setHidden(skipBtn, i === n - 1);
    unmark();
    target = step.target?.() ?? null;
    target?.classList.add('sv-coach-target');
    if (target) pulseAgain();
    setAttr(wrap, 'data-step', String(i + 1));
    side = undefined;
    follow?.disconnect();
    for (let a = target; a && a !== parent; a = a.parentElement) follow?.observe(a);
    place();
  };
  // The bubble stands next to what it points at; a step without a target
  // keeps the centred place at the bottom.
  const place = (): void => {
    movedSince = null;
    wrap.classList.remove('is-anchored');
    wrap.style.removeProperty('left');
    wrap.style.removeProperty('top');
    const zoomed = win !== null && doc.documentElement.classList.contains('sv-large-text');
    if (!target || !target.isConnected || !win || zoomed) return;
    const t = target.getBoundingClientRect();
    const b = wrap.getBoundingClientRect();
    if (!(t.width > 0 && b.width > 0)) return;
    const view = { width: win.innerWidth, height: win.innerHeight };
    const at = coachBubblePlace(t, b, view, FLOAT_MARGIN, 10, side, side ? 0 : TARGET_RISE);
    if (!at) return;
    side = at.side;
    wrap.classList.add('is-anchored');
    wrap.style.setProperty('left', `${at.left}px`);
    wrap.style.setProperty('top', `${at.top}px`);
  };
  next.addEventListener('click', () => {
    if (finished) return;
    if (index >= steps.length - 1) finish();
    else {
      index += 1;
      show(index);
      focusQuietly(next);
    }
  });
  skipBtn.addEventListener('click', finish);

  if (steps.length === 0) {
    finish();
    return { el: wrap, skip: finish };
  }
  parent.appendChild(wrap);
  show(0);
  focusQuietly(next);
  return { el: wrap, skip: finish };
}
