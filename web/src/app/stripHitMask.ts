// The strip's click-through mask: what of the window catches the mouse (the
// room's opaque shapes and, while editing, the whole stage; the cats; the
// visible interface; the whole window while a piece is dragged from the shop),
// kept current on every animation, transition and DOM change, and on stage
// frames that move the room's shapes or the cats (else once a second).
import type { Stage } from '../stage/stage';
import {
  HitMaskSender,
  StageTickGate,
  collectUiRects,
  endsWholeFade,
  toPhysical,
  type CanvasInfo,
  type MaskPiece,
} from './hitMask';
import { setHitMask } from './hostBridge';
import { sendOncePainted } from './paintedMask';
import type { GameHandle } from './mount';
import { catCanvasBounds } from './counterDrag';
import { pageDpr } from './stripSizing';

/** What starts a mask check besides the stage's own ticks. */
const LAYOUT_EVENTS = ['animationstart', 'transitionrun', 'transitionend', 'transitioncancel'] as const;

/** The client area in physical pixels; the strip's canvas sits at its origin. */
function stripCanvasInfo(stage: Stage): CanvasInfo {
  const dpr = pageDpr();
  return {
    width: Math.round(innerWidth * dpr),
    height: Math.round(innerHeight * dpr),
    offsetX: 0,
    offsetY: 0,
    dpr,
    scale: stage.size.scale,
  };
}

/** Every rectangle that must catch the mouse, in physical pixels of the client area. */
function collectStripHitRects(stage: Stage, handle: Pick<GameHandle, 'room' | 'actors'>, strip: HTMLElement): MaskPiece[] {
  const dpr = pageDpr();
  const scale = stage.size.scale;
  const out: MaskPiece[] = [];
  // While editing the whole stage catches the mouse, but only the room is
  // drawn: without a compositor the window is cut to the drawn shape, and
  // the clear stage round the room would show black.
  if (handle.room.editMode) out.push({ x: 0, y: 0, w: stage.size.physicalWidth, h: stage.size.physicalHeight, hitOnly: true });
  for (const r of handle.room.opaqueRects()) out.push({ x: r.x * scale, y: r.y * scale, w: r.w * scale, h: r.h * scale });
  for (const actor of handle.actors.values()) {
    const b = catCanvasBounds(actor, scale);
    if (b) out.push({ x: b.x, y: b.y, w: b.width, h: b.height });
  }
  const box = stage.canvas.getBoundingClientRect();
  const dx = box.left * dpr;
  const dy = box.top * dpr;
  for (const r of out) {
    r.x += dx;
    r.y += dy;
  }
  for (const r of collectUiRects(document)) out.push(toPhysical(r, dpr));
  if (strip.querySelector('.sv-build-wrap.is-dragging')) {
    const c = stripCanvasInfo(stage);
    out.push({ x: 0, y: 0, w: c.width, h: c.height, hitOnly: true });
  }
  return out;
}

/** What the stage adds to the mask, as numbers: the scale, editing, the room's shapes and the cats' boxes. */
function stageKey(stage: Stage, handle: Pick<GameHandle, 'room' | 'actors'>): number[] {
  const scale = stage.size.scale;
  const key = [scale, pageDpr(), handle.room.editMode ? 1 : 0, ...handle.room.opaqueKey()];
  for (const actor of handle.actors.values()) {
    const b = catCanvasBounds(actor, scale);
    if (b) key.push(b.x, b.y, b.width, b.height);
  }
  return key;
}

/** Starts the mask sender for the running game and the checks that keep it current. */
export function startStripHitMask(stage: Stage, handle: Pick<GameHandle, 'room' | 'actors'>, strip: HTMLElement): HitMaskSender {
  const sender = new HitMaskSender({
    collect: () => collectStripHitRects(stage, handle, strip),
    canvas: () => stripCanvasInfo(stage),
    send: sendOncePainted((mask) => void setHitMask(mask)),
  });
  const gate = new StageTickGate();
  stage.onTick(() => {
    if (gate.pass(stageKey(stage, handle))) sender.tick();
  });
  // The page's own changes; what they drop leaves the cut at once.
  const changed = () => sender.pageChanged();
  for (const type of LAYOUT_EVENTS) document.addEventListener(type, changed, true);
  // A panel that faded in as a whole joins the cut the moment its fade ends.
  const animationOver = (e: Event) => (endsWholeFade(e.target) ? sender.layoutChanged() : changed());
  for (const type of ['animationend', 'animationcancel']) document.addEventListener(type, animationOver, true);
  // Inline styles change on every frame of a drag or a moving card: those
  // keep to the interval, as the stage's ticks do.
  const mutated = (records: MutationRecord[]) => (records.some((r) => r.attributeName !== 'style') ? changed() : sender.tick());
  new MutationObserver(mutated).observe(document.body, {
    subtree: true,
    childList: true,
    attributes: true,
    attributeFilter: ['class', 'hidden', 'style', 'open', 'aria-hidden'],
  });
  window.addEventListener('resize', () => sender.layoutChanged());
  return sender;
}
