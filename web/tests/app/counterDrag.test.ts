import { describe, expect, it } from 'vitest';
import { classifyPress } from '../../src/app/counterDrag';

describe('counter press', () => {
  const room = (editMode = false) => ({ editMode, opaqueRects: () => [{ x: 10, y: 10, w: 20, h: 10 }] });
  const cat = [{ x: 60, y: 30, width: 30, height: 30 }];
  it.each([
    ['on the room', 31, 31, false, 'counter'],
    ['left and top edges are inside', 30, 30, false, 'counter'],
    ['right edge is outside', 90, 31, false, null],
    ['on a cat (the cat takes it)', 70, 40, false, 'cat'],
    ['outside everything', 5, 5, false, null],
    ['in edit mode, nothing', 31, 31, true, null],
  ] as const)('%s', (_name, x, y, edit, want) => {
    expect(classifyPress(x, y, room(edit), cat, 3)).toBe(want);
  });
});
