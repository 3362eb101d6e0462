import { describe, expect, it } from 'vitest';
import { scrollTabIntoView } from '../../../src/ui/shop/buildMenu/layout';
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

describe('showing the current tab in its row', () => {
  // Tabs 80 px wide with a 2 px gap from x = 8 (the row's padding), in a row 200 px wide: 8 … 418.
  const row = (scrollLeft: number) => {
    const tabs = Array.from({ length: 5 }, (_, i) => ({ offsetLeft: 8 + i * 82, offsetWidth: 80 }));
    return { children: tabs, scrollWidth: 410, clientWidth: 200, scrollLeft } as unknown as HTMLElement & {
      children: HTMLElement[];
    };
  };
  it.each([
    ['the first tab from the start', 0, 0, 0],
    ['a tab past the right edge: it starts just past the left fade, the end of the one before in it', 0, 2, 140],
    ['the last tabs: as far as the row goes', 0, 4, 210],
    ['a tab already clear of the fades keeps the row still', 140, 2, 140],
    ['a tab under the left fade: back to a stop that clears it', 140, 1, 58],
  ])('%s', (_name, from, index, want) => {
    const r = row(from);
    scrollTabIntoView(r, r.children[index]);
    expect(r.scrollLeft).toBe(want);
  });
});
