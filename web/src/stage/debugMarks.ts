// Debug marks drawn into a graphic that stays in the scene. Clearing a
// graphic marks the scene changed, and a changed scene is drawn again, so
// with the marks off the graphic is only hidden: an untouched scene stays
// untouched and the stage draws nothing.
import type { Graphics } from 'pixi.js';

export function drawDebugMarks(g: Graphics, on: boolean, draw: (g: Graphics) => void): void {
  g.visible = on;
  if (!on) return;
  g.clear();
  draw(g);
}
