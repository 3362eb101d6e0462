// The 5 × 7 pixel font of the pictures (receipt card, gazette) and the chat
// guests' name tags. A glyph is a list of rows of "1" (ink) and "." (blank);
// its width is the row length, and glyphs stand 1 px apart. É is two rows
// taller: its accent rises above the line.

const G: Record<string, string> = {
  '.': '. . . . . . 1',
  "'": '1 1 . . . . .',
  '!': '1 1 1 1 1 . 1',
  ':': '. . 1 . . 1 .',
  // A comma needs a head and a tail three rows tall: two pixels on a slant read as a full stop.
  ',': '.. .. .. .. 11 .1 1.',
  ';': '.. .. 11 .. 11 .1 1.',
  '(': '.1 1. 1. 1. 1. 1. .1',
  ')': '1. .1 .1 .1 .1 .1 1.',
  '·': '.. .. .. 11 11 .. ..',
  ' ': '... ... ... ... ... ... ...',
  I: '111 .1. .1. .1. .1. .1. 111',
  '1': '.1. 11. .1. .1. .1. .1. 111',
  '-': '.... .... .... 1111 .... .... ....',
  _: '.... .... .... .... .... .... 1111',
  A: '.111. 1...1 1...1 11111 1...1 1...1 1...1',
  B: '111.. 1..1. 1..1. 1111. 1...1 1...1 1111.',
  C: '.111. 1...1 1.... 1.... 1.... 1...1 .111.',
  D: '1111. 1...1 1...1 1...1 1...1 1...1 1111.',
  E: '11111 1.... 1.... 1111. 1.... 1.... 11111',
  F: '11111 1.... 1.... 1111. 1.... 1.... 1....',
  G: '.1111 1.... 1.... 1..11 1...1 1...1 .111.',
  H: '1...1 1...1 1...1 11111 1...1 1...1 1...1',
  J: '..111 ...1. ...1. ...1. ...1. 1..1. .11..',
  K: '1...1 1..1. 1.1.. 11... 1.1.. 1..1. 1...1',
  L: '1.... 1.... 1.... 1.... 1.... 1.... 11111',
  M: '1...1 11.11 1.1.1 1.1.1 1...1 1...1 1...1',
  N: '1...1 1...1 11..1 1.1.1 1..11 1...1 1...1',
  O: '.111. 1...1 1...1 1...1 1...1 1...1 .111.',
  P: '1111. 1...1 1...1 1111. 1.... 1.... 1....',
  Q: '.111. 1...1 1...1 1...1 1.1.1 1..1. .11.1',
  R: '1111. 1...1 1...1 1111. 1.1.. 1..1. 1...1',
  S: '.1111 1.... 1.... .111. ....1 ....1 1111.',
  T: '11111 ..1.. ..1.. ..1.. ..1.. ..1.. ..1..',
  U: '1...1 1...1 1...1 1...1 1...1 1...1 .111.',
  V: '1...1 1...1 1...1 1...1 1...1 .1.1. ..1..',
  W: '1...1 1...1 1...1 1.1.1 1.1.1 1.1.1 .1.1.',
  X: '1...1 1...1 .1.1. ..1.. .1.1. 1...1 1...1',
  Y: '1...1 1...1 .1.1. ..1.. ..1.. ..1.. ..1..',
  Z: '11111 ....1 ...1. ..1.. .1... 1.... 11111',
  É: '...1. ..1.. 11111 1.... 1.... 1111. 1.... 1.... 11111',
  '0': '.111. 1...1 1..11 1.1.1 11..1 1...1 .111.',
  '2': '.111. 1...1 ....1 ..11. .1... 1.... 11111',
  '3': '11111 ...1. ..1.. ...1. ....1 1...1 .111.',
  '4': '...1. ..11. .1.1. 1..1. 11111 ...1. ...1.',
  // A round bowl under a square corner: with a flat foot the 5 read as an S.
  '5': '11111 1.... 1111. ....1 ....1 1...1 .111.',
  '6': '..11. .1... 1.... 1111. 1...1 1...1 .111.',
  '7': '11111 ....1 ...1. ..1.. .1... .1... .1...',
  '8': '.111. 1...1 1...1 .111. 1...1 1...1 .111.',
  '9': '.111. 1...1 1...1 .1111 ....1 ...1. .11..',
  '?': '.111. 1...1 ....1 ...1. ..1.. ..... ..1..',
  '×': '..... 1...1 .1.1. ..1.. .1.1. 1...1 .....',
  '&': '.11.. 1..1. 1.1.. .1... 1.1.1 1..1. .11.1',
  '#': '.1.1. 11111 .1.1. .1.1. .1.1. 11111 .1.1.',
  '/': '....1 ....1 ...1. ..1.. .1... 1.... 1....',
  '+': '..... ..1.. ..1.. 11111 ..1.. ..1.. .....',
  '~': '..... ..... .1... 1.1.1 ...1. ..... .....',
  '♥': '..... .1.1. 11111 11111 .111. ..1.. .....',
};

