// The English table's shape, and the parity every translated table must
// keep with it once it has texts.
import { describe, expect, it } from 'vitest';
import { argumentNames, parseMessage, pluralSelectors } from '../../../src/core/i18n/format';
import { localesWithoutOne, tableLoaders, type TranslatedLocale } from '../../../src/core/i18n/locale';
import { en } from '../../../src/core/i18n/tables/en';

const KEY = /^[A-Za-z0-9_]+(\.[A-Za-z0-9_]+){1,3}$/;
const CONTENT_KEYS = 368;

describe('English table', () => {
  it('holds 985 well-formed keys in 61 namespaces', () => {
    const keys = Object.keys(en);
    expect(keys).toHaveLength(985);
    expect(new Set(keys.map((k) => k.split('.')[0])).size).toBe(61);
    expect(keys.filter((k) => !KEY.test(k))).toEqual([]);
  });

  it('has only texts that parse', () => {
    const broken = Object.entries(en).filter(([, text]) => parseMessage(text) === null);
    expect(broken).toEqual([]);
  });

  it.each([
    ['time.hm', '{h}h {m}m'],
    ['errorBoundary.hiccup', 'Something hiccuped. Your café is safe; if anything looks off, reload.'],
    ['swRegister.updateBar', 'New version · Tap to refresh'],
    ['buildMenu.lure.listSep', ', '],
    ['history.readoutBar', ' · {beans} · {focus} focus'],
  ])('keeps %s exactly', (key, text) => {
    expect(en[key]).toBe(text);
  });
});

// Parity of one translated table with English: same keys, same argument
// names, and no "one" branch in languages that have no such category.
function parityProblems(code: TranslatedLocale, messages: Readonly<Record<string, string>>): string[] {
  const problems: string[] = [];
  for (const key of Object.keys(en)) if (!(key in messages)) problems.push(`${code}: missing ${key}`);
  for (const [key, text] of Object.entries(messages)) {
    const english = en[key];
    if (english === undefined) {
      problems.push(`${code}: unknown key ${key}`);
      continue;
    }
    const parsed = parseMessage(text);
    if (!parsed) {
      problems.push(`${code}: ${key} does not parse`);
      continue;
    }
    const want = [...argumentNames(parseMessage(english)!)].sort();
    const got = [...argumentNames(parsed)].sort();
    if (want.join() !== got.join()) problems.push(`${code}: ${key} uses {${got}} instead of {${want}}`);
    if (localesWithoutOne.includes(code) && pluralSelectors(parsed).includes('one')) {
      problems.push(`${code}: ${key} has a "one" branch`);
    }
  }
  return problems;
}

describe('translated tables', () => {
  const codes = Object.keys(tableLoaders) as TranslatedLocale[];

  it.each(codes)('%s loads and, once it has texts, matches English', async (code) => {
    const table = (await tableLoaders[code]()).default;
    expect(typeof table.messages).toBe('object');
    expect(typeof table.content).toBe('object');
    if (Object.keys(table.messages).length > 0) expect(parityProblems(code, table.messages)).toEqual([]);
    const content = Object.entries(table.content);
    if (content.length > 0) {
      expect(content).toHaveLength(CONTENT_KEYS);
      expect(content.filter(([, text]) => parseMessage(text) === null)).toEqual([]);
    }
  });

  it('catches the faults it is there for', () => {
    const good = { ...en };
    expect(parityProblems('de', good)).toEqual([]);
    const bad = { ...en, 'time.hm': '{hours} Std. {m} Min.', 'common.done': 'Fertig {' } as Record<string, string>;
    delete bad['common.close'];
    expect(parityProblems('de', bad)).toEqual([
      'de: missing common.close',
      'de: time.hm uses {hours,m} instead of {h,m}',
      'de: common.done does not parse',
    ]);
    expect(parityProblems('ja', { ...en })).toContain('ja: peekBar.feedCost has a "one" branch');
    expect(parityProblems('fr', { ...en })).not.toContain('fr: peekBar.feedCost has a "one" branch');
  });
});
