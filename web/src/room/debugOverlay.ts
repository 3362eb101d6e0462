// The room's debug overlay: tiles cats cannot walk, nap spots, each cat's
// remaining path, and every piece's anchor.
import type { Graphics } from 'pixi.js';
import { isoPoint, isoProject, type RoomLayout } from '../game/rules/placement/geometry';
import type { Tile, WalkGrid } from '../game/rules/placement/walk';
import type { RoomPalette } from '../stage/palette';

export interface DebugPicture {
  layout: RoomLayout;
  size: number;
  colours: RoomPalette;
  walk: WalkGrid;
  naps: readonly Tile[];
  paths: ReadonlyArray<{ from: { gx: number; gy: number }; tiles: readonly Tile[] }>;
  anchors: ReadonlyArray<{ x: number; y: number }>;
}

export function drawDebug(g: Graphics, d: DebugPicture): void {
  const { layout, size: n, colours } = d;
  for (let y = 0; y < n; y++) {
    for (let x = 0; x < n; x++) {
      if (d.walk[y * n + x]) continue;
      const c = [
        isoProject(layout, x, y),
        isoProject(layout, x + 1, y),
        isoProject(layout, x + 1, y + 1),
        isoProject(layout, x, y + 1),
      ];
      g.poly(c.flatMap((p) => [p.x, p.y])).fill({ color: colours.invalid, alpha: 0.35 });
    }
  }
  for (const t of d.naps) {
    const p = isoPoint(layout, t.x + 0.5, t.y + 0.5);
    g.rect(p.x - 1, p.y - 1, 3, 3).fill({ color: colours.valid });
  }
  for (const path of d.paths) {
    const pts = [
      isoProject(layout, path.from.gx, path.from.gy),
      ...path.tiles.map((t) => isoProject(layout, t.x + 0.5, t.y + 0.5)),
    ];
    g.moveTo(pts[0]!.x, pts[0]!.y);
    for (const p of pts.slice(1)) g.lineTo(p.x, p.y);
    g.stroke({ color: colours.highlight, alpha: 0.9, width: 1 });
  }
  for (const a of d.anchors) {
    g.rect(a.x - 2, a.y, 5, 1).fill({ color: colours.highlight });
    g.rect(a.x, a.y - 2, 1, 5).fill({ color: colours.highlight });
    g.rect(a.x, a.y, 1, 1).fill({ color: colours.outline });
  }
}
