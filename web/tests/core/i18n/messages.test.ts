import { afterEach, describe, expect, it, vi } from 'vitest';

// A small German table stands in for the real one so the fallbacks can be
// seen: it lacks "time.hm" and one content key.
vi.mock('../../../src/core/i18n/tables/de', () => ({
  default: {
    messages: {
      'time.m': '{m} Min.',
      'time.h': '{h} Std.',
      'common.done': 'Fertig',
      constructor: 'not a message',
    },
    content: {
      'cat.mochi.bio': 'Schläft gern.',
      'souvenir.shell.line': '{cat} brachte das mit.',
    },
  },
}));
// A French table without the key under test, so the fallback to English shows.
vi.mock('../../../src/core/i18n/tables/fr', () => ({
  default: { messages: { 'common.done': 'Terminé' }, content: {} },
}));

import {
  formatDuration,
  formatNumber,
  formatTimeOfDay,
  hasMessage,
  localizeContent,
  translate,
} from '../../../src/core/i18n/messages';
import { initLocale } from '../../../src/core/i18n/locale';

afterEach(async () => {
  await initLocale('?lang=en');
});

describe('formatDuration in English', () => {
  it.each([
    [59, false, '0m'],
    [3600, true, '1h'],
    [3600, false, '1h 0m'],
    [5400, false, '1h 30m'],
    [5400, true, '1h 30m'],
    [-10, false, '0m'],
    [Number.NaN, false, '0m'],
    [36_000_000, false, '10,000h 0m'],
  ])('%d s, wholeHours %s → %s', (seconds, whole, want) => {
    expect(formatDuration(seconds, whole)).toBe(want);
  });
});

describe('translate', () => {
  it('returns an unknown key as the text', () => {
    expect(translate('nowhere.toBeFound', { n: 1 })).toBe('nowhere.toBeFound');
    expect(translate('constructor')).toBe('constructor');
    expect(hasMessage('constructor')).toBe(false);
    expect(hasMessage('common.done')).toBe(true);
  });

  it('writes back arguments it was not given', () => {
    expect(translate('time.m')).toBe('{m}m');
  });

  it('uses the loaded table and falls back to English per key', async () => {
    expect(await initLocale('?lang=de')).toBe('de');
    expect(translate('common.done')).toBe('Fertig');
    expect(translate('common.cancel')).toBe('Cancel');
    expect(formatDuration(59)).toBe('0 Min.');
    expect(formatDuration(7200, true)).toBe('2 Std.');
    // "time.hm" is missing in German: English text, German hours.
    expect(formatDuration(36_000_000)).toBe('10.000h 0m');
    expect(formatNumber(1234.56)).toBe('1.234,6');
    expect(formatTimeOfDay(new Date(2026, 0, 2, 9, 5))).toBe('9:05');
  });

  it('formats an English fallback with English plural rules and numbers', async () => {
    await initLocale('?lang=fr');
    // French puts 0 and 1.5 in "one"; the English text must still say "beans".
    expect(translate('peekBar.feedCost', { cost: 0, left: 0 })).toBe('Feeding costs 0 beans. 0 more to go.');
    expect(translate('peekBar.feedCost', { cost: 1234.5, left: 1 })).toBe('Feeding costs 1,234.5 beans. 1 more to go.');
  });
});

describe('localizeContent', () => {
  it('answers the English text untouched in English, even with params', () => {
    expect(localizeContent('souvenir.shell.line', 'Mochi brought {cat} this.', { cat: 'Mochi' })).toBe(
      'Mochi brought {cat} this.',
    );
  });

  it('translates when the table has the key, else keeps the English', async () => {
    await initLocale('?lang=de');
    expect(localizeContent('cat.mochi.bio', 'Likes naps.')).toBe('Schläft gern.');
    expect(localizeContent('cat.mochi.hint', 'Loves yarn.')).toBe('Loves yarn.');
    expect(localizeContent('souvenir.shell.line', 'Mochi brought this.', { cat: 'Mochi' })).toBe('Mochi brachte das mit.');
  });
});
