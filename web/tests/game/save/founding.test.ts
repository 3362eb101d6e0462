import { describe, expect, it } from 'vitest';
import { readFounding } from '../../../src/game/save/founding';

describe('readFounding', () => {
  it.each([
    ['valid', { sinceIso: '2026-01-05T10:00:00Z', seen: true }, { sinceIso: '2026-01-05T10:00:00Z', seen: true }],
    ['bad seen is dropped alone', { sinceIso: '2026-01-05T10:00:00Z', seen: 1 }, { sinceIso: '2026-01-05T10:00:00Z' }],
    ['no since', { seen: true }, undefined],
  ])('%s', (_name, value, expected) => {
    expect(readFounding(value)).toEqual(expected);
  });
});