const GLYPHS: ReadonlyMap<string, readonly string[]> = new Map(Object.entries(G).map(([ch, rows]) => [ch, rows.split(' ')]));
const SPACE = GLYPHS.get(' ')!;

/** The height of an ordinary glyph; taller ones rise above it. */
const PIXEL_FONT_ROWS = 7;

function glyphOf(ch: string): readonly string[] {
  return GLYPHS.get(ch) ?? SPACE;
}

/**
 * A text as the font can print it: capitals, curly apostrophes straight,
 * accents dropped where the font lacks the accented letter, runs of
 * whitespace as one space; anything else the font lacks vanishes.
 */
export function pixelFontText(text: string): string {
  const upper = text
    .toUpperCase()
    .replace(/[\u2018\u2019]/g, "'")
    .replace(/\s+/g, ' ');
  let out = '';
  for (const ch of upper) {
    if (GLYPHS.has(ch)) out += ch;
    else for (const part of ch.normalize('NFD')) if (part !== ' ' && GLYPHS.has(part)) out += part;
  }
  return out;
}

export function pixelTextWidth(text: string, scale = 1): number {
  let sum = 0;
  for (const ch of text) sum += glyphOf(ch)[0]!.length + 1;
  return Math.max(0, sum - 1) * scale;
}

/**
 * Greedy wrapping at spaces (a no-break space holds, printed as a space); a
 * word wider than the line is cut into pieces that each fill one.
 */
export function wrapPixelText(text: string, maxWidth: number, scale = 1): string[] {
  const lines: string[] = [];
  let line = '';
  const fits = (t: string) => pixelTextWidth(t, scale) <= maxWidth;
  for (let word of text.split(' ')) {
    if (word === '') continue;
    while ([...word].length > 1 && !fits(word)) {
      if (line !== '') lines.push(line);
      line = '';
      const chars = [...word];
      let cut = 1;
      for (let n = chars.length - 1; n >= 2; n--) {
        if (fits(chars.slice(0, n).join(''))) {
          cut = n;
          break;
        }
      }
      lines.push(chars.slice(0, cut).join(''));
      word = chars.slice(cut).join('');
    }
    if (line === '') line = word;
    else if (fits(`${line} ${word}`)) line = `${line} ${word}`;
    else {
      lines.push(line);
      line = word;
    }
  }
  if (line !== '') lines.push(line);
  return lines;
}

export type FillRect = (x: number, y: number, w: number, h: number) => void;

/** Prints a text with `fill`, one rectangle per run of ink in a glyph row; (x, y) is the top left of the line. */
export function drawPixelText(fill: FillRect, text: string, x: number, y: number, scaleX = 1, scaleY = scaleX): void {
  let left = x;
  for (const ch of text) {
    const g = glyphOf(ch);
    const top = y - (g.length - PIXEL_FONT_ROWS) * scaleY;
    g.forEach((row, r) => {
      let start = -1;
      for (let i = 0; i <= row.length; i++) {
        const ink = row[i] === '1';
        if (ink && start < 0) start = i;
        if (!ink && start >= 0) {
          fill(left + start * scaleX, top + r * scaleY, (i - start) * scaleX, scaleY);
          start = -1;
        }
      }
    });
    left += (g[0]!.length + 1) * scaleX;
  }
}
