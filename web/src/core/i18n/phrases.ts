// The " · " between short phrases that share a line ("Brewing · +120/hr").
// A no-break space after the dot ties it to the phrase after it: a line that
// wraps there breaks before the dot, never leaving a bare one at its end.

export const PHRASE_SEPARATOR = ' \u00b7\u00a0';

export function joinPhrases(phrases: readonly string[]): string {
  return phrases.join(PHRASE_SEPARATOR);
}

/** Ties each plain " · " of a text to the phrase after it. */
export function tiePhrases(text: string): string {
  return text.replaceAll(' \u00b7 ', PHRASE_SEPARATOR);
}
