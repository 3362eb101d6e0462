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
