// Presses on the room's counter drag the strip window; presses on a cat, on
// empty pixels or anywhere while editing do not.
import type { IsoRoom } from '../room/room';
import type { Stage } from '../stage/stage';
import { startDrag } from './hostBridge';
import type { GameHandle } from './mount';

export interface PixelRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

const inside = (x: number, y: number, r: PixelRect) => x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;

/** What a press at canvas pixel (x, y) lands on. */
export function classifyPress(
  x: number,
  y: number,
  room: Pick<IsoRoom, 'editMode' | 'opaqueRects'>,
  catBounds: readonly PixelRect[],
  scale: number,
): 'cat' | 'counter' | null {
  if (room.editMode) return null;
  if (catBounds.some((r) => inside(x, y, r))) return 'cat';
  const hit = room
    .opaqueRects()
    .some((r) => inside(x, y, { x: r.x * scale, y: r.y * scale, width: r.w * scale, height: r.h * scale }));
  return hit ? 'counter' : null;
}

/** A cat's hit box in canvas pixels. */
export function catCanvasBounds(
  actor: { hitBounds(): PixelRect; view: { parent: { toGlobal(p: { x: number; y: number }): { x: number; y: number } } | null } },
  scale: number,
): PixelRect | null {
  const b = actor.hitBounds();
  const parent = actor.view.parent;
  if (!parent) return null;
  const p = parent.toGlobal({ x: b.x, y: b.y });
  return { x: p.x, y: p.y, width: b.width * scale, height: b.height * scale };
}

/** Left primary presses on the room (not on a cat, not while editing) drag the window. */
export function wireCounterDrag(
  stage: Stage,
  handle: Pick<GameHandle, 'room' | 'actors'>,
  drag: (at: { x: number; y: number }) => unknown = startDrag,
): void {
  stage.canvas.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || !e.isPrimary) return;
    const canvas = stage.canvas;
    const box = canvas.getBoundingClientRect();
    if (!(box.width > 0) || !(box.height > 0)) return;
    const x = (e.clientX - box.left) * (canvas.width / box.width);
    const y = (e.clientY - box.top) * (canvas.height / box.height);
    const scale = stage.size.scale;
    const cats: PixelRect[] = [];
    for (const a of handle.actors.values()) {
      const b = catCanvasBounds(a, scale);
      if (b) cats.push(b);
    }
    if (classifyPress(x, y, handle.room, cats, scale) !== 'counter') return;
    e.preventDefault();
    // The window may move only once the press is far behind the pointer:
    // the press's own point is what the hand grabbed.
    void drag({ x: e.clientX, y: e.clientY });
  });
}
