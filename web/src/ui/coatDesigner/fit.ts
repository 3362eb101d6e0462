// How the coat designer fits its headroom: the options scroll under the
// hero, a short panel shrinks its preview, a very short one comes down over
// the café, and a "more" button steps to the next row cut at the lower edge.
import { lowerIntoCafe } from '../cafeDrop';
import { fitScroller } from '../codexFrame';
import { prefersReducedMotion } from '../dom';

const FULL_BODY_PX = 380;
const FLOOR_BODY_PX = 96;
/** Below this the preview shrinks to half size, the coat line is left to screen readers and the note goes. */
const SHORT_BODY_PX = 240;
/** The least height that shows the name, the preview and a row of patterns. */
const MIN_PANEL_PX = 247;

export interface CoatFitParts {
  /** The café element the designer opens above. */
  host: HTMLElement;
  wrap: HTMLElement;
  panel: HTMLElement;
  body: HTMLElement;
  hero: HTMLElement;
  more: HTMLButtonElement;
}

function showMore(p: CoatFitParts): void {
  const { body } = p;
  p.more.classList.toggle('is-spent', body.scrollHeight - body.scrollTop - body.clientHeight <= 2);
}

// One press brings the first row cut at the lower edge (with its group's title) to the top.
function stepToNextRow(p: CoatFitParts): void {
  const { body, hero } = p;
  const origin = body.getBoundingClientRect().top - body.scrollTop;
  const edge = body.scrollTop + body.clientHeight;
  const next = [hero, ...body.querySelectorAll<HTMLElement>('.sv-coat__opt')].find(
    (row) => row.getBoundingClientRect().bottom - origin > edge + 1,
  );
  if (!next) return;
  const group = next.closest('.sv-coat__group');
  const first = group?.querySelector('.sv-coat__opt') === next ? group! : next;
  const top = [first, next].map((row) => row.getBoundingClientRect().top - origin).find((t) => t > body.scrollTop + 1);
  const win = body.ownerDocument.defaultView;
  body.scrollTo({ top: top ?? edge, behavior: prefersReducedMotion(win) ? 'auto' : 'smooth' });
}

/** Wires the "more" button and the scroll hint; call `fitCoatPanel` once the panel is in the page. */
export function wireCoatMore(p: CoatFitParts): void {
  p.body.addEventListener('scroll', () => showMore(p), { passive: true });
  p.more.addEventListener('click', () => stepToNextRow(p));
}

export function fitCoatPanel(p: CoatFitParts): { refit(): void; stop(): void } {
  const { panel, body, hero } = p;
  /** Every row a cut may fall under: the hero, each line of options, each group's end. */
  const rows = (): Element[] => [hero, ...body.querySelectorAll('.sv-coat__group:not([hidden]), .sv-coat__opt')];
  const inner = fitScroller(panel, body, FULL_BODY_PX, FLOOR_BODY_PX, rows);
  const refit = (): void => {
    panel.classList.remove('is-short');
    // Above a short café window the panel comes down over the café's top, on any page, over the menu where it must.
    lowerIntoCafe(p.wrap, p.host, MIN_PANEL_PX, true);
    inner.refit();
    // Little headroom: a smaller preview leaves the options more of it.
    if (body.clientHeight < SHORT_BODY_PX) {
      panel.classList.add('is-short');
      inner.refit();
    }
    showMore(p);
  };
  const win = panel.ownerDocument.defaultView;
  win?.addEventListener('resize', refit);
  return {
    refit,
    stop() {
      inner.stop();
      win?.removeEventListener('resize', refit);
    },
  };
}
