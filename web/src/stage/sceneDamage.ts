// Where the last render may have changed the picture, found from the scene
// rather than from its pixels: reading a canvas back costs about as much as
// the repaint it would save. Every drawn object leaves a mark, its box on the
// canvas and what decides its look (its view's change count, its texture's
// version, its transform, colour and blend); a mark that changed, appeared or
// went away damages its old and its new box. What the marks cannot follow
// (filters, masks, nested render groups) makes the whole picture damaged.
import { Matrix, type Container, type TextureSource, type ViewContainer } from 'pixi.js';
import type { PixelRect } from './damageTiles';

interface Mark {
  box: PixelRect | null;
  look: string;
}

/** The whole picture, when the marks cannot tell. */
export const ALL = 'all';
export type Damage = PixelRect[] | typeof ALL;

// Rounding to whole device pixels can move an edge by one; strokes can reach one more.
const PAD = 2;

/** Counts in-place repaints of texture sources (canvas-backed pictures redrawn, then updated or resized). */
const sourceVersions = new WeakMap<TextureSource, { n: number }>();
function sourceVersion(source: TextureSource): number {
  let v = sourceVersions.get(source);
  if (!v) {
    const counter = { n: 0 };
    source.on('update', () => counter.n++);
    source.on('resize', () => counter.n++);
    sourceVersions.set(source, counter);
    v = counter;
  }
  return v.n;
}

function isView(c: Container): c is ViewContainer {
  return (c as unknown as { renderPipeId?: string }).renderPipeId !== undefined;
}

/** The view's local bounds through the matrix, rounded out to device pixels; null when it draws nothing. */
function boxOf(view: ViewContainer, m: Matrix): PixelRect | null {
  const b = view.bounds;
  if (!(b.maxX > b.minX && b.maxY > b.minY) || !Number.isFinite(b.minX + b.maxX + b.minY + b.maxY)) return null;
  // The corners through the matrix, axis by axis: each term's least and
  // greatest, with nothing allocated (this runs for every drawn view on every render).
  const x0 = m.tx + Math.min(m.a * b.minX, m.a * b.maxX) + Math.min(m.c * b.minY, m.c * b.maxY);
  const x1 = m.tx + Math.max(m.a * b.minX, m.a * b.maxX) + Math.max(m.c * b.minY, m.c * b.maxY);
  const y0 = m.ty + Math.min(m.b * b.minX, m.b * b.maxX) + Math.min(m.d * b.minY, m.d * b.maxY);
  const y1 = m.ty + Math.max(m.b * b.minX, m.b * b.maxX) + Math.max(m.d * b.minY, m.d * b.maxY);
  const x = Math.floor(x0) - PAD;
  const y = Math.floor(y0) - PAD;
  return { x, y, w: Math.ceil(x1) + PAD - x, h: Math.ceil(y1) + PAD - y };
}

function lookOf(view: ViewContainer, m: Matrix, colour: string): string {
  const texture = (view as { texture?: { uid: number; source?: TextureSource } }).texture;
  const source = texture?.source;
  const tex = texture ? `${texture.uid}.${source ? `${source.uid}.${sourceVersion(source)}` : ''}` : '';
  return `${view._didViewChangeTick}|${tex}|${m.a},${m.b},${m.c},${m.d},${m.tx},${m.ty}|${colour}`;
}

export class SceneDamage {
  private marks = new Map<number, Mark>();
  private whole = true;

  /** The next collect reports the whole picture (a new size, a lost canvas). */
  reset(): void {
    this.whole = true;
  }

  /** The damage since the previous collect, in canvas pixels of a root drawn at the identity transform. */
  collect(root: Container): Damage {
    const next = new Map<number, Mark>();
    const followed = this.walk(root, root, new Matrix(), '', next);
    const previous = this.marks;
    this.marks = next;
    if (this.whole || !followed) {
      this.whole = false;
      return ALL;
    }
    const damage: PixelRect[] = [];
    for (const [uid, mark] of next) {
      const before = previous.get(uid);
      if (before && before.look === mark.look) continue;
      if (before?.box) damage.push(before.box);
      if (mark.box) damage.push(mark.box);
    }
    for (const [uid, mark] of previous) if (!next.has(uid) && mark.box) damage.push(mark.box);
    return damage;
  }

  /** Marks every drawn view under c; false when something under it is drawn in a way marks cannot follow. */
  private walk(root: Container, c: Container, parent: Matrix, colour: string, out: Map<number, Mark>): boolean {
    if (!c.visible || !c.renderable) return true;
    if (c.mask || (c.filters && c.filters.length > 0) || (c !== root && c.isRenderGroup)) return false;
    c.updateLocalTransform();
    const m = parent.clone().append(c.localTransform);
    const own = `${colour}/${c.alpha}:${c.tint}:${c.blendMode}`;
    if (isView(c)) out.set(c.uid, { box: boxOf(c, m), look: lookOf(c, m, own) });
    for (const child of c.children) if (!this.walk(root, child, m, own, out)) return false;
    return true;
  }
}
