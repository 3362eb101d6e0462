// Locale choice and translation tables. English is built in; every other
// language is its own module, loaded only when chosen, through a fixed map
// from code to module so no import path is ever built from outside input.
import { PAGE_KEYS, readPageText, writePageText } from '../pageStorage';

export const supportedLocales = ['en', 'ja', 'zh-CN', 'ko', 'es-419', 'pt-BR', 'de', 'fr'] as const;
export type LocaleCode = (typeof supportedLocales)[number];
export type LocaleChoice = 'auto' | LocaleCode;

export const nativeLocaleNames: Readonly<Record<LocaleCode, string>> = {
  en: 'English',
  ja: '日本語',
  'zh-CN': '简体中文',
  ko: '한국어',
  'es-419': 'Español',
  'pt-BR': 'Português (Brasil)',
  de: 'Deutsch',
  fr: 'Français',
};

/** Languages whose plural rules have no "one" category in our tables. */
export const localesWithoutOne: readonly LocaleCode[] = ['ja', 'zh-CN', 'ko'];

const CJK: readonly LocaleCode[] = ['ja', 'zh-CN', 'ko'];

export interface TranslationTable {
  readonly messages: Readonly<Record<string, string>>;
  readonly content: Readonly<Record<string, string>>;
}

type TableModule = { default: TranslationTable };
export type TranslatedLocale = Exclude<LocaleCode, 'en'>;

export const tableLoaders: Readonly<Record<TranslatedLocale, () => Promise<TableModule>>> = {
  ja: () => import('./tables/ja'),
  'zh-CN': () => import('./tables/zh-CN'),
  ko: () => import('./tables/ko'),
  'es-419': () => import('./tables/es-419'),
  'pt-BR': () => import('./tables/pt-BR'),
  de: () => import('./tables/de'),
  fr: () => import('./tables/fr'),
};

let current: LocaleCode = 'en';
let table: TranslationTable | null = null;
// Each load takes a number; only the newest request may change the state,
// so a slow table that finishes late cannot undo a later choice.
let loadSeq = 0;

export function isSupportedLocale(value: unknown): value is LocaleCode {
  return typeof value === 'string' && (supportedLocales as readonly string[]).includes(value);
}

export function currentLocale(): LocaleCode {
  return current;
}

/** The loaded translation table, or null while English is current. */
export function loadedTable(): TranslationTable | null {
  return table;
}

export function matchNavigatorLocale(languages: readonly unknown[]): LocaleCode {
  for (const entry of languages) {
    if (typeof entry !== 'string' || entry === '') continue;
    const [base = '', ...rest] = entry.toLowerCase().replaceAll('_', '-').split('-');
    if (base === 'zh') {
      if (rest.some((tag) => tag === 'hant' || tag === 'tw' || tag === 'hk' || tag === 'mo')) continue;
      return 'zh-CN';
    }
    if (base === 'es') return 'es-419';
    if (base === 'pt') return 'pt-BR';
    const match = supportedLocales.find((code) => code.toLowerCase() === base);
    if (match) return match;
  }
  return 'en';
}

// The page facilities this module reads, typed by shape so that game code
// checked without the DOM library can import the message lookups.
interface PageScope {
  navigator?: { languages?: readonly unknown[]; language?: string };
  location?: { search?: string };
  document?: { documentElement?: { lang: string; classList: { toggle(name: string, force?: boolean): unknown } } };
  console?: { warn(...args: unknown[]): void };
  URLSearchParams?: new (query: string) => { get(name: string): string | null };
}

const page = globalThis as unknown as PageScope;

function browserLanguages(): readonly unknown[] {
  const nav = page.navigator;
  if (!nav) return [];
  if (Array.isArray(nav.languages) && nav.languages.length > 0) return nav.languages;
  return nav.language ? [nav.language] : [];
}

const storedChoice = (): string | null => readPageText(PAGE_KEYS.locale);

/** Private modes and full disks refuse writes; the choice then lasts only for this page. */
export function storeLocaleChoice(choice: LocaleChoice): void {
  writePageText(PAGE_KEYS.locale, choice);
}

function queryLang(query: string): string | null {
  try {
    const Params = page.URLSearchParams;
    return Params ? new Params(query).get('lang') : null;
  } catch {
    return null;
  }
}

function pageQuery(): string {
  return page.location?.search ?? '';
}

function resolveChoice(choice: unknown): LocaleCode {
  return isSupportedLocale(choice) ? choice : matchNavigatorLocale(browserLanguages());
}

function markDocument(code: LocaleCode): void {
  const root = page.document?.documentElement;
  if (!root) return;
  root.lang = code;
  root.classList.toggle('sv-cjk', CJK.includes(code));
}

async function loadLocale(code: LocaleCode): Promise<LocaleCode> {
  const seq = ++loadSeq;
  if (code === 'en') {
    table = null;
    current = 'en';
    markDocument('en');
    return 'en';
  }
  try {
    const mod = await tableLoaders[code]();
    if (seq !== loadSeq) return current;
    table = mod.default;
    current = code;
  } catch (error) {
    page.console?.warn('[i18n] could not load', code, error);
    if (seq !== loadSeq) return current;
    table = null;
    current = 'en';
  }
  markDocument(current);
  return current;
}

/** Picks the locale at start: "lang" in the address, the stored choice, the browser. */
export function initLocale(query: string = pageQuery()): Promise<LocaleCode> {
  const lang = queryLang(query);
  const choice = isSupportedLocale(lang) ? lang : storedChoice();
  return loadLocale(resolveChoice(choice));
}

/** Applies and stores a choice, unless the page address pins the locale. */
export async function setLocale(choice?: LocaleChoice | null): Promise<LocaleCode> {
  if (isSupportedLocale(queryLang(pageQuery()))) return current;
  storeLocaleChoice(choice ?? 'auto');
  const code = resolveChoice(choice);
  if (code === current) return current;
  return loadLocale(code);
}
