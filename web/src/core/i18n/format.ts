// The message formatter: {name}, {name, number}, {name, plural, ...} and
// {name, select, ...}. There is no escape: "{" always opens an argument.
// A text that does not parse is shown raw, so a broken translation never
// hides the text or throws into a panel.
import { tiePhrases } from './phrases';

export type MessageValue = string | number | boolean | null | undefined;
export type MessageParams = Readonly<Record<string, MessageValue>>;

export type Part =
  | { readonly kind: 'text'; readonly text: string }
  | { readonly kind: 'simple'; readonly name: string }
  | { readonly kind: 'number'; readonly name: string }
  | {
      readonly kind: 'plural' | 'select';
      readonly name: string;
      readonly branches: ReadonlyMap<string, readonly Part[]>;
    };

export type ParsedMessage = readonly Part[];

class ParseError extends Error {}

const WORD_CHAR = /[A-Za-z0-9_=.-]/;
const SPACE = /\s/;
/**
 * Choices nested deeper than this make the text unparsable (shown raw): real
 * messages nest two or three deep, and a runaway text must not exhaust the stack.
 */
export const MAX_CHOICE_DEPTH = 16;

class Parser {
  private pos = 0;
  private depth = 0;
  constructor(private readonly src: string) {}

  parseAll(): ParsedMessage {
    const parts = this.message(false);
    if (this.pos !== this.src.length) throw new ParseError('unexpected "}"');
    return parts;
  }

  // Reads literal runs and arguments up to the end, or up to the "}" that
  // closes a branch when nested.
  private message(nested: boolean): Part[] {
    const parts: Part[] = [];
    let text = '';
    while (this.pos < this.src.length) {
      const ch = this.src[this.pos]!;
      if (ch === '{') {
        if (text) parts.push({ kind: 'text', text });
        text = '';
        parts.push(this.argument());
      } else if (ch === '}') {
        if (!nested) throw new ParseError('"}" outside an argument');
        break;
      } else {
        text += ch;
        this.pos++;
      }
    }
    if (text) parts.push({ kind: 'text', text });
    return parts;
  }

  private argument(): Part {
    this.pos++; // "{"
    const name = this.word();
    this.skipSpace();
    if (this.eat('}')) return { kind: 'simple', name };
    this.expect(',');
    this.skipSpace();
    const kind = this.word();
    if (kind === 'number') {
      this.expect('}');
      return { kind: 'number', name };
    }
    if (kind !== 'plural' && kind !== 'select') throw new ParseError(`unknown kind ${kind}`);
    if (++this.depth > MAX_CHOICE_DEPTH) throw new ParseError('choices nested too deeply');
    this.skipSpace();
    this.expect(',');
    const branches = new Map<string, Part[]>();
    for (;;) {
      this.skipSpace();
      if (this.eat('}')) break;
      const selector = this.word();
      this.skipSpace();
      this.expect('{');
      const body = this.message(true);
      this.expect('}');
      if (!branches.has(selector)) branches.set(selector, body);
    }
    if (!branches.has('other')) throw new ParseError('choice without "other"');
    this.depth--;
    return { kind, name, branches };
  }

  private word(): string {
    const start = this.pos;
    while (this.pos < this.src.length && WORD_CHAR.test(this.src[this.pos]!)) this.pos++;
    if (this.pos === start) throw new ParseError('empty word');
    return this.src.slice(start, this.pos);
  }

  private skipSpace(): void {
    while (this.pos < this.src.length && SPACE.test(this.src[this.pos]!)) this.pos++;
  }

  private eat(ch: string): boolean {
    if (this.src[this.pos] !== ch) return false;
    this.pos++;
    return true;
  }

  private expect(ch: string): void {
    if (!this.eat(ch)) throw new ParseError(`expected "${ch}"`);
  }
}

