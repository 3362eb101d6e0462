// @vitest-environment happy-dom
import { expect, it, vi } from 'vitest';
import { collectUiRects } from '../../src/app/hitMask';

// The strip's web view answers getBoundingClientRect inside CSS zoom divided
// by the zoom ("Larger text" zooms the panels by 1.15). Rectangles are
// stubbed the way it answers them: the probe's 10 px child inside zoom 2
// comes back 10 px wide, and a drawer drawn from x 115 to 404.8 comes back
// as 100 to 352.
it('scales the mask of a zoomed panel back to what is drawn', () => {
  document.body.innerHTML =
    '<div class="wrap" style="zoom:1.15"><div data-hit-solid style="background:#fff"><button class="done">Done</button></div></div>';
  const drawer = document.querySelector('[data-hit-solid]')!;
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    if (this.style.width === '10px') return new DOMRect(0, 0, 10, 10);
    if (this === drawer) return new DOMRect(100, 200, 252, 100);
    return new DOMRect(0, 0, 0, 0);
  });
  const [rect] = collectUiRects(document, 0);
  expect([rect!.x, rect!.y, rect!.w, rect!.h].map((v) => Math.round(v * 10) / 10)).toEqual([115, 230, 289.8, 115]);
  vi.restoreAllMocks();
});
