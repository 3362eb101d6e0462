// A button never breaks a word of its label. Where the cells of a grid of
// card buttons are too narrow for the longest word (or, in Japanese, phrase)
// of a label, the grid's columns grow instead: the least width each label
// needs is read in one pass and the grid gets it as a custom property.

/**
 * Sets `prop` on `grid` to the width (in page pixels) that its widest-needing
 * `cell` must have for each of its `label`s to hold its words whole, or
 * removes it when every label fits. Two layout reads for the whole grid.
 */
export function growForWords(grid: HTMLElement, label: string, cell: string, prop: string): void {
  grid.style.removeProperty(prop);
  const labels = [...grid.querySelectorAll<HTMLElement>(label)].filter((el) => el.isConnected && el.closest(cell));
  if (labels.length === 0) return;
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
}
