import { afterEach, describe, expect, it } from 'vitest';
import { contentText, formatText, setContentTranslator } from '../../../src/game/content/text';
import { describeCoat } from '../../../src/game/content/coats';

afterEach(() => setContentTranslator(null));

describe('formatText', () => {
  it.each([
    ['placeholder', 'Hi {cat}!', { cat: 'Tom' }, 'Hi Tom!'],
    ['$ patterns stay literal', '{cat} found it', { cat: "$& $' $1 $$" }, "$& $' $1 $$ found it"],
    ['a value holding a placeholder is not expanded again', '{a} and {b}', { a: '{b}', b: 'x' }, '{b} and x'],
    ['unknown placeholder stays', 'Hi {who}', {}, 'Hi {who}'],
    ['select with nested placeholder', '{white, select, some {{c} tabby!} other {{c}}}', { white: 'some', c: 'grey' }, 'grey tabby!'],
    ['select falls to other', '{white, select, some {a} other {b}}', { white: 'lots' }, 'b'],
  ])('%s', (_name, template, params, expected) => {
    expect(formatText(template, params)).toBe(expected);
  });
});

describe('the content translator', () => {
  it('is used once installed', () => {
    setContentTranslator((key, english) => (key === 'coat.desc.tuxedo' ? 'Smoking' : english), 'de');
    expect(describeCoat({ pattern: 'tuxedo', color: 'black', white: 'none', eyes: 'green' })).toBe('Smoking');
    expect(contentText('x', 'English')).toBe('English');
  });
});
