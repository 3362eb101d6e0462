import { describe, expect, it } from 'vitest';
import { readHourBucket } from '../../../src/game/save/hourBucket';
import type { SaveProblem } from '../../../src/game/save/values';

const bucket = { hourStartIso: '2026-01-05T11:00:00.000Z', beansThisHour: 0 };

describe('readHourBucket', () => {
  it.each([
    ['valid', bucket, bucket, []],
    ['not a date', { ...bucket, hourStartIso: 'soon' }, undefined, ['hourBucket.hourStartIso']],
    ['an impossible date', { ...bucket, hourStartIso: '2026-02-30T11:00:00.000Z' }, undefined, ['hourBucket.hourStartIso']],
    ['negative beans', { ...bucket, beansThisHour: -1 }, undefined, ['hourBucket.beansThisHour']],
    ['null', null, undefined, ['hourBucket']],
  ])('%s', (_name, value, expected, paths) => {
    const problems: SaveProblem[] = [];
    expect(readHourBucket(value, 'hourBucket', problems)).toEqual(expected);
    expect(problems.map((p) => p.path)).toEqual(paths);
  });
});
