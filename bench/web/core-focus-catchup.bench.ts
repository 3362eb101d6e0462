// A phone or laptop that slept for two weeks: the tracker delivers every
// missed second in one run when the page wakes.
import { bench, describe } from 'vitest';
import { FocusTracker } from '../../web/src/core/activity/focusTracker';

const FOURTEEN_DAYS_MS = 14 * 86_400_000;

describe('FocusTracker catch-up', () => {
  bench(
    '14 days of missed seconds (1,209,600 ticks)',
    () => {
      let mono = 0;
      const tracker = new FocusTracker({
        target: null,
        doc: null,
        mono: () => mono,
        wall: () => 1_700_000_000_000 + mono,
        idleDetector: null,
        storage: null,
        repeat: () => () => {},
      });
      let active = 0;
      tracker.onTick((a) => {
        if (a) active++;
      });
      tracker.startSession();
      mono = FOURTEEN_DAYS_MS;
      tracker.pump();
      // Only the first minute (input at start) counts; a stale gap earns no session time.
      if (active !== 59) throw new Error(`expected 59 active seconds, got ${active}`);
      tracker.dispose();
    },
    { time: 1_000 },
  );
});
