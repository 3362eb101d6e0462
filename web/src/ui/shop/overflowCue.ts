// A row that scrolls sideways fades out at the side where more of it hides,
// so tabs cut off by the build menu's edge read as "more this way".
import { setAttr } from '../dom';

/** The sides of a sideways-scrolling box that hide more: "start", "end", "both" or "" (all shown). */
export function hiddenSides(box: { scrollLeft: number; scrollWidth: number; clientWidth: number }): string {
  const start = box.scrollLeft > 1;
  const end = box.scrollLeft + box.clientWidth < box.scrollWidth - 1;
  return start && end ? 'both' : start ? 'start' : end ? 'end' : '';
}

/** Keeps `data-more` of the row at its hidden sides as it scrolls or changes size. */
export function watchOverflowCue(row: HTMLElement): void {
  const mark = (): void => setAttr(row, 'data-more', hiddenSides(row));
  row.addEventListener('scroll', mark, { passive: true });
  const win = row.ownerDocument.defaultView;
  if (win && 'ResizeObserver' in win) new win.ResizeObserver(mark).observe(row);
  mark();
}

/** The fade, for a style sheet: `selector` is the row. */
export function overflowCueCss(selector: string): string {
  const masks: Record<string, string> = {
    start: 'linear-gradient(to right, transparent 0, #000 24px)',
    end: 'linear-gradient(to left, transparent 0, #000 24px)',
    both: 'linear-gradient(to right, transparent 0, #000 24px, #000 calc(100% - 24px), transparent 100%)',
  };
  return Object.entries(masks)
    .map(([side, mask]) => `${selector}[data-more="${side}"] { mask-image: ${mask}; -webkit-mask-image: ${mask}; }`)
    .join('\n');
}
