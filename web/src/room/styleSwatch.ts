// Swatches of the café style panel: a crop of a small room painted with one
// style, cached page-wide by what was painted.
import type { StyleDef, StyleSlot } from '../game/content/styles';
import { isoProject, roomLayout } from '../game/rules/placement/geometry';
import type { CafeStyle } from '../game/save';
import { roomPalette } from '../stage/palette';
import { pixelBufferToCanvas } from '../stage/pixelCanvas';
import { buildRoomTexture } from './walls';

const SAMPLE: Record<StyleSlot, { at: [number, number, number]; w: number; h: number }> = {
  floor: { at: [3, 2, 0], w: 48, h: 28 },
  trim: { at: [0, 2.5, 14], w: 40, h: 28 },
  wallColor: { at: [0, 2.5, 40], w: 40, h: 40 },
  wallpaper: { at: [0, 2.5, 40], w: 40, h: 40 },
};
const swatchCache = new Map<string, string>();

/** A crop of a 6 × 6 room painted with one style (wallpaper and trim on the applied wall colour). */
export function styleSwatch(def: StyleDef, appliedWall: string, doc: Document = document): string {
  const record: Partial<CafeStyle> = { [def.slot]: def.key };
  if (def.slot === 'wallpaper' || def.slot === 'trim') record.wallColor = appliedWall;
  const key = JSON.stringify(record);
  const hit = swatchCache.get(key);
  if (hit !== undefined) return hit;
  let url = '';
  try {
    const source = pixelBufferToCanvas(buildRoomTexture(6, roomPalette(), record));
    const { at, w, h } = SAMPLE[def.slot];
    const p = isoProject(roomLayout(6), at[0], at[1], at[2]);
    const crop = doc.createElement('canvas');
    crop.width = w;
    crop.height = h;
    crop.getContext('2d')!.drawImage(source, -Math.round(p.x - w / 2), -Math.round(p.y - h / 2));
    url = crop.toDataURL('image/png');
  } catch (err) {
    console.warn('[style] swatch failed', def.id, err);
  }
  swatchCache.set(key, url);
  return url;
}
