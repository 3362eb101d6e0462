// A button never breaks a word of its label. Where the cells of a grid of
// card buttons are too narrow for the longest word (or, in Japanese, phrase)
// of a label, the grid's columns grow instead: the least width each label
// needs is read in one pass and the grid gets it as a custom property.

/**
 * What a grid was measured with: its width, its cards (a rebuild brings new
 * ones), the root's classes (Larger text) and whether the fonts were in.
 */
const measured = new WeakMap<HTMLElement, string>();
const firsts = new WeakMap<Element, number>();
let nextFirst = 1;

function measureKey(grid: HTMLElement): string {
  const first = grid.firstElementChild;
  if (first && !firsts.has(first)) firsts.set(first, nextFirst++);
  const doc = grid.ownerDocument;
  const fonts = (doc as Document & { fonts?: { status: string } }).fonts?.status ?? '';
  return [grid.clientWidth, grid.childElementCount, first ? firsts.get(first) : 0, doc.documentElement.className, fonts].join(
    '|',
  );
}

/**
 * Sets `prop` on `grid` to the width (in page pixels) that its widest-needing
 * `cell` must have for each of its `label`s to hold its words whole, or
 * removes it when every label fits. Two layout reads for the whole grid, and
 * none while its width and its cards stay the same (a drawer being dragged).
 */
export function growForWords(grid: HTMLElement, label: string, cell: string, prop: string): void {
  if (measured.get(grid) === measureKey(grid)) return;
  // Measured with the compounds as they will show: whole.
  keepWordsWholeIn(grid);
  grid.style.removeProperty(prop);
  const labels = [...grid.querySelectorAll<HTMLElement>(label)].filter((el) => el.isConnected && el.closest(cell));
  const room = labels.map((el) => ({ label: el.clientWidth, cell: el.closest<HTMLElement>(cell)!.offsetWidth }));
  for (const el of labels) el.style.setProperty('width', 'min-content');
  const least = labels.map((el) => el.scrollWidth);
  for (const el of labels) el.style.removeProperty('width');
  let need = 0;
  labels.forEach((_, i) => {
    const lack = least[i]! - room[i]!.label;
    if (room[i]!.label > 0 && lack > 0) need = Math.max(need, room[i]!.cell + lack);
  });
  if (need > 0) grid.style.setProperty(prop, `${Math.ceil(need)}px`);
  measured.set(grid, measureKey(grid));
}

const placeholderKeys = new WeakMap<HTMLInputElement, string>();

/**
 * Gives a text field at least the width its placeholder needs to show whole
 * (a field cannot wrap it, and a cut placeholder hides letters): the field's
 * row wraps its other tools instead. Measured again only when the wording,
 * the font or the root's classes (Larger text) change.
 */
export function fieldForPlaceholder(input: HTMLInputElement): void {
  // A field not shown (tools folded behind their filter button) has nothing to measure yet.
  if (input.getClientRects().length === 0) return;
  const doc = input.ownerDocument;
  const style = doc.defaultView!.getComputedStyle(input);
  const fonts = (doc as Document & { fonts?: { status: string } }).fonts?.status ?? '';
  const key = [input.placeholder, style.font, doc.documentElement.className, fonts].join('|');
  if (placeholderKeys.get(input) === key) return;
  const probe = doc.createElement('span');
  probe.textContent = input.placeholder;
  probe.style.cssText = `position:absolute;visibility:hidden;white-space:pre;font:${style.font};letter-spacing:${style.letterSpacing}`;
  input.after(probe);
  const px = (v: string) => Number.parseFloat(v) || 0;
  const frame = [style.paddingLeft, style.paddingRight, style.borderLeftWidth, style.borderRightWidth].reduce(
    (a, v) => a + px(v),
    0,
  );
  // offsetWidth is in the field's own pixels, as its paddings are (Larger text zooms both alike); rounded, so one more.
  const need = Math.ceil(probe.offsetWidth + frame) + 1;
  probe.remove();
  input.style.minWidth = input.placeholder ? `min(100%, ${need}px)` : '';
  placeholderKeys.set(input, key);
}

