import { describe, expect, it } from 'vitest';
import { pushCapped } from '../../../src/game/save/capped';

describe('pushCapped', () => {
  it.each([
    { name: 'under the cap: appended', list: [1, 2], add: [3], cap: 4, want: [1, 2, 3] },
    { name: 'reaching the cap: nothing dropped', list: [1, 2, 3], add: [4], cap: 4, want: [1, 2, 3, 4] },
    { name: 'past the cap: the oldest go', list: [1, 2, 3, 4], add: [5, 6], cap: 4, want: [3, 4, 5, 6] },
    { name: 'more added than the cap holds', list: [1], add: [2, 3, 4], cap: 2, want: [3, 4] },
    { name: 'nothing added: an over-long list is trimmed', list: [1, 2, 3], add: [], cap: 2, want: [2, 3] },
  ])('$name', ({ list, add, cap, want }) => {
    // In place: the save holds this very list.
    pushCapped(list, cap, ...add);
    expect(list).toEqual(want);
  });
});
