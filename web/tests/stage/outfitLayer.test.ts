// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest';
import { Texture, TextureSource } from 'pixi.js';
import { OutfitLayer } from '../../src/stage/outfitLayer';
import type { OutfitDef } from '../../src/game/content/outfits';

function fakeLoader() {
  const calls: string[] = [];
  const gates: Array<() => void> = [];
  const load = vi.fn((def: OutfitDef, variant?: string) => {
    calls.push(`${def.id}:${variant}`);
    return new Promise<Texture | undefined>((ok) =>
      gates.push(() => ok(new Texture({ source: new TextureSource({ width: 10, height: 8 }) }))),
    );
  });
  return {
    load,
    calls,
    release: async () => {
      gates.splice(0).forEach((g) => g());
      await new Promise((r) => setTimeout(r, 0));
    },
  };
}

const clip = (head?: { x: number; y: number }, neck?: { x: number; y: number }) => ({
  anchors: [{ ...(head ? { head } : {}), ...(neck ? { neck } : {}) }],
});

describe('OutfitLayer', () => {
  it('wears head and neck pieces, collar below the hat, and reloads nothing for the same spec', async () => {
    const f = fakeLoader();
    const layer = new OutfitLayer({ w: 32, h: 32 }, { loadTexture: f.load });
    layer.set({ head: 'beret:sage', neck: 'bell_collar' });
    expect(f.calls).toEqual(['bell_collar:rose', 'beret:sage']);
    const head = layer.spriteOf('head')!;
    const neck = layer.spriteOf('neck')!;
    expect(neck.zIndex).toBeLessThan(head.zIndex);
    layer.set({ head: 'beret:sage', neck: 'bell_collar' });
    expect(f.load).toHaveBeenCalledTimes(2);
    expect(layer.spriteOf('head')).toBe(head);
  });

  it('a new variant replaces the sprite; naming the default variant keeps it; an unknown variant is the default', () => {
    const f = fakeLoader();
    const layer = new OutfitLayer({ w: 32, h: 32 }, { loadTexture: f.load });
    layer.set({ head: 'beret:sage' });
    const sage = layer.spriteOf('head');
    layer.set({ head: 'beret:sky' });
    expect(layer.spriteOf('head')).not.toBe(sage);
    expect(sage!.destroyed).toBe(true);
    layer.set({ head: 'beret' });
    const plain = layer.spriteOf('head');
    layer.set({ head: 'beret:rose' });
    layer.set({ head: 'beret:plaid' });
    expect(layer.spriteOf('head')).toBe(plain);
  });

  it('a hat key in the neck slot leaves the neck empty', () => {
    const layer = new OutfitLayer({ w: 32, h: 32 }, { loadTexture: fakeLoader().load });
    layer.set({ neck: 'beret' });
    expect(layer.spriteOf('neck')).toBeUndefined();
    expect(layer.current).toEqual({ neck: 'beret' });
  });

  it('stays hidden until loaded, then pins to the last pose, mirrored when facing left, and says it arrived', async () => {
    const f = fakeLoader();
    const loaded = vi.fn();
    const layer = new OutfitLayer({ w: 32, h: 32 }, { loadTexture: f.load, onLoaded: loaded });
    layer.set({ head: 'beret' });
    layer.sync(clip({ x: 23, y: 14 }), 0, 1);
    const s = layer.spriteOf('head')!;
    expect(s.visible).toBe(false);
    await f.release();
    expect(s.visible).toBe(true);
    // The stage may be asleep between frames: it is told to draw the new picture.
    expect(loaded).toHaveBeenCalledTimes(1);
    expect([s.x, s.y, s.scale.x]).toEqual([7, -18, 1]);
    layer.sync(clip({ x: 23, y: 14 }), 0, -1);
    expect([s.x, s.y, s.scale.x]).toEqual([-7, -18, -1]);
  });

  it('a frame without a head point hides head and face pieces only', async () => {
    const f = fakeLoader();
    const layer = new OutfitLayer({ w: 32, h: 32 }, { loadTexture: f.load });
    layer.set({ head: 'beret', neck: 'bell_collar' });
    await f.release();
    layer.sync(clip(undefined, { x: 20, y: 20 }), 0, 1);
    expect(layer.spriteOf('head')!.visible).toBe(false);
    expect(layer.spriteOf('neck')!.visible).toBe(true);
  });

  it('a picture arriving after its slot changed is ignored', async () => {
    const f = fakeLoader();
    const layer = new OutfitLayer({ w: 32, h: 32 }, { loadTexture: f.load });
    layer.set({ head: 'beret' });
    const old = layer.spriteOf('head')!;
    layer.set({});
    await f.release();
    expect(old.destroyed).toBe(true);
    expect(layer.spriteOf('head')).toBeUndefined();
  });
});
