// The music's one random source: a 32-bit linear congruential generator. The
// arranger and the noise instruments each own one, so a seed always gives the
// same track and the same samples.
export type Draw = () => number;

/** Draws in 0..1 from the state s → s × 1,664,525 + 1,013,904,223 (mod 2³²); a zero seed becomes 1. */
export function lcg(seed: number): Draw {
  let s = seed >>> 0 || 1;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 4294967296;
  };
}

/** MurmurHash3's 32-bit finaliser: spreads nearby seeds apart. */
export function fmix32(value: number): number {
  let h = value >>> 0;
  h ^= h >>> 16;
  h = Math.imul(h, 0x85ebca6b);
  h ^= h >>> 13;
  h = Math.imul(h, 0xc2b2ae35);
  h ^= h >>> 16;
  return h >>> 0;
}

/** The arranger's generator for a track seed. */
export function arrangerDraw(seed: number): Draw {
  return lcg(fmix32((seed ^ 0x9e3779b9) >>> 0));
}
