import { describe, expect, it } from 'vitest';
import { roomLayout } from '../../src/game/rules/placement/geometry';
import { buildFloorGrid, buildRoomTexture, classifyPixel, hash01, silhouetteRows } from '../../src/room/walls';
import { roomPalette } from '../../src/stage/palette';

const pal = roomPalette();

/** The colour on the left wall at a position along it and a height above its foot. */
function leftWall(buf: ReturnType<typeof buildRoomTexture>, along: number, h: number): number {
  const l = roomLayout(6);
  const x = l.originX - 1 - along;
  const t = (l.originX - (x + 0.5)) / 16;
  return buf.rgb(x, Math.floor(l.originY + 8 * t - h + 0.5));
}

describe('room shell', () => {
  const shell = buildRoomTexture(6);

  it('is the layout size; the back corner column belongs to the right wall', () => {
    expect([shell.width, shell.height]).toEqual([204, 186]);
    expect(classifyPixel(roomLayout(6), 102, 60).kind).toBe('wallR');
    expect(classifyPixel(roomLayout(6), 101, 60).kind).toBe('wallL');
  });

  it('plain walls: wainscot lines every 8 pixels, rail at 25 and 26, plain above, top line at 72', () => {
    const at = (along: number, h: number) => leftWall(shell, along, h);
    expect(at(16, 10)).toBe(pal.wainscotLine);
    expect(at(17, 10)).toBe(pal.wainscotL);
    expect(at(17, 25)).toBe(pal.railShade);
    expect(at(17, 26)).toBe(pal.rail);
    expect(at(17, 50)).toBe(pal.wallLight);
    expect(at(17, 2)).toBe(pal.baseboard);
  });

  it('panel wallpaper covers the wainscot and adds a second rail', () => {
    const panel = buildRoomTexture(6, pal, { wallColor: 'cream', wallpaper: 'panel', floor: 'planks', trim: 'walnut' });
    expect([25, 26, 57, 58].map((h) => leftWall(panel, 17, h))).toEqual([pal.railShade, pal.rail, pal.railShade, pal.rail]);
    expect(leftWall(panel, 17, 10)).not.toBe(pal.wainscotL);
    expect(leftWall(panel, 17, 60)).toBe(pal.wallLight);
  });

  it('a styled right wall is darker than the left', () => {
    const s = buildRoomTexture(6, pal, { wallColor: 'blush', wallpaper: 'plain', floor: 'planks', trim: 'walnut' });
    const lum = (c: number) => ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255);
    expect(lum(s.rgb(102 + 40, 40))).toBeLessThan(lum(s.rgb(102 - 40, 40)));
  });

  it('lays the same planks at the same tile in every room size', () => {
    const big = buildRoomTexture(16);
    const l6 = roomLayout(6);
    const l16 = roomLayout(16);
    for (const [dx, dy] of [
      [0, 40],
      [13, 51],
      [-30, 70],
    ] as const) {
      expect(big.rgb(l16.originX + dx, l16.originY + dy)).toBe(shell.rgb(l6.originX + dx, l6.originY + dy));
    }
  });

  it('silhouette of a size-6 shell in bands of 16 has 12 rows', () => {
    const rows = silhouetteRows(shell, 16);
    expect(rows).toHaveLength(12);
    expect(rows[11]!.h).toBe(10);
    expect(buildFloorGrid(6, pal.grid).alpha(102, 82 + 16)).toBe(110);
    expect(hash01(7)).toBeGreaterThanOrEqual(0);
    expect(hash01(7)).toBeLessThan(1);
  });
});
