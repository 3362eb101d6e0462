// Viewer names: the display name cleaned for showing, the login as a key, the
// name-plate text in the pixel font, and who is kept out (the streamer's block
// lists and the built-in slur filter, both seeing through leetspeak).
import { pixelFontText } from '../stage/pixelFont';
import { SLUR_PATTERNS, SLUR_WORDS } from './slurs';

const NAME_MAX = 25;
// A plate wider than about one and a half cats covers its neighbours.
const TAG_MAX = 12;
const BLOCK_ENTRY_MAX = 40;
const BLOCK_LIST_MAX = 200;

const INVISIBLE = /[\p{Cc}\p{Cf}\p{Co}\p{Cs}\p{Zl}\p{Zp}\p{Mn}\p{Me}]/gu;

/** A display name as the page shows it: no control, format or combining characters, one-spaced, at most 25 characters. */
export function cleanName(name: string): string {
  return [...cleanText(name)].slice(0, NAME_MAX).join('');
}

function cleanText(text: string): string {
  return text.normalize('NFKC').replace(/\s+/g, ' ').replace(INVISIBLE, '').replace(/ {2,}/g, ' ').trim();
}

export function loginKey(login: string): string {
  return login
    .toLowerCase()
    .replace(/[^a-z0-9_]/g, '')
    .slice(0, NAME_MAX);
}

const withoutAccents = (text: string) => text.normalize('NFD').replace(/\p{M}/gu, '');

/**
 * The plate's text: the name in the pixel font when the font can print every
 * character of it, else the login (a name of emoji or another script would
 * lose letters); at most 8 characters, "GUEST" when nothing is left.
 */
export function tagText(name: string, login: string): string {
  const clean = cleanName(name);
  let text = pixelFontText(clean).trim();
  const wanted = [...withoutAccents(clean).replace(/\s/g, '')].length;
  if (text === '' || [...text.replace(/ /g, '')].length !== wanted) text = pixelFontText(loginKey(login)).trim();
  text = shortTag(text);
  return text === '' ? 'GUEST' : text;
}

/** The first TAG_MAX characters, trimmed: plates keep off the cats by their placing, not by shorter names. */
const shortTag = (text: string): string => [...text].slice(0, TAG_MAX).join('').trim();

const LEET: Record<string, string> = {
  '0': 'o',
  '1': 'i',
  '!': 'i',
  '|': 'i',
  '3': 'e',
  '4': 'a',
  '@': 'a',
  '5': 's',
  $: 's',
  '7': 't',
  '8': 'b',
  '9': 'g',
  '6': 'g',
};

/** Lower-case a–z only, with the digits and symbols that stand in for letters read as those letters. */
export function foldLeet(text: string): string {
  let out = '';
  for (const ch of text.normalize('NFKD').toLowerCase()) {
    const mapped = LEET[ch] ?? ch;
    if (mapped >= 'a' && mapped <= 'z') out += mapped;
  }
  return out;
}

/** The folded words of a name, split at camel case and at anything but letters, digits and leet symbols. */
export function nameWords(text: string): string[] {
  return text
    .normalize('NFKC')
    .replace(/(\p{Ll})(\p{Lu})/gu, '$1 $2')
    .split(/[^\p{L}\p{N}@$!|]+/u)
    .map((word) => foldLeet(word.replace(/^\p{N}+|\p{N}+$/gu, '')))
    .filter((word) => word !== '');
}

const PATTERNS = SLUR_PATTERNS.map((slur) => new RegExp([...slur].map((ch) => `${ch}+`).join('')));
const WORDS = new Set(SLUR_WORDS);

export function isOffensive(text: string): boolean {
  const folded = foldLeet(text);
  return PATTERNS.some((p) => p.test(folded)) || nameWords(text).some((w) => WORDS.has(w));
}

export interface BlockLists {
  words: readonly string[];
  users: readonly string[];
}

export function isBlocked(login: string, name: string, lists: BlockLists): boolean {
  const key = loginKey(login);
  if (lists.users.some((user) => loginKey(user) !== '' && loginKey(user) === key)) return true;
  const clean = cleanName(name);
  if (isOffensive(key) || isOffensive(clean)) return true;
  const foldedKey = foldLeet(key);
  const foldedName = foldLeet(clean);
  return lists.words.some((word) => {
    const folded = foldLeet(word);
    return folded !== '' && (foldedKey.includes(folded) || foldedName.includes(folded));
  });
}

/** A block list as typed: entries split at commas and line breaks, each cleaned, "@" dropped, at most 40 characters. */
export function parseBlockList(text: string): string[] {
  const out: string[] = [];
  for (const part of text.split(/[,\r\n]/)) {
    const entry = [...cleanText(part).replace(/^@/, '')].slice(0, BLOCK_ENTRY_MAX).join('');
    if (entry !== '') out.push(entry);
    if (out.length === BLOCK_LIST_MAX) break;
  }
  return out;
}
