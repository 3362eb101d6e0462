import { describe, expect, it } from 'vitest';
import { formatMessage, MAX_CHOICE_DEPTH, parseMessage } from '../../../src/core/i18n/format';

const CATS = '{n, plural, =0 {none} one {# cat} other {# cats}}';

describe('formatMessage', () => {
  it.each([
    ['simple', '{name} is here', { name: 'Mochi' }, 'en', 'Mochi is here'],
    ['simple number stays plain', '{n} beans', { n: 12345.678 }, 'en', '12345.678 beans'],
    ['boolean', '{on}', { on: true }, 'en', 'true'],
    ['missing argument written back', '{m}m', {}, 'en', '{m}m'],
    ['undefined argument written back', '{n, plural, other {#}}', { n: undefined }, 'en', '{n}'],
    ['number, German', '{n, number}', { n: 1234.56 }, 'de', '1.234,6'],
    ['number given text', '{n, number}', { n: '12abc' }, 'de', '12abc'],
    ['=0 beats French one', CATS, { n: 0 }, 'fr', 'none'],
    ['French one for 1', CATS, { n: 1 }, 'fr', '1 cat'],
    ['French 1.5 is one', CATS, { n: 1.5 }, 'fr', '1,5 cat'],
    ['English 1.5 is other', CATS, { n: 1.5 }, 'en', '1.5 cats'],
    ['plural grouping', CATS, { n: 12000 }, 'en', '12,000 cats'],
    ['exact match before category', '{n, plural, =1 {a single cat} one {# cat} other {# cats}}', { n: 1 }, 'en', 'a single cat'],
    ['non-number plural picks other', CATS, { n: 'lots' }, 'en', 'NaN cats'],
    ['select', '{g, select, cafe {the café} other {somewhere}}', { g: 'cafe' }, 'en', 'the café'],
    ['select other', '{g, select, cafe {the café} other {somewhere}}', { g: 'park' }, 'en', 'somewhere'],
    [
      '# in select inside plural',
      '{n, plural, other {{who, select, cat {# paws} other {#!}}}}',
      { n: 3, who: 'cat' },
      'en',
      '3 paws',
    ],
    ['nested plural uses its own number', '{a, plural, other {# and {b, plural, other {#}}}}', { a: 2, b: 5 }, 'en', '2 and 5'],
    ['# outside plural is text', '#1 {x}', { x: 'fan' }, 'en', '#1 fan'],
    ['# in select without plural is text', '{x, select, other {#}}', { x: 'a' }, 'en', '#'],
    ['spacing allowed', '{n , plural , one { # cat } other { # cats } }', { n: 2 }, 'en', ' 2 cats '],
    ['apostrophe is text', "it's {x}", { x: 'ok' }, 'en', "it's ok"],
    ['no params and no brace: untouched', 'Hello, café', undefined, 'en', 'Hello, café'],
    ['no params with brace: evaluated empty', '{m}m', undefined, 'en', '{m}m'],
  ])('%s', (_name, text, params, locale, want) => {
    expect(formatMessage(text, params, locale)).toBe(want);
  });

  it.each([
    ['ends inside an argument', 'Hello {name'],
    ['stray closing brace', 'a } b'],
    ['plural without other', '{n, plural, one {# cat}}'],
    ['unknown kind', '{n, date}'],
    ['space before name', '{ name}'],
    ['empty name', '{}'],
    ['missing comma', '{n plural, other {x}}'],
    ['text after number', '{n, number, integer}'],
    ['branch without braces', '{n, plural, other cats}'],
    ['unclosed branch', '{n, plural, other {cats}'],
    ['nests choices 5,000 deep', '{n, select, other {'.repeat(5_000) + 'x' + '}}'.repeat(5_000)],
    [
      'nests choices one past the cap',
      '{n, select, other {'.repeat(MAX_CHOICE_DEPTH + 1) + 'x' + '}}'.repeat(MAX_CHOICE_DEPTH + 1),
    ],
  ])('shows raw text when it %s', (_name, text) => {
    expect(parseMessage(text)).toBeNull();
    expect(formatMessage(text, { n: 1, name: 'x' }, 'en')).toBe(text);
  });

  // A line may break before the dot of " · ", never after it.
  it.each([
    ['text alone', 'New version · Tap to refresh', undefined, 'New version ·\u00a0Tap to refresh'],
    ['between arguments', '{a} · {b} · {c}', { a: 1, b: 2, c: 3 }, '1 ·\u00a02 ·\u00a03'],
    ['inside a plural branch', '{n, plural, one {# visit · soon} other {# visits · soon}}', { n: 2 }, '2 visits ·\u00a0soon'],
    ['in raw text that does not parse', 'a } b · c', { n: 1 }, 'a } b ·\u00a0c'],
    ['not a dot inside a word', '초록·빨강 {x}', { x: 'y' }, '초록·빨강 y'],
    ['not the Japanese middle dot', '焙煎中・+{n}/時', { n: 5 }, '焙煎中・+5/時'],
  ])('ties the " · " to the phrase after it: %s', (_name, text, params, want) => {
    expect(formatMessage(text, params, 'en')).toBe(want);
  });

  it('formats choices nested right up to the cap', () => {
    const text = '{n, select, other {'.repeat(MAX_CHOICE_DEPTH) + 'x' + '}}'.repeat(MAX_CHOICE_DEPTH);
    expect(formatMessage(text, { n: 1 }, 'en')).toBe('x');
  });
});
