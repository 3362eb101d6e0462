// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from 'vitest';
import { pixelMapRects, pixelTextCells, pixelTextRects, setPixelNumbers, setPixelText } from '../../src/ui/pixelText';

/** A character's ink as a 5 × 7 picture, to compare glyphs by what a player sees. */
function bitmap(ch: string): string {
  const grid = Array.from({ length: 7 }, () => Array<string>(5).fill('.'));
  for (const [x, y, w, h] of pixelTextRects(ch))
    for (let yy = y; yy < y + h; yy++) for (let xx = x; xx < x + w; xx++) grid[yy]![xx] = '#';
  return grid.map((r) => r.join('')).join('\n');
}

describe('pixel text', () => {
  beforeEach(() => {
    document.head.innerHTML = '';
    document.body.innerHTML = '';
  });

  it('gives every digit its own picture, unlike any letter it could be taken for', () => {
    const digits = [...'0123456789'];
    expect(new Set(digits.map(bitmap)).size).toBe(10);
    for (const [digit, letter] of [
      ['5', 'S'],
      ['8', 'B'],
      ['0', 'O'],
      ['2', 'Z'],
      ['1', 'I'],
      ['0', 'C'],
    ] as const) {
      expect(bitmap(digit), `${digit}/${letter}`).not.toBe(bitmap(letter));
    }
    // The help keys: C and O must differ too.
    expect(bitmap('C')).not.toBe(bitmap('O'));
  });

  it("draws a number's ink as one path over exactly its glyphs' rectangles, however long the number", () => {
    const el = document.createElement('span');
    document.body.append(el);
    setPixelText(el, '12,345,678');
    const paths = el.querySelectorAll('svg path');
    expect([paths.length, el.querySelectorAll('svg *').length]).toEqual([1, 1]);
    const drawn = [...paths[0]!.getAttribute('d')!.matchAll(/M(-?\d+) (-?\d+)h(-?\d+)v(-?\d+)h(-?\d+)z/g)].map((m) => {
      const [x, y, w, h, back] = m.slice(1).map(Number);
      expect(back).toBe(-w!);
      return [x, y, w, h];
    });
    expect(drawn).toEqual(pixelTextRects('12,345,678'));
  });

  it('draws the comma that groups thousands as a comma, not a full stop', () => {
    // Ink rows, top to bottom, as [first, last] ink column of each row.
    const rows = (ch: string) =>
      bitmap(ch)
        .split('\n')
        .map((r) => [r.indexOf('#'), r.lastIndexOf('#')] as const)
        .filter(([first]) => first >= 0);
    const comma = rows(',');
    expect(comma.length).toBeGreaterThanOrEqual(3);
    // A head on top, a tail that ends left of it.
    expect(comma[0]![1] - comma[0]![0]).toBeGreaterThanOrEqual(1);
    expect(comma.at(-1)![0]).toBeLessThan(comma[0]![1]);
    expect(rows('.')).toHaveLength(1);
  });

  it.each([
    ['1', 5, [1]],
    ['11', 11, [1, 7]],
    ['88', 11, [0, 6]],
    ['+25', 17, [0, 6, 12]],
    ['1,2', 14, [1, 6, 9]],
  ])('lays %s out %i font pixels wide, digits in equal cells', (text, width, xs) => {
    const { cells, width: w } = pixelTextCells(text);
    expect(w).toBe(width);
    expect(cells.map((c) => c.x)).toEqual(xs);
  });

  it.each([
    ['1,234', '1,234', true],
    ['\u221230', '\u221230', true],
    ['Esc', 'Esc', false],
    // Thousands grouped by a narrow no-break space (French) draw with the font's space.
    ['1\u202f234', '1\u202f234', true],
    ['1\u00a0234', '1\u00a0234', true],
  ])('shows %s as pixel art (%s kept as text): %s', (text, kept, drawn) => {
    const el = document.createElement('span');
    document.body.appendChild(el);
    setPixelText(el, text, 2);
    expect(el.textContent).toBe(kept);
    const svg = el.querySelector('svg');
    expect(svg !== null).toBe(drawn);
    if (svg) {
      expect(svg.getAttribute('shape-rendering')).toBe('crispEdges');
      expect(Number(svg.getAttribute('height'))).toBe(14);
    }
  });

  it.each([
    ['+25 beans', ['+25'], ['', ' beans']],
    ['New in 1.2.5', ['1.2.5'], ['New in ', '']],
    ['10 × 10', ['10', '10'], ['', ' × ', '']],
    ['−3 and 4\u202f000 left', ['\u22123', '4\u202f000'], ['', ' and ', ' left']],
    ['A new face', [], ['A new face']],
  ])('in running text %s draws the numbers %j in pixels between the words %j', (text, numbers, words) => {
    const el = document.createElement('div');
    setPixelNumbers(el, text, 1);
    expect(el.textContent).toBe(text);
    const nums = [...el.querySelectorAll('.sv-pxt-num')];
    expect(nums.map((n) => n.textContent)).toEqual(numbers);
    for (const n of nums) expect(n.querySelector('svg')?.getAttribute('height')).toBe('7');
    // The words between the numbers stay plain text in the element itself.
    const between = [''];
    for (const node of el.childNodes) {
      if (node.nodeType === Node.TEXT_NODE) between.push(between.pop()! + (node.textContent ?? ''));
      else between.push('');
    }
    expect(between).toEqual(words);
  });

  it('writes nothing when the text did not change', () => {
    const el = document.createElement('span');
    setPixelText(el, '55');
    const svg = el.querySelector('svg');
    setPixelText(el, '55');
    expect(el.querySelector('svg')).toBe(svg);
    setPixelText(el, '56');
    expect(el.querySelector('svg')).not.toBe(svg);
    const line = document.createElement('div');
    setPixelNumbers(line, '+55 beans');
    const art = line.querySelector('svg');
    setPixelNumbers(line, '+55 beans');
    expect(line.querySelector('svg')).toBe(art);
  });

  it('turns a pixel map into one rectangle per run of ink', () => {
    expect(pixelMapRects(['.11.', '1..1'])).toEqual([
      [1, 0, 2, 1],
      [0, 1, 1, 1],
      [3, 1, 1, 1],
    ]);
  });
});
