// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { AlphaFilter, Container, Graphics, Sprite, Texture, TextureSource } from 'pixi.js';
import type { PixelRect } from '../../src/stage/damageTiles';
import { ALL, SceneDamage, type Damage } from '../../src/stage/sceneDamage';

const source = () => new TextureSource({ width: 10, height: 8 });

/** A root with a world scaled ×3 holding a 10 × 8 sprite at (5, 4) and a graphic. */
function scene() {
  const root = new Container({ isRenderGroup: true });
  const world = new Container();
  world.scale.set(3);
  const sprite = new Sprite(new Texture({ source: source() }));
  // Anchored at its middle so a mirrored sprite keeps its box.
  sprite.anchor.set(0.5, 0);
  sprite.position.set(10, 4);
  const g = new Graphics().rect(30, 0, 4, 4).fill(0xffffff);
  world.addChild(sprite, g);
  root.addChild(world);
  const damage = new SceneDamage();
  expect(damage.collect(root)).toBe(ALL);
  expect(damage.collect(root)).toEqual([]);
  return { root, world, sprite, g, damage };
}

/** Whether the damage covers every device pixel of the box. */
function covers(d: Damage, box: PixelRect): boolean {
  if (d === ALL) return true;
  for (let y = box.y; y < box.y + box.h; y++)
    for (let x = box.x; x < box.x + box.w; x++)
      if (!d.some((r) => x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)) return false;
  return true;
}

/** The device pixels of the sprite with its left edge at base pixel x. */
const spriteAt = (x: number, y: number): PixelRect => ({ x: x * 3, y: y * 3, w: 30, h: 24 });

describe('SceneDamage', () => {
  it('damages the old and the new box of a moved sprite, and nothing when it moves back and forth unseen', () => {
    const { root, sprite, damage } = scene();
    sprite.position.set(25, 4);
    const d = damage.collect(root);
    expect(covers(d, spriteAt(5, 4)) && covers(d, spriteAt(20, 4))).toBe(true);
    expect(d).toHaveLength(2);
    sprite.position.set(26, 4);
    sprite.position.set(25, 4);
    expect(damage.collect(root)).toEqual([]);
  });

  it.each([
    ['a new frame', (s: ReturnType<typeof scene>) => (s.sprite.texture = new Texture({ source: source() }))],
    ['a mirrored sprite in the same box', (s: ReturnType<typeof scene>) => (s.sprite.scale.x = -1)],
    ['a parent tinted', (s: ReturnType<typeof scene>) => (s.world.tint = 0xff0000)],
    ['a parent faded', (s: ReturnType<typeof scene>) => (s.world.alpha = 0.5)],
    ['its picture repainted in place', (s: ReturnType<typeof scene>) => s.sprite.texture.source.update()],
    ['hidden', (s: ReturnType<typeof scene>) => (s.sprite.visible = false)],
    ['its parent hidden', (s: ReturnType<typeof scene>) => (s.world.visible = false)],
    ['taken out of the scene', (s: ReturnType<typeof scene>) => s.sprite.removeFromParent()],
  ])("damages the sprite's box for %s", (_name, change) => {
    const s = scene();
    change(s);
    expect(covers(s.damage.collect(s.root), spriteAt(5, 4))).toBe(true);
  });

  it('damages a graphic redrawn, and what it drew before and after', () => {
    const { root, g, damage } = scene();
    g.clear().rect(0, 40, 2, 2).fill(0xff0000);
    const d = damage.collect(root);
    expect(covers(d, { x: 90, y: 0, w: 12, h: 12 }) && covers(d, { x: 0, y: 120, w: 6, h: 6 })).toBe(true);
  });

  it('damages a sprite that appears, and an empty graphic does nothing', () => {
    const { root, world, damage } = scene();
    const late = new Sprite(new Texture({ source: source() }));
    late.position.set(5, 30);
    world.addChild(late, new Graphics());
    expect(covers(damage.collect(root), spriteAt(5, 30))).toBe(true);
  });

  it('reports the whole picture for what marks cannot follow, and after a reset', () => {
    const { root, world, sprite, damage } = scene();
    sprite.filters = [new AlphaFilter()];
    expect(damage.collect(root)).toBe(ALL);
    sprite.filters = [];
    world.addChild(new Container({ isRenderGroup: true }));
    expect(damage.collect(root)).toBe(ALL);
    world.removeChildAt(2);
    damage.collect(root);
    damage.reset();
    expect(damage.collect(root)).toBe(ALL);
    expect(damage.collect(root)).toEqual([]);
  });
});
