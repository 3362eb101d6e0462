import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { ICON_DIR, ICON_SIZES, iconPngs } from '../../../tools/art/icon';
import { decodePng } from '../support/png';

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

describe('application icon', () => {
  const pngs = iconPngs();

  it('regenerates every committed picture byte for byte, and nothing else lives beside them', () => {
    expect([...pngs.keys()].sort()).toEqual(readdirSync(ICON_DIR).sort());
    for (const [name, png] of pngs) expect([name, readFileSync(resolve(ICON_DIR, name)).equals(png)]).toEqual([name, true]);
  });

  it('has the packaging names and every size the executable embeds', () => {
    for (const name of ['32x32.png', '128x128.png', '128x128@2x.png']) expect(pngs.has(name)).toBe(true);
    for (const size of [16, 24, 32, 48, 64, 256]) expect(ICON_SIZES).toContain(size);
  });

  it.each([...pngs.keys()])('%s is a square RGBA PNG of its named size with hard-edged, non-empty art', (name) => {
    const png = pngs.get(name)!;
    const size = name === '128x128@2x.png' ? 256 : Number(name.split('x')[0]);
    expect(png.subarray(0, 8).equals(PNG_SIGNATURE)).toBe(true);
    expect([png.readUInt32BE(16), png.readUInt32BE(20), png[24], png[25]]).toEqual([size, size, 8, 6]);
    const { alpha } = decodePng(png);
    let opaque = 0;
    let partial = 0;
    for (let y = 0; y < size; y++) {
      for (let x = 0; x < size; x++) {
        const a = alpha(x, y);
        if (a === 255) opaque++;
        else if (a !== 0) partial++;
      }
    }
    expect(partial).toBe(0);
    // The mark fills most of its square: a small icon is not a dot.
    expect(opaque / (size * size)).toBeGreaterThan(0.5);
  });
});
