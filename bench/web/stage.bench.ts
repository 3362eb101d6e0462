// Cat stage costs without a GPU: what one 12-per-second frame of a room with
// twelve cats costs in update logic (behaviour, clips, walking, outfits pinned,
// the owner's "does anyone need frames" check; drawing itself is not measured),
// and how many of the capped frames a room of sleeping cats skips when the
// owner stops the stage between changes. The skipped share is printed once.
import { bench, describe } from 'vitest';
import type { CatActor as CatActorType } from '../../web/src/stage/catActor';
import type { CatSheet } from '../../web/src/stage/catSheet';

// The renderer library reads the browser's navigator when it loads; this runs in plain node.
(globalThis as { navigator?: unknown }).navigator ??= { userAgent: 'node' };
const { CatActor, loadHeartPuff } = await import('../../web/src/stage/catActor');
const { catSheetDocs } = await import('../../web/src/stage/catSheetData');
const { blankTextureSource, sheetTextures } = await import('../../web/src/stage/catSheet');
const { mulberry32 } = await import('../../web/src/stage/random');
const { isLyingState } = await import('../../web/src/game/content/catBehaviourTable');
const { parseSpriteSheet } = await import('../../web/src/stage/spriteSheet');
type CatActor = CatActorType;

const FRAME_MS = 1000 / 12;
// No image decoding here: the heart puff gets a blank picture of its size.
await loadHeartPuff(async () => blankTextureSource(64, 16));

const sheets: CatSheet[] = Object.entries(catSheetDocs).map(([path, doc]) => {
  const parsed = parseSpriteSheet(doc);
  return sheetTextures(path.split('/').at(-2)!, parsed, blankTextureSource(parsed.size.w, parsed.size.h));
});

function room(initial: string | undefined, seed: number): CatActor[] {
  const cats: CatActor[] = [];
  for (let i = 0; i < 12; i++) {
    const a: CatActor = new CatActor(sheets[i % sheets.length]!, {
      rng: mulberry32(seed + i),
      minX: 0,
      maxX: 400,
      x: 16 + i * 32,
      tooltip: null,
      reducedMotion: false,
      peers: (): CatActor[] => cats.filter((c) => c !== a),
      ...(initial ? { initial } : {}),
    });
    cats.push(a);
  }
  return cats;
}

/**
 * Drives a room like its owner does for `seconds`: ticks at 12 per second
 * while any cat needs frames, otherwise sleeps until the earliest change and
 * wakes with the whole slept span. Answers the share of capped frames skipped,
 * counted until `until` says to stop (default: the whole span).
 */
function skippedShare(cats: CatActor[], seconds: number, until: () => boolean = () => false): number {
  let total = 0;
  let t = 0;
  let ran = 0;
  let sleptFrom: number | null = null;
  let wakeAt = 0;
  for (let f = 0; f < Math.round(seconds * 12) && !until(); f++, t += FRAME_MS) {
    total++;
    if (sleptFrom !== null) {
      if (t < wakeAt) continue;
      for (const c of cats) c.update(t - sleptFrom);
      sleptFrom = null;
      ran++;
      continue;
    }
    for (const c of cats) c.update(FRAME_MS);
    ran++;
    if (!cats.some((c) => c.needsTicks())) {
      sleptFrom = t;
      wakeAt = t + Math.min(...cats.map((c) => c.msUntilChange())) + 1;
    }
  }
  return 1 - ran / total;
}

const dozing = room('sleep', 7);
const asleep = skippedShare(dozing, 60, () => dozing.some((c) => !isLyingState(c.state)));
const wholeMinute = skippedShare(room('sleep', 7), 60);
const awake = skippedShare(room(undefined, 7), 60);
console.log(
  `[stage bench] 12 cats at 12 fps: frames skipped ${(asleep * 100).toFixed(1)}% while all sleep, ` +
    `${(wholeMinute * 100).toFixed(1)}% over a minute that starts asleep, ${(awake * 100).toFixed(1)}% with all awake`,
);

describe('stage with 12 cats', () => {
  const active = room(undefined, 11);
  bench('one frame of update logic, cats awake', () => {
    for (const c of active) c.update(FRAME_MS);
    active.some((c) => c.needsTicks());
  });

  const sleeping = room('sleep', 13);
  bench('one frame of update logic, all asleep', () => {
    for (const c of sleeping) c.update(FRAME_MS);
    sleeping.some((c) => c.needsTicks());
  });

  bench('a minute of a sleeping room with the stage stopped between changes', () => {
    skippedShare(room('sleep', 17), 60);
  });
});
