// Seeded randomness shared by every rule that must repeat its choices. All
// 32-bit products go through Math.imul and are read back unsigned, so the
// sequences match bit for bit across engines and reloads.

export type Rng = () => number;

/** 32-bit FNV-1a over the UTF-16 code units of `text`, unsigned. */
export function fnv1a32(text: string): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 0x01000193);
  }
  return h >>> 0;
}

/** The Mulberry32 generator: numbers in [0, 1) from a 32-bit seed. */
export function mulberry32(seed: number): Rng {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** (a × b) mod 2^32 without losing bits to floating point. */
export function mul32(a: number, b: number): number {
  return Math.imul(a >>> 0, b >>> 0) >>> 0;
}

/**
 * Picks one item with probability proportional to its weight. Exactly one
 * number is drawn whenever the total is positive; negative weights count as 0.
 */
export function weightedPick<T>(items: readonly T[], weightOf: (item: T) => number, rng: Rng): T | null {
  let total = 0;
  for (const item of items) total += Math.max(0, weightOf(item));
  if (!(total > 0)) return null;
  let x = rng() * total;
  for (const item of items) {
    const w = Math.max(0, weightOf(item));
    if (x < w) return item;
    x -= w;
  }
  return items.length > 0 ? (items[items.length - 1] as T) : null;
}

/** The engine's default source: seeded from the clock so pages differ. */
export function defaultRng(nowMs: number = Date.now()): Rng {
  return mulberry32((Number(BigInt.asUintN(32, BigInt(Math.trunc(nowMs)))) ^ 24301) >>> 0);
}
