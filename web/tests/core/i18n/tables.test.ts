// The English table's shape, and the parity every translated table must
// keep with it once it has texts.
import { describe, expect, it } from 'vitest';
import { argumentNames, formatMessage, parseMessage, pluralSelectors } from '../../../src/core/i18n/format';
import { localesWithoutOne, tableLoaders, type TranslatedLocale } from '../../../src/core/i18n/locale';
import { en } from '../../../src/core/i18n/tables/en';
import { contentEnglish } from '../../support/contentTexts';

const KEY = /^[A-Za-z0-9_]+(\.[A-Za-z0-9_]+){1,3}$/;
const CONTENT_KEYS = 368;

describe('English table', () => {
  it('holds 994 well-formed keys in 61 namespaces', () => {
    const keys = Object.keys(en);
    expect(keys).toHaveLength(994);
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

// Texts that rightly read as in English: the product's name and its receipt
// letterhead, key caps, "OK", and words the language shares with English.
// Texts with nothing but arguments, numbers and signs never need a place here.
const SAME_AS_ENGLISH: Readonly<Record<TranslatedLocale | 'all', readonly string[]>> = {
  all: ['help.version', 'update.version', 'receipt.head', 'help.escKey', 'saveNotice.dismiss'],
  de: [
    'buildMenu.sort.name',
    'coatDesigner.name',
    'coat.eye.gold',
    'history.kind.outfit',
    'history.kind.dev',
    'history.kindDevLower',
    'preview.animation',
    'preview.stateFallback',
    'update.label',
    'zoom.group',
    'outfit.rose_hat.variant.gold',
    'outfit.flower_collar.variant.gold',
    'outfit.party_hat.variant.gold',
    'outfit.tiny_crown.variant.gold',
    'outfit.bow_tie.variant.gold',
    'outfit.pearl_necklace.variant.gold',
    'outfit.round_glasses.variant.gold',
    'season.winter.name',
  ],
  'es-419': [
    'coat.color.colourpoint.brown',
    'codex.focusHours',
    'codex.focusMin',
    'peekBar.minutes',
    'history.when.date',
    'history.when.year',
    'coreHistory.dayTitle',
    'zoom.group',
  ],
  fr: [
    'buildMenu.cat.tables',
    'buildMenu.style',
    'pocket.navStyle',
    'codex.souvenirs',
    'souvenirShelf.title',
    'receipt.souvenirs',
    'saveCode.rowSouvenirs',
    'errands.souvenir',
    'help.questions',
    'settings.volume',
    'preview.animation',
    'preview.stateFallback',
    'history.when.year',
    'coreHistory.dayTitle',
    'zoom.group',
  ],
  ja: ['preview.stateFallback', 'streamSettings.channelPlaceholder'],
  ko: ['preview.stateFallback', 'streamSettings.channelPlaceholder'],
  'pt-BR': [
    'coat.color.colourpoint.brown',
    'codex.focusHours',
    'codex.focusMin',
    'peekBar.minutes',
    'settings.volume',
    'zoom.group',
  ],
  'zh-CN': ['streamSettings.channelPlaceholder'],
};

/**
 * Keys whose " · " has lost its space before the dot ("a· b"): the formatter
 * ties only " · " to the phrase after it, so that dot could end a line.
 */
function looseSeparators(texts: Readonly<Record<string, string>>): string[] {
  return Object.entries(texts)
    .filter(([, text]) => /(?<! )·\s/.test(text))
    .map(([key]) => key);
}

/** Keys of one table whose text is still the English one, where the language has a word of its own. */
function untranslated(
  code: TranslatedLocale,
  messages: Readonly<Record<string, string>>,
  content: Readonly<Record<string, string>>,
): string[] {
  const allowed = new Set([...SAME_AS_ENGLISH.all, ...SAME_AS_ENGLISH[code]]);
  const contentEn = contentEnglish();
  const words = (text: string) => /\p{L}/u.test(text.replace(/\{\w+\}/g, ''));
  const same = (english: Readonly<Record<string, string>>, texts: Readonly<Record<string, string>>) =>
    Object.entries(texts).filter(([key, text]) => text === english[key] && words(text) && !allowed.has(key));
  return [...same(en, messages), ...same(contentEn, content)].map(([key]) => `${code}: ${key}`);
}

describe('translated tables', () => {
  const codes = Object.keys(tableLoaders) as TranslatedLocale[];

  // Every shipped language is whole: an emptied table is a fault, not a table still to come.
  it.each(codes)('%s loads and matches English', async (code) => {
    const table = (await tableLoaders[code]()).default;
    expect(parityProblems(code, table.messages)).toEqual([]);
    const content = Object.entries(table.content);
    expect(content).toHaveLength(CONTENT_KEYS);
    expect(content.filter(([, text]) => parseMessage(text) === null)).toEqual([]);
    expect(Object.keys(table.content).sort()).toEqual(Object.keys(contentEnglish()).sort());
  });

  it.each(codes)('%s writes every separator as " · "', async (code) => {
    const table = (await tableLoaders[code]()).default;
    expect(looseSeparators({ ...table.messages, ...table.content })).toEqual([]);
  });

  it('catches separators that lost their space', () => {
    expect(looseSeparators(en)).toEqual([]);
    const texts = { a: 'x· y', b: '· y', c: 'x · y', d: '초록·빨강', e: 'x ·\u00a0y' };
    expect(looseSeparators(texts)).toEqual(['a', 'b']);
  });

  it.each(codes)('%s leaves no text in English but those that read the same in the language', async (code) => {
    const table = (await tableLoaders[code]()).default;
    expect(untranslated(code, table.messages, table.content)).toEqual([]);
  });

  it('catches texts left in English', () => {
    const messages = {
      'common.done': en['common.done']!,
      'saveCode.sizeValue': en['saveCode.sizeValue']!,
      'saveNotice.dismiss': 'OK',
    };
    const content = { 'place.park.name': 'the park', 'season.winter.name': 'Winter' };
    expect(untranslated('de', messages, content)).toEqual(['de: common.done', 'de: place.park.name']);
  });

  it('catches the faults it is there for', () => {
    const good = { ...en };
    expect(parityProblems('de', good)).toEqual([]);
    expect(parityProblems('de', {})).toHaveLength(Object.keys(en).length);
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

  // The history's total reads "<count> <verb> <span>.": where the verb agrees with the count, it follows it.
  it.each([
    ['fr', 0, '0 grain infusé aujourd’hui.'],
    ['fr', 1, '1 grain infusé aujourd’hui.'],
    ['fr', 2, '2 grains infusés aujourd’hui.'],
    ['es-419', 1, '1 grano preparado hoy.'],
    ['es-419', 0, '0 granos preparados hoy.'],
    ['pt-BR', 0, '0 grãos preparados hoje.'],
    ['pt-BR', 1, '1 grão preparado hoje.'],
    ['de', 1, '1 Bohne heute geröstet.'],
  ] as const)('%s reads the day total of %i beans in agreement', async (code, n, want) => {
    const { messages } = (await tableLoaders[code]()).default;
    const read = (key: string, params: Record<string, string | number>) => formatMessage(messages[key]!, params, code);
    const total = read('history.beans', { n }) + read('history.readoutTotal', { n, range: 'day', touch: 'yes' });
    expect(total.startsWith(want), total).toBe(true);
  });
});
