import { describe, expect, it } from 'vitest';
import { hiddenSides } from '../../../src/ui/shop/overflowCue';

describe('tab row overflow cue', () => {
  it.each([
    ['all shown', { scrollLeft: 0, scrollWidth: 300, clientWidth: 300 }, ''],
    ['Wardrobe and More cut off at the end', { scrollLeft: 0, scrollWidth: 480, clientWidth: 300 }, 'end'],
    ['scrolled to the end', { scrollLeft: 180, scrollWidth: 480, clientWidth: 300 }, 'start'],
    ['in the middle', { scrollLeft: 90, scrollWidth: 480, clientWidth: 300 }, 'both'],
    ['a fraction of a pixel off counts as shown', { scrollLeft: 0.5, scrollWidth: 300.5, clientWidth: 300 }, ''],
  ])('%s', (_name, box, want) => {
    expect(hiddenSides(box)).toBe(want);
  });
});
