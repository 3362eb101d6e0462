// The text port: the one place game code gets its texts from. The rules, the
// content tables and the café-code bookkeeping ask it for a message by key (with
// the English text they ship, where they ship one) or for a content text by
// content key. Until the page installs its catalogue, or in tests, texts are
// the English ones. Pure: the game's DOM-free type check covers it.
import { formatMessage, numberFormatFor, type MessageParams } from './format';
import { en } from './tables/en';

export interface TextPort {
  /** A message of the catalogue by key; `english` is the caller's own text, if it ships one. */
  message(key: string, english: string | undefined, params?: MessageParams): string;
  /** A content text (a cat's bio, a season's name) by content key. */
  content(key: string, english: string, params?: MessageParams): string;
  /** The locale the texts are in, for number formats and lower-casing names. */
  locale(): string;
}

function englishMessage(key: string, english: string | undefined, params?: MessageParams): string {
  if (english !== undefined) return formatMessage(english, params ?? {}, 'en');
  const text = Object.hasOwn(en, key) ? en[key] : undefined;
  return text === undefined ? key : formatMessage(text, params, 'en');
}

/** The English texts: what every port falls back to. */
export const englishText: TextPort = {
  message: englishMessage,
  content: (_key, english, params) => formatMessage(english, params ?? {}, 'en'),
  locale: () => 'en',
};

let port: TextPort = englishText;

/** Installs the page's catalogue (parts left out stay English); null goes back to English. */
export function installTextPort(next: Partial<TextPort> | null): void {
  port = next ? { ...englishText, ...next } : englishText;
}

/** A message by key, with the caller's English text as the fallback. */
export function messageText(key: string, english: string, params?: MessageParams): string {
  return port.message(key, english, params);
}

/** A message the catalogue alone knows (no English text of the caller's own). */
export function keyText(key: string, params?: MessageParams): string {
  return port.message(key, undefined, params);
}

export function contentText(key: string, english: string, params?: MessageParams): string {
  return port.content(key, english, params);
}

export function textLocale(): string {
  return port.locale();
}

/** A count in the text locale's number format. */
export function numberText(value: number): string {
  return numberFormatFor(port.locale()).format(value);
}

/** Hours and minutes of a span of seconds ("1h 30m"); negative spans are 0. */
export function durationText(seconds: number, wholeHours = false): string {
  return spanText(seconds, wholeHours, keyText, numberText);
}

/** The duration wording over a given catalogue and number format. */
export function spanText(
  seconds: number,
  wholeHours: boolean,
  say: (key: string, params: MessageParams) => string,
  count: (value: number) => string,
): string {
  const safe = Number.isFinite(seconds) ? Math.max(0, seconds) : 0;
  const minutesInAll = Math.floor(safe / 60);
  const hours = Math.floor(minutesInAll / 60);
  const minutes = minutesInAll % 60;
  if (hours === 0) return say('time.m', { m: minutes });
  if (minutes === 0 && wholeHours) return say('time.h', { h: count(hours) });
  return say('time.hm', { h: count(hours), m: minutes });
}
