// Content templates in English. Translated texts come through the text port
// (`core/i18n/port.ts`); these helpers only fill the English ones.
import { formatMessage, type MessageParams } from '../../core/i18n/format';

export type TextParams = MessageParams;

/**
 * Fills "{name}" placeholders and "{name, select, a {…} other {…}}" choices.
 * Values are inserted literally: a player-written name holding "$&" or "{x}"
 * stays exactly as written.
 */
export function formatText(template: string, params: TextParams = {}): string {
  return formatMessage(template, params, 'en');
}

/** Replaces every literal occurrence of `token` without interpreting "$" patterns. */
export function replaceToken(text: string, token: string, value: string): string {
  return text.split(token).join(value);
}