/** Labels whose words stay whole: the controls and titles the no-hyphen rule of the core style sheet covers. */
const LABELS = 'button, [role="button"], [role="tab"], [role="radio"], h1, h2, h3';
/** A compound joined by its own hyphen: "ci-dessous", "Garde-robe", "appelle-t-il". */
const COMPOUND = /[\p{L}\p{N}]+(?:[-\u2010][\p{L}\p{N}]+)+/gu;
const HAS_COMPOUND = /[\p{L}\p{N}][-\u2010][\p{L}\p{N}]/u;
/** Two Han characters side by side: a Chinese line may break between them, inside a word ("围|裙"). */
const HAS_HAN_PAIR = /\p{Script=Han}{2}/u;
const HAN = /\p{Script=Han}/u;
const watchedDocs = new WeakSet<Document>();

/** Chinese writes its words without spaces: the segmenter knows where they end, where the engine has one. */
let chineseSegmenter: Intl.Segmenter | null | undefined;
function chineseWords(): Intl.Segmenter | null {
  if (chineseSegmenter === undefined)
    chineseSegmenter = typeof Intl.Segmenter === 'function' ? new Intl.Segmenter('zh', { granularity: 'word' }) : null;
  return chineseSegmenter;
}

const isChinese = (doc: Document) => /^zh\b/i.test(doc.documentElement.lang);

/** Whether `text` holds a word that a line could break inside. */
const mayBreakAWord = (text: string, chinese: boolean) => HAS_COMPOUND.test(text) || (chinese && HAS_HAN_PAIR.test(text));

/** Where the words a line must not break inside lie in `text`: hyphenated compounds and, in Chinese, words of several characters. */
function wholeRuns(text: string, chinese: boolean): [number, number][] {
  const runs: [number, number][] = [...text.matchAll(COMPOUND)].map((m) => [m.index, m.index + m[0].length]);
  const words = chinese ? chineseWords() : null;
  if (words)
    for (const w of words.segment(text))
      if (w.isWordLike && [...w.segment].length > 1 && HAN.test(w.segment)) runs.push([w.index, w.index + w.segment.length]);
  runs.sort((a, b) => a[0] - b[0]);
  return runs.filter((r, i) => i === 0 || r[0] >= runs[i - 1]![1]);
}

/**
 * Puts each word of a label's text that a line could break inside in a span
 * that does not wrap: a line may break after a hard hyphen, and between any
 * two Chinese characters, and "ci-" / "dessous" is a word broken in two all
 * the same. The label's text stays what it was.
 */
function keepWordsWhole(node: Text): void {
  const holder = node.parentElement;
  const doc = node.ownerDocument;
  const chinese = isChinese(doc);
  if (!mayBreakAWord(node.data, chinese) || !holder?.closest(LABELS) || holder.closest('.sv-whole')) return;
  const text = node.data;
  const parts: Node[] = [];
  let end = 0;
  for (const [from, to] of wholeRuns(text, chinese)) {
    if (from > end) parts.push(doc.createTextNode(text.slice(end, from)));
    const whole = doc.createElement('span');
    whole.className = 'sv-whole';
    whole.textContent = text.slice(from, to);
    parts.push(whole);
    end = to;
  }
  if (parts.length === 0) return;
  if (end < text.length) parts.push(doc.createTextNode(text.slice(end)));
  node.replaceWith(...parts);
}

function keepWordsWholeIn(root: Node): void {
  if (root.nodeType === Node.TEXT_NODE) return keepWordsWhole(root as Text);
  if (root.nodeType !== Node.ELEMENT_NODE) return;
  const chinese = isChinese(root.ownerDocument!);
  const walker = root.ownerDocument!.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const texts: Text[] = [];
  for (let n = walker.nextNode(); n; n = walker.nextNode()) if (mayBreakAWord(n.nodeValue ?? '', chinese)) texts.push(n as Text);
  for (const t of texts) keepWordsWhole(t);
}

/**
 * Keeps the words of every button and tab label in the document whole (the
 * hyphenated compounds, and the words of Chinese), as labels join the page or
 * change. Once per document; the observer runs before the page is painted,
 * so no label shows broken.
 */
export function watchWholeWords(doc: Document): void {
  const win = doc.defaultView;
  if (watchedDocs.has(doc) || !win || typeof win.MutationObserver !== 'function') return;
  watchedDocs.add(doc);
  const observer = new win.MutationObserver((records) => {
    for (const r of records) {
      if (r.type === 'characterData') keepWordsWholeIn(r.target);
      else for (const n of r.addedNodes) if (n.isConnected) keepWordsWholeIn(n);
    }
  });
  observer.observe(doc, { childList: true, characterData: true, subtree: true });
  keepWordsWholeIn(doc.documentElement);
}
