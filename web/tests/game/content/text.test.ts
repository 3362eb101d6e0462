import { afterEach, describe, expect, it } from 'vitest';
import { contentText, installTextPort as setTextLookup } from '../../../src/core/i18n/port';
import { formatText } from '../../../src/game/content/text';
import { describeCoat } from '../../../src/game/content/coats';

afterEach(() => setTextLookup(null));

describe('formatText', () => {
  it.each([
    ['placeholder', 'Hi {cat}!', { cat: 'Tom' }, 'Hi Tom!'],
    ['$ patterns stay literal', '{cat} found it', { cat: "$& $' $1 $$" }, "$& $' $1 $$ found it"],
    ['a value holding a placeholder is not expanded again', '{a} and {b}', { a: '{b}', b: 'x' }, '{b} and x'],
    ['unknown placeholder stays', 'Hi {who}', {}, 'Hi {who}'],
    [
      'select with nested placeholder',
      '{white, select, some {{c} tabby!} other {{c}}}',
      { white: 'some', c: 'grey' },
      'grey tabby!',
    ],
    ['select falls to other', '{white, select, some {a} other {b}}', { white: 'lots' }, 'b'],
  ])('%s', (_name, template, params, expected) => {
    expect(formatText(template, params)).toBe(expected);
  });
});

describe('the text lookup', () => {
  it('sends message keys to the catalogue and content keys to the content lookup', () => {
    const asked: string[] = [];
    setTextLookup({
      message: (key, _english, params) => (
        asked.push(`message ${key}`),
        key === 'coat.color.ginger' ? 'ROT' : `Smoking ${params?.c}`
      ),
      content: (key, english) => (asked.push(`content ${key}`), english),
      locale: () => 'de',
    });
    expect(describeCoat({ pattern: 'tuxedo', color: 'ginger', white: 'none', eyes: 'green' })).toBe('Smoking rot');
    expect(contentText('cat.mochi.bio', 'English')).toBe('English');
    expect(asked).toEqual(['message coat.color.ginger', 'message coat.desc.tuxedo', 'content cat.mochi.bio']);
  });
});
