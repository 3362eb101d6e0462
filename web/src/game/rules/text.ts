// Texts the rules write into the save (ledger labels) or hand to the panels.
// The English source texts live here; the page's message catalogue replaces
// them through `useRulesText` once the locale is known.

export type Params = Record<string, string | number>;

export interface RulesText {
  /** A message by key, with its English text as the fallback. */
  translate(key: string, english: string, params?: Params): string;
  /** A content text (a cat bio, a piece's name) by content key. */
  localizeContent(key: string, english: string, params?: Params): string;
}

/** Fills "{name}" and the "{n, plural, one {…} other {…}}" form of English texts. */
export function formatEnglish(template: string, params: Params = {}): string {
  let out = '';
  let i = 0;
  while (i < template.length) {
    const ch = template[i];
    if (ch !== '{') {
      out += ch;
      i++;
      continue;
    }
    // Find the matching close brace, allowing nesting for plural arms.
    let depth = 0;
    let j = i;
    for (; j < template.length; j++) {
      if (template[j] === '{') depth++;
      else if (template[j] === '}' && --depth === 0) break;
    }
    const body = template.slice(i + 1, j);
    out += fillPlaceholder(body, params);
    i = j + 1;
  }
  return out;
}

function fillPlaceholder(body: string, params: Params): string {
  const comma = body.indexOf(',');
  if (comma < 0) {
    const name = body.trim();
    return name in params ? String(params[name]) : `{${body}}`;
  }
  const name = body.slice(0, comma).trim();
  const rest = body.slice(comma + 1);
  const kindEnd = rest.indexOf(',');
  if (kindEnd < 0 || rest.slice(0, kindEnd).trim() !== 'plural') return `{${body}}`;
  const value = Number(params[name]);
  const arms = new Map<string, string>();
  const re = /\s*(=?\w+)\s*\{/g;
  const text = rest.slice(kindEnd + 1);
  let m: RegExpExecArray | null;
  while ((m = re.exec(text))) {
    let depth = 1;
    let k = re.lastIndex;
    for (; k < text.length && depth > 0; k++) {
      if (text[k] === '{') depth++;
      else if (text[k] === '}') depth--;
    }
    arms.set(m[1] as string, text.slice(re.lastIndex, k - 1));
    re.lastIndex = k;
  }
  const arm = arms.get(`=${value}`) ?? (value === 1 ? arms.get('one') : undefined) ?? arms.get('other') ?? '';
  return formatEnglish(arm.replace(/#/g, String(value)), params);
}

const englishText: RulesText = {
  translate: (_key, english, params) => formatEnglish(english, params),
  localizeContent: (_key, english, params) => formatEnglish(english, params),
};

let current: RulesText = englishText;

/** Installs the page's translator; without an argument goes back to English. */
export function useRulesText(text?: RulesText): void {
  current = text ?? englishText;
}

export function t(key: string, english: string, params?: Params): string {
  return current.translate(key, english, params);
}

export function content(key: string, english: string, params?: Params): string {
  return current.localizeContent(key, english, params);
}
