// Seeded randomness for cats: callers make one generator per cat so a cat's
// life replays the same way from the same seed.

export type Rng = () => number;

/** The published Mulberry32 generator over a 32-bit state. */
export function mulberry32(seed: number): Rng {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
