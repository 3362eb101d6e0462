import { describe, expect, it } from 'vitest';
import { CatDriver, type CatWorld, type DriverActor } from '../../src/room/catDriver';
import { mulberry32 } from '../../src/stage/random';
import type { ToySpot, WalkGrid } from '../../src/game/rules/placement/walk';

class FakeActor implements DriverActor {
  state = 'walk';
  forced: string | null = null;
  machine = { drowsiness: 0 };
  plays: Array<[string, number]> = [];
  constructor(readonly id: string) {}
  update(): void {}
  play(state: string, ms: number): void {
    this.plays.push([state, Math.round(ms)]);
    this.state = state;
  }
  needsTicks(): boolean {
    return this.state === 'walk';
  }
  msUntilChange(): number {
    return Infinity;
  }
}

function world(size: number, closed: Array<[number, number]> = [], toys: ToySpot[] = []): CatWorld {
  const walk: WalkGrid = new Array<boolean>(size * size).fill(true);
  for (const [x, y] of closed) walk[y * size + x] = false;
  return { size, walk, avoid: () => new Set(), napTiles: [], perches: [], toys };
}

const run = (d: CatDriver, ms: number) => {
  for (let t = 0; t < ms; t += 100) d.update(100);
};

describe('cat driver', () => {
  it('wanders the same way from the same seed, standing only on open tiles', () => {
    const trail = (seed: number) => {
      const a = new FakeActor('pip');
      const d = new CatDriver(
        a,
        world(6, [
          [2, 2],
          [3, 2],
        ]),
        mulberry32(seed),
        { gx: 0.5, gy: 0.5 },
      );
      const seen: string[] = [];
      for (let i = 0; i < 400; i++) {
        if (a.state !== 'walk') a.state = 'walk';
        d.update(100);
        const t = d.tile;
        expect(d.world.walk[t.y * 6 + t.x]).toBe(true);
        seen.push(`${d.gx.toFixed(2)},${d.gy.toFixed(2)}`);
      }
      return seen.join(' ');
    };
    expect(trail(9)).toBe(trail(9));
    expect(trail(9)).not.toBe(trail(10));
  });

  it('walks off a tile that a new piece just closed', () => {
    const a = new FakeActor('pip');
    const d = new CatDriver(a, world(6, [[1, 1]]), mulberry32(1), { gx: 1.5, gy: 1.5 });
    d.evacuateIfBlocked();
    expect(d.goal).toBe('evacuate');
    run(d, 3000);
    expect(d.world.walk[d.tile.y * 6 + d.tile.x]).toBe(true);
  });

  it('leaves through the front edge, or straight out when it is all closed', () => {
    const a = new FakeActor('pip');
    const d = new CatDriver(a, world(4), mulberry32(2), { gx: 1.5, gy: 1.5 });
    d.leave();
    run(d, 8000);
    expect(d.gone).toBe(true);
    const closedFront: Array<[number, number]> = [0, 1, 2, 3].flatMap(
      (i) =>
        [
          [i, 3],
          [3, i],
        ] as Array<[number, number]>,
    );
    const b = new CatDriver(new FakeActor('pip'), world(4, closedFront), mulberry32(2), { gx: 1.5, gy: 1.5 });
    b.leave();
    expect(b.path).toHaveLength(1);
  });

  it('shrinking the room pulls the cat inside and a leaving cat is gone at once', () => {
    const d = new CatDriver(new FakeActor('pip'), world(8), mulberry32(3), { gx: 7.5, gy: 6.2 });
    d.clampTo(6);
    expect([d.gx, d.gy]).toEqual([5.5, 5.5]);
    d.leaving = true;
    d.clampTo(6);
    expect(d.gone).toBe(true);
  });

  it('a cat notices a newly placed toy it loves, walks to it and plays', () => {
    const toy: ToySpot = {
      id: 'y',
      defId: 'yarn_ball',
      gx: 4.5,
      gy: 4.5,
      from: [
        { x: 3, y: 3 },
        { x: 3, y: 4 },
        { x: 4, y: 3 },
      ],
    };
    const a = new FakeActor('nami');
    const d = new CatDriver(a, world(6, [], [toy]), mulberry32(4), { gx: 0.5, gy: 0.5 });
    expect(d.noticeToy('y')).toBe(true);
    expect(d.goal).toBe('play');
    run(d, 10000);
    expect(a.plays.some(([s]) => s === 'play')).toBe(true);
    expect(d.playingToy).toBe('y');
  });
});
