// Content texts are English in the tables; the interface installs the message
// catalogue and the content lookup once at start. Until then, or in tests, the
// English text is formatted here.

export type TextParams = Record<string, string | number>;
/** (content or message key, English text, params) → shown text. */
export type ContentTranslator = (key: string, english: string, params?: TextParams) => string;

/** Finds the index of the brace closing the one at `open`. */
function closing(text: string, open: number): number {
  let depth = 0;
  for (let i = open; i < text.length; i++) {
    if (text[i] === '{') depth++;
    else if (text[i] === '}' && --depth === 0) return i;
  }
  return -1;
}

/**
 * Fills "{name}" placeholders and "{name, select, a {…} other {…}}" choices.
 * Values are inserted literally: a player-written name holding "$&" or "{x}"
 * stays exactly as written.
 */
export function formatText(template: string, params: TextParams = {}): string {
  let out = '';
  let i = 0;
  while (i < template.length) {
    const open = template.indexOf('{', i);
    if (open < 0) {
      out += template.slice(i);
      break;
    }
    out += template.slice(i, open);
    const close = closing(template, open);
    if (close < 0) {
      out += template.slice(open);
      break;
    }
    const body = template.slice(open + 1, close);
    const select = /^\s*(\w+)\s*,\s*select\s*,/.exec(body);
    if (select) {
      const choice = String(params[select[1]!] ?? 'other');
      const cases = new Map<string, string>();
      let j = select[0].length;
      while (j < body.length) {
        const m = /\s*([\w-]+)\s*\{/y;
        m.lastIndex = j;
        const hit = m.exec(body);
        if (!hit) break;
        const start = m.lastIndex - 1;
        const end = closing(body, start);
        if (end < 0) break;
        cases.set(hit[1]!, body.slice(start + 1, end));
        j = end + 1;
      }
      out += formatText(cases.get(choice) ?? cases.get('other') ?? '', params);
    } else {
      const name = body.trim();
      out += name in params ? String(params[name]) : template.slice(open, close + 1);
    }
    i = close + 1;
  }
  return out;
}

/** Replaces every literal occurrence of `token` without interpreting "$" patterns. */
export function replaceToken(text: string, token: string, value: string): string {
  return text.split(token).join(value);
}

export interface TextLookup {
  /** A message of the message catalogue ("coat.desc.tabby", "seasons.returns"). */
  message: ContentTranslator;
  /** A content text under its content key ("cat.mochi.bio", "season.winter.name"). */
  content: ContentTranslator;
  /** The current locale, for lower-casing names by its rules. */
  locale: () => string;
}

const english: ContentTranslator = (_key, text, params) => formatText(text, params);
const englishLookup: TextLookup = { message: english, content: english, locale: () => 'en' };
let lookup: TextLookup = englishLookup;

/**
 * Installs the interface's message catalogue and content lookup; the game's
 * texts use them from then on. Null goes back to the English texts.
 */
export function setTextLookup(next: Partial<TextLookup> | null): void {
  lookup = next ? { ...englishLookup, ...next } : englishLookup;
}

export function messageText(key: string, englishText: string, params?: TextParams): string {
  return lookup.message(key, englishText, params);
}

export function contentText(key: string, englishText: string, params?: TextParams): string {
  return lookup.content(key, englishText, params);
}

export function contentLocale(): string {
  return lookup.locale();
}
