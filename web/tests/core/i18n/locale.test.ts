// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../../src/core/i18n/tables/zh-CN', () => {
  throw new Error('chunk missing');
});

import { currentLocale, initLocale, matchNavigatorLocale, setLocale, storeLocaleChoice } from '../../../src/core/i18n/locale';
import { translate } from '../../../src/core/i18n/messages';

function setLanguages(list: string[]): void {
  vi.spyOn(navigator, 'languages', 'get').mockReturnValue(list);
}

function setQuery(query: string): void {
  history.replaceState(null, '', `/index.html${query}`);
}

beforeEach(() => {
  localStorage.clear();
  setQuery('');
  setLanguages(['en-US']);
});

afterEach(async () => {
  vi.restoreAllMocks();
  setQuery('');
  await initLocale('?lang=en');
});

describe('matchNavigatorLocale', () => {
  it.each([
    [['zh-TW', 'ja-JP'], 'ja'],
    [['zh_Hans_SG'], 'zh-CN'],
    [['zh-Hant'], 'en'],
    [['zh-HK', 'zh'], 'zh-CN'],
    [['pt-PT'], 'pt-BR'],
    [['es-ES'], 'es-419'],
    [['en-GB'], 'en'],
    [['it', 'fr-CA'], 'fr'],
    [['it'], 'en'],
    [[], 'en'],
    [['', 'KO-kr'], 'ko'],
    [['DE'], 'de'],
  ])('%j → %s', (languages, want) => {
    expect(matchNavigatorLocale(languages)).toBe(want);
  });

  it('skips entries that are not texts', () => {
    expect(matchNavigatorLocale([null, 42, {}, 'ja'])).toBe('ja');
  });
});

describe('initLocale and setLocale', () => {
  it('lets "lang" in the address beat the stored choice and pin the page', async () => {
    storeLocaleChoice('fr');
    setQuery('?lang=de');
    expect(await initLocale()).toBe('de');
    expect(document.documentElement.lang).toBe('de');
    expect(await setLocale('ja')).toBe('de');
    expect(currentLocale()).toBe('de');
    expect(localStorage.getItem('sorvane.locale')).toBe('fr');
  });

  it('ignores an unsupported "lang" and uses the stored choice', async () => {
    storeLocaleChoice('fr');
    expect(await initLocale('?lang=xx')).toBe('fr');
  });

  it('follows the browser for a stored "auto", a bad stored value and no storage', async () => {
    setLanguages(['pt-PT']);
    storeLocaleChoice('auto');
    expect(await initLocale('')).toBe('pt-BR');
    localStorage.setItem('sorvane.locale', 'klingon');
    setLanguages(['es-MX']);
    expect(await initLocale('')).toBe('es-419');
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    setLanguages(['ja']);
    expect(await initLocale('')).toBe('ja');
  });

  it('stores the choice and marks the document for CJK languages', async () => {
    expect(await setLocale('ja')).toBe('ja');
    expect(document.documentElement.lang).toBe('ja');
    expect(document.documentElement.classList.contains('sv-cjk')).toBe(true);
    expect(localStorage.getItem('sorvane.locale')).toBe('ja');
    expect(await setLocale('ko')).toBe('ko');
    expect(document.documentElement.outerHTML).toMatch(/^<html lang="ko" class="sv-cjk">/);
    expect(await setLocale('de')).toBe('de');
    expect(document.documentElement.classList.contains('sv-cjk')).toBe(false);
    setLanguages(['fr-FR']);
    expect(await setLocale()).toBe('fr');
    expect(localStorage.getItem('sorvane.locale')).toBe('auto');
  });

  it('drops writes silently when storage refuses them', async () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    expect(await setLocale('de')).toBe('de');
  });

  it('stays in English with a warning when a table cannot be loaded', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await setLocale('de');
    expect(await setLocale('zh-CN')).toBe('en');
    expect(currentLocale()).toBe('en');
    expect(document.documentElement.lang).toBe('en');
    expect(document.documentElement.classList.contains('sv-cjk')).toBe(false);
    expect(warn).toHaveBeenCalledWith('[i18n] could not load', 'zh-CN', expect.anything());
    expect(translate('common.done')).toBe('Done');
  });
});
