// The room's effects: beans popping from the coffee machine, sparkles, hearts
// and cheer rings, poofs and the settle of a dropped piece. The effect layers
// are made on first use, and all of them calm down with reduced motion.
import { effectiveFacing, isoProject } from '../game/rules/placement/geometry';
import type { RoomState } from './context';
import { BrewFx, RewardFx } from './effects';
import type { FurnitureLayer } from './furniture';

export class RoomEffects {
  private brewFx: BrewFx | null = null;
  private rewardFx: RewardFx | null = null;
  private calm = false;

  constructor(
    private readonly room: RoomState,
    private readonly furniture: FurnitureLayer,
  ) {}

  get reducedMotion(): boolean {
    return this.calm;
  }

  get active(): boolean {
    return (this.brewFx?.active ?? false) || (this.rewardFx?.active ?? false);
  }

  private brew(): BrewFx {
    if (!this.brewFx) {
      this.brewFx = new BrewFx();
      this.brewFx.setReducedMotion(this.calm);
      this.room.view.addChild(this.brewFx.view);
    }
    return this.brewFx;
  }

  /** Hearts, rings, poofs and settles. */
  reward(): RewardFx {
    if (!this.rewardFx) {
      this.rewardFx = new RewardFx();
      this.rewardFx.setReducedMotion(this.calm);
      this.room.view.addChild(this.rewardFx.view);
    }
    return this.rewardFx;
  }

  /** Where beans pop: the coffee machine's spout for its facing, or above the room's centre. */
  brewPoint(kind: 'pop' | 'sparkle'): { x: number; y: number } {
    const n = this.furniture.machineNode();
    if (!n) {
      const c = isoProject(this.room.layout, this.room.size / 2, this.room.size / 2);
      return { x: Math.round(c.x), y: Math.round(c.y - 12) };
    }
    const { x, y } = n.sprite;
    const w = n.img.frames[0]!.width;
    const h = n.img.frames[0]!.height;
    if (kind === 'sparkle') return { x: Math.round(x + w / 2), y: Math.round(y + 0.62 * h) };
    const a = Math.min(h - 4, 30);
    const f = effectiveFacing(n.item, n.entry.def);
    const p =
      f === 2
        ? { x: x + 21, y: y + a - 9 }
        : f === 3
          ? { x: x + w - 22, y: y + a - 9 }
          : f === 1
            ? { x: x + w - 12, y: y + a }
            : { x: x + 11, y: y + a };
    return { x: Math.round(p.x), y: Math.round(p.y) };
  }

  popBeans(n: number): void {
    if (!(n > 0) || this.room.destroyed || this.room.suspended) return;
    const p = this.brewPoint('pop');
    this.brew().pop(n, p.x, p.y);
    this.room.hooks.schedule();
  }

  sparkle(): void {
    if (this.room.destroyed || this.room.suspended) return;
    const p = this.brewPoint('sparkle');
    this.brew().sparkle(p.x, p.y);
    this.room.hooks.schedule();
  }

  cheerItem(uid: string): void {
    const n = this.furniture.nodes.get(uid);
    if (!n || !n.sprite.visible || this.room.suspended) return;
    const w = n.sprite.width;
    this.reward().cheer(
      Math.round(n.sprite.x + w / 2),
      Math.round(n.sprite.y + n.sprite.height - 4),
      Math.min(26, Math.max(12, Math.round(0.6 * w))),
    );
    this.room.hooks.schedule();
  }

  setReducedMotion(on: boolean): void {
    this.calm = on;
    this.brewFx?.setReducedMotion(on);
    this.rewardFx?.setReducedMotion(on);
  }

  update(dt: number): void {
    this.brewFx?.update(dt);
    this.rewardFx?.update(dt);
  }

  clear(): void {
    this.brewFx?.clear();
    this.rewardFx?.clear();
  }

  destroy(): void {
    this.brewFx?.destroy();
    this.rewardFx?.destroy();
  }
}
