import { describe, expect, it } from 'vitest';
import {
  cleanName,
  foldLeet,
  isBlocked,
  isOffensive,
  loginKey,
  nameWords,
  parseBlockList,
  tagText,
} from '../../src/stream/names';
import { SLUR_PATTERNS, SLUR_WORDS } from '../../src/stream/slurs';

describe('cleanName', () => {
  it.each([
    ['  Cozy \t  Cat  ', 'Cozy Cat'],
    ['Ｃｏｚｙ', 'Cozy'],
    ['a\u200bb\u202ec\u0000d', 'abcd'],
    ['Z\u0351\u0352a\u20dd', 'Za'],
    ['line\u2028break', 'line break'],
    ['x'.repeat(30), 'x'.repeat(25)],
    ['😺'.repeat(30), '😺'.repeat(25)],
    ['\ue000private', 'private'],
  ])('%j → %j', (input, expected) => {
    expect(cleanName(input)).toBe(expected);
  });
});

it.each([
  ['Cozy_Cat99', 'cozy_cat99'],
  ['bad name!', 'badname'],
  ['ÄÖ', ''],
  ['a'.repeat(40), 'a'.repeat(25)],
])('loginKey(%j) → %j', (input, expected) => {
  expect(loginKey(input)).toBe(expected);
});

describe('tagText', () => {
  it.each([
    ['CozyCat', 'cozycat', 'COZYCAT'],
    ['Élodie', 'elodie', 'ÉLODIE'],
    ['Zoë', 'zoe', 'ZOE'],
    ['Mochi Mod', 'mochimod', 'MOCHI MOD'],
    ['Tiny Cat Fan', 'x', 'TINY CAT FAN'],
    ['Biscuit_Fan', 'biscuit_fan', 'BISCUIT_FAN'],
    ['VeryLongDisplayName', 'x', 'VERYLONGDISP'],
    ['Twelve chars X', 'x', 'TWELVE CHARS'],
    ['Eleven char X', 'x', 'ELEVEN CHAR'],
    ['😺😺', 'emojifan', 'EMOJIFAN'],
    ['猫', 'neko_42', 'NEKO_42'],
    ['Cat😺', 'catfan', 'CATFAN'],
    ['<img src=x onerror=__x=1>', 'htmlfan', 'HTMLFAN'],
    ['😺', '', 'GUEST'],
  ])('%j (login %j) → %j', (name, login, expected) => {
    expect(tagText(name, login)).toBe(expected);
  });
});

it.each([
  ['H3ll0 W0rld', 'helloworld'],
  ['$!|@7', 'siiat'],
  ['Ünï', 'uni'],
  ['869', 'bgg'],
])('foldLeet(%j) → %j', (input, expected) => {
  expect(foldLeet(input)).toBe(expected);
});

it.each([
  ['CozyCat', ['cozy', 'cat']],
  ['cozy_cat-99', ['cozy', 'cat']],
  ['99red 4ever', ['red', 'ever']],
  ['c0zy', ['cozy']],
  ['f@g', ['fag']],
])('nameWords(%j) → %j', (input, expected) => {
  expect(nameWords(input)).toEqual(expected);
});

describe('isOffensive', () => {
  const stretch = (word: string) => [...word].map((c, i) => (i % 2 ? c + c + c : c.toUpperCase())).join('');
  const leet = (word: string) => word.replace(/a/g, '4').replace(/e/g, '3').replace(/i/g, '1').replace(/o/g, '0');

  it('finds every pattern stretched, in leetspeak and inside a longer name', () => {
    for (const slur of SLUR_PATTERNS) {
      expect(isOffensive(`xx${stretch(slur)}yy`), slur).toBe(true);
      expect(isOffensive(leet(slur)), slur).toBe(true);
    }
  });

  it('finds every short word as a whole word, camel-cased or between digits', () => {
    for (const word of SLUR_WORDS) {
      expect(isOffensive(`Big${word[0]!.toUpperCase()}${word.slice(1)}`), word).toBe(true);
      expect(isOffensive(`42 ${word.toUpperCase()}_7`), word).toBe(true);
    }
  });

  it.each(['Raccoon Fan', 'Nightowl', 'Spicy Noodle', 'Gookie', 'Pakistan Cricket', 'Cozy Cat', 'Fagus Tree', 'Cocoon'])(
    '%j is not offensive',
    (name) => {
      expect(isOffensive(name)).toBe(false);
    },
  );

  it('has the two lists of the agreed size', () => {
    expect([SLUR_PATTERNS.length, SLUR_WORDS.length]).toEqual([13, 20]);
  });
});

describe('isBlocked', () => {
  const lists = { words: ['spoiler', '', '!!'], users: ['@TrollKing', 'ÄÖ'] };
  it.each([
    ['trollking', 'Anyone', true],
    ['TROLLKING', 'Anyone', true],
    ['friend', 'Friend', false],
    ['sp01l3rguy', 'Guy', true],
    ['guy', 'Big $P0ILER', true],
    ['guy', 'Nice Guy', false],
    ['raghead_1', 'Nice', true],
    ['nice', 'f4gg0t', true],
  ])('%j / %j → %s', (login, name, blocked) => {
    expect(isBlocked(login, name, { words: lists.words, users: lists.users.map((u) => u.replace(/^@/, '')) })).toBe(blocked);
  });

  it('an empty user entry blocks nobody', () => {
    expect(isBlocked('x', 'X', { words: [], users: ['ÄÖ', ''] })).toBe(false);
  });
});

it.each([
  ['a, b\n@c\r\n,, d ', ['a', 'b', 'c', 'd']],
  ['  ', []],
  ['x'.repeat(50), ['x'.repeat(40)]],
  [Array.from({ length: 250 }, (_, i) => `w${i}`).join(','), Array.from({ length: 200 }, (_, i) => `w${i}`)],
])('parseBlockList(%j)', (text, expected) => {
  expect(parseBlockList(text)).toEqual(expected);
});
