// The wardrobe's live preview: one cat on a tiny pixel stage, wearing the
// outfits on trial and cycling through its moves every 2.4 seconds.
import { Stage } from '../../stage/stage';
import { CatActor, OWN_FLOOR } from '../../stage/catActor';
import type { CatSheet } from '../../stage/catSheet';
import { mulberry32 } from '../../stage/random';
import { outfitSpriteKeys, type WornRecord } from '../../game/content/outfitKeys';

export interface PreviewHandle {
  setOutfit(worn: Readonly<WornRecord>, colours: Readonly<Record<string, string>>): void;
  destroy(): void;
}

export const PREVIEW_CYCLE = ['idle', 'walk', 'sit', 'stretch', 'sleep'] as const;
export const PREVIEW_STEP_MS = 2400;
const BASE = 42;
/** The preview's floor line: the cat's feet, with a little floor showing below. */
const FLOOR = 36;

/**
 * How far the stage's world moves up, in the stage's own pixels, so a cat
 * standing on the strip's floor line stands on the preview's floor. The
 * world's position is in device pixels of the canvas: the base-pixel lift is
 * multiplied by the stage's scale, or the cat sinks below the box at 2× and
 * more.
 */
export function previewWorldY(scale: number): number {
  return (FLOOR - OWN_FLOOR) * scale;
}

/** Where the cat's centre may walk so its whole cell stays inside the preview box. */
export function previewWalkBounds(cellWidth: number): { minX: number; maxX: number } {
  const half = Math.min(BASE / 2, cellWidth / 2);
  return { minX: half, maxX: BASE - half };
}

export function createCatPreview(
  el: HTMLElement,
  sheet: CatSheet,
  catId: string,
  worn: Readonly<WornRecord>,
  colours: Readonly<Record<string, string>>,
): PreviewHandle {
  const win = el.ownerDocument.defaultView ?? window;
  let spec = outfitSpriteKeys(worn, colours);
  let stage: Stage | null = null;
  let actor: CatActor | null = null;
  let destroyed = false;
  let step = 0;
  const timer = win.setInterval(() => {
    step = (step + 1) % PREVIEW_CYCLE.length;
    actor?.play(PREVIEW_CYCLE[step]!, PREVIEW_STEP_MS);
    stage?.requestRender();
  }, PREVIEW_STEP_MS);

  const scale = Math.max(1, Math.floor(2 * (win.devicePixelRatio || 1)));
  Stage.create({ parent: el, baseWidth: BASE, baseHeight: BASE, scaleOverride: scale, maxDpr: null })
    .then((s) => {
      if (destroyed) {
        s.destroy();
        return;
      }
      stage = s;
      actor = new CatActor(sheet, { rng: mulberry32(7), ...previewWalkBounds(sheet.cell.w), x: 21, initial: 'idle', id: catId });
      actor.placeAt(21, FLOOR, 1);
      actor.setOutfit(spec);
      // A cat on its own stands on the strip's floor line, below this box:
      // the world moves up so that line is the preview's floor, again after
      // every relayout (which puts the world back at the origin).
      s.world.y = previewWorldY(s.size.scale);
      s.onResize((size) => {
        s.world.y = previewWorldY(size.scale);
      });
      s.world.addChild(actor.view);
      s.onTick((ms) => actor?.update(ms));
      s.canvas.style.width = '84px';
      s.canvas.style.height = '84px';
      s.setAnimating(true);
    })
    .catch((err: unknown) => {
      // The preview box stays empty; the wardrobe still works.
      console.warn('[wardrobe] preview stage failed', err);
    });

  return {
    setOutfit(nextWorn, nextColours) {
      spec = outfitSpriteKeys(nextWorn, nextColours);
      actor?.setOutfit(spec);
      stage?.requestRender();
    },
    destroy() {
      if (destroyed) return;
      destroyed = true;
      win.clearInterval(timer);
      actor?.destroy();
      stage?.destroy();
      actor = null;
      stage = null;
    },
  };
}