/** Parses a message; null when the text is not a valid message. */
export function parseMessage(text: string): ParsedMessage | null {
  try {
    return new Parser(text).parseAll();
  } catch (e) {
    if (e instanceof ParseError) return null;
    throw e;
  }
}

const parsedCache = new Map<string, ParsedMessage | null>();

function parsedOf(text: string): ParsedMessage | null {
  let parsed = parsedCache.get(text);
  if (parsed === undefined) {
    parsed = parseMessage(text);
    parsedCache.set(text, parsed);
  }
  return parsed;
}

const pluralRules = new Map<string, Intl.PluralRules>();
const numberFormats = new Map<string, Intl.NumberFormat>();

function pluralRulesFor(locale: string): Intl.PluralRules {
  let rules = pluralRules.get(locale);
  if (!rules) {
    rules = new Intl.PluralRules(locale);
    pluralRules.set(locale, rules);
  }
  return rules;
}

/** The locale's number format with at most one fraction digit. */
export function numberFormatFor(locale: string): Intl.NumberFormat {
  let format = numberFormats.get(locale);
  if (!format) {
    format = new Intl.NumberFormat(locale, { maximumFractionDigits: 1 });
    numberFormats.set(locale, format);
  }
  return format;
}

function plain(value: MessageValue): string {
  return String(value);
}

function evaluate(parts: ParsedMessage, params: MessageParams, locale: string, hash: string | null): string {
  let out = '';
  for (const part of parts) {
    if (part.kind === 'text') {
      out += hash === null ? part.text : part.text.replaceAll('#', hash);
      continue;
    }
    const value = Object.hasOwn(params, part.name) ? params[part.name] : undefined;
    if (value === undefined) {
      out += `{${part.name}}`;
      continue;
    }
    switch (part.kind) {
      case 'simple':
        out += plain(value);
        break;
      case 'number':
        out += typeof value === 'number' ? numberFormatFor(locale).format(value) : plain(value);
        break;
      case 'plural': {
        const n = Number(value);
        let branch = part.branches.get(`=${String(n)}`);
        if (!branch && Number.isFinite(n)) branch = part.branches.get(pluralRulesFor(locale).select(n));
        branch ??= part.branches.get('other')!;
        out += evaluate(branch, params, locale, numberFormatFor(locale).format(n));
        break;
      }
      case 'select': {
        const branch = part.branches.get(plain(value)) ?? part.branches.get('other')!;
        out += evaluate(branch, params, locale, hash);
        break;
      }
    }
  }
  return out;
}

/**
 * Fills a message text with params in the given locale. Texts without "{"
 * called without params skip the parser altogether. The tables join phrases
 * with " · ", and a wrapped line must not end on the dot: each is tied to the
 * phrase after it here, once for every text.
 */
export function formatMessage(text: string, params: MessageParams | undefined, locale: string): string {
  const parsed = params === undefined && !text.includes('{') ? null : parsedOf(text);
  return tiePhrases(parsed ? evaluate(parsed, params ?? {}, locale, null) : text);
}

/** Argument names a message uses, at any depth (for table parity checks). */
export function argumentNames(parsed: ParsedMessage): Set<string> {
  const names = new Set<string>();
  const walk = (parts: readonly Part[]): void => {
    for (const part of parts) {
      if (part.kind === 'text') continue;
      names.add(part.name);
      if (part.kind === 'plural' || part.kind === 'select') for (const b of part.branches.values()) walk(b);
    }
  };
  walk(parsed);
  return names;
}

/** Selectors of every plural in a message, at any depth. */
export function pluralSelectors(parsed: ParsedMessage): string[] {
  const out: string[] = [];
  const walk = (parts: readonly Part[]): void => {
    for (const part of parts) {
      if (part.kind !== 'plural' && part.kind !== 'select') continue;
      if (part.kind === 'plural') out.push(...part.branches.keys());
      for (const b of part.branches.values()) walk(b);
    }
  };
  walk(parsed);
  return out;
}
