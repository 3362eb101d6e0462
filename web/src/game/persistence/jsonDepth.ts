// A look at how deep a JSON text nests before it is parsed. Parsers slow to a
// crawl on pathological nesting (a million-deep array takes seconds), so
// pasted and decoded texts are refused when they nest deeper than any café.

/** Deeper than any café record; the host refuses deeper JSON the same way. */
export const MAX_JSON_DEPTH = 256;

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const OPENERS = new Set([0x5b, 0x7b]); // [ {
const CLOSERS = new Set([0x5d, 0x7d]); // ] }

/**
 * Whether an array or object in `text` opens deeper than `max`, strings
 * skipped. Exact for valid JSON; for broken JSON it counts every bracket a
 * parser could reach before its error. One pass, no allocation.
 */
export function jsonNestedTooDeep(text: string, max: number = MAX_JSON_DEPTH): boolean {
  let depth = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === BACKSLASH) i++;
      else if (c === QUOTE) inString = false;
    } else if (c === QUOTE) {
      inString = true;
    } else if (OPENERS.has(c)) {
      if (++depth > max) return true;
    } else if (CLOSERS.has(c)) {
      depth--;
    }
  }
  return false;
}
