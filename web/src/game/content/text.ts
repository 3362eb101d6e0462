// Content texts are English in the tables; the interface swaps in a translator
// (the message catalogue's content lookup) once at start. Until then, or in tests,
// the English text is formatted here.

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

let translator: ContentTranslator = (_key, english, params) => formatText(english, params);
let locale = 'en';

/** Installs the interface's translator and locale; content lookups use them from then on. */
export function setContentTranslator(next: ContentTranslator | null, nextLocale = 'en'): void {
  translator = next ?? ((_key, english, params) => formatText(english, params));
  locale = nextLocale;
}

export function contentText(key: string, english: string, params?: TextParams): string {
  return translator(key, english, params);
}

export function contentLocale(): string {
  return locale;
}
