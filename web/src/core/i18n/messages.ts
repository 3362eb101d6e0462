// Message lookup and the locale-aware number, date and duration formats.
import { formatMessage, numberFormatFor, type MessageParams } from './format';
import { currentLocale, loadedTable } from './locale';
import { englishText, installTextPort, spanText, type TextPort } from './port';
import { en } from './tables/en';

function ownText(record: Readonly<Record<string, string>> | undefined, key: string): string | undefined {
  if (!record || !Object.hasOwn(record, key)) return undefined;
  const text = record[key];
  return typeof text === 'string' ? text : undefined;
}

/**
 * The page's catalogue as the game's text port: the current locale's table,
 * then the caller's English text, then the English table, then the key.
 */
const pageText: TextPort = {
  message(key, english, params) {
    const locale = currentLocale();
    const table = loadedTable();
    if (table && locale !== 'en') {
      const text = ownText(table.messages, key);
      if (text !== undefined) return formatMessage(text, params, locale);
    }
    return englishText.message(key, english, params);
  },
  content(key, english, params) {
    const locale = currentLocale();
    const text = locale === 'en' ? undefined : ownText(loadedTable()?.content, key);
    return text === undefined ? englishText.content(key, english, params) : formatMessage(text, params, locale);
  },
  locale: currentLocale,
};

/** Hands the game's texts to the page's catalogue; the page calls it once the locale is known. */
export function installPageText(): void {
  installTextPort(pageText);
}

/** The current locale's text for key, else the English text, else the key. */
export function translate(key: string, params?: MessageParams): string {
  return pageText.message(key, undefined, params);
}

/**
 * A content text (cat bio, furniture name, ...) in the current locale. The
 * English comes with the content data and is returned untouched: callers
 * that pass params fill the English text themselves.
 */
export function localizeContent(key: string, englishText: string, params?: MessageParams): string {
  const locale = currentLocale();
  const text = locale === 'en' ? undefined : ownText(loadedTable()?.content, key);
  if (text === undefined) return englishText;
  return params === undefined ? text : formatMessage(text, params, locale);
}

/** True when the English table has an entry of its own for key. */
export function hasMessage(key: string): boolean {
  return ownText(en, key) !== undefined;
}

export function formatNumber(value: number): string {
  return numberFormatFor(currentLocale()).format(value);
}

const dateFormats = new Map<string, Intl.DateTimeFormat>();

function dateFormat(locale: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const id = `${locale}\u0000${JSON.stringify(options)}`;
  let format = dateFormats.get(id);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, options);
    dateFormats.set(id, format);
  }
  return format;
}

export function formatDate(date: Date | number, options: Intl.DateTimeFormatOptions = {}): string {
  return dateFormat(currentLocale(), options).format(date);
}

export function formatTimeOfDay(date: Date | number): string {
  return dateFormat(currentLocale(), { hour: 'numeric', minute: '2-digit' }).format(date);
}

/** Hours and minutes of a span of seconds ("1h 30m"); negative spans are 0. */
export function formatDuration(seconds: number, wholeHours = false): string {
  return spanText(seconds, wholeHours, translate, formatNumber);
}
