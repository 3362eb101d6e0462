import { describe, expect, it } from 'vitest';
import { isDateText, isDayText, isInt, roundHalfUp } from '../../../src/game/save/values';

describe('isDateText', () => {
  it.each([
    ['UTC with milliseconds', '2026-01-05T10:00:00.000Z', true],
    ['date only', '2026-01-05', true],
    ['minutes only', '2026-01-05T10:00Z', true],
    ['offset with colon', '2026-01-05T10:00:00+05:30', true],
    ['local, no zone', '2026-01-05T10:00:00', true],
    ['29 February in a leap year', '2024-02-29T00:00:00Z', true],
    ['29 February in a common year', '2026-02-29T00:00:00Z', false],
    ['month 13', '2026-13-01T00:00:00Z', false],
    ['hour 24', '2026-01-05T24:00:00Z', false],
    ['offset without colon (engine-dependent)', '2026-01-05T10:00:00+0530', false],
    ['English date spelling', 'January 5, 2026', false],
    ['RFC 2822 spelling', 'Mon, 05 Jan 2026 10:00:00 GMT', false],
    ['space instead of T', '2026-01-05 10:00:00Z', false],
    ['number', 1767607200000, false],
    ['empty', '', false],
  ])('%s', (_name, value, ok) => {
    expect(isDateText(value)).toBe(ok);
  });
});

describe('value kinds', () => {
  it.each([
    ['3.0 counts as an int', () => isInt(3.0), true],
    ['2^53 is too large', () => isInt(2 ** 53), false],
    ['day text checks only the shape', () => isDayText('2026-13-40'), true],
    ['day text without padding', () => isDayText('2026-1-5'), false],
  ])('%s', (_name, check, ok) => {
    expect(check()).toBe(ok);
  });

  it.each([
    [12.5, 13],
    [-2.5, -2],
    [80.4, 80],
    [0.49, 0],
  ])('roundHalfUp(%s) = %s', (value, rounded) => {
    expect(roundHalfUp(value)).toBe(rounded);
  });
});
