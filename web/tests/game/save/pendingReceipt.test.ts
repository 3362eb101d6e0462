import { describe, expect, it } from 'vitest';
import { readPendingReceipt } from '../../../src/game/save/pendingReceipt';

const receipt = {
  fromIso: '2026-01-05T10:00:00.000Z',
  toIso: '2026-01-05T12:00:00.000Z',
  focusSeconds: 10,
  beans: 3,
  visitors: ['smoke'],
  newCats: [],
  gifts: [
    { kind: 'decor', id: 'rug' },
    { kind: 'beans', amount: 5 },
  ],
};

describe('readPendingReceipt', () => {
  it.each([
    ['valid', receipt, receipt],
    ['a gift with a numeric id drops the receipt', { ...receipt, gifts: [{ kind: 'decor', id: 5 }] }, undefined],
    ['a gift of unknown kind', { ...receipt, gifts: [{ kind: 'hug' }] }, undefined],
    ['an empty visitor', { ...receipt, visitors: [''] }, undefined],
    ['bad toIso', { ...receipt, toIso: 'later' }, undefined],
    ['not an object', 'receipt', undefined],
  ])('%s', (_name, value, expected) => {
    expect(readPendingReceipt(value)).toEqual(expected);
  });
});
