// The "More" tab's growth section: the growth line, a progress bar with its
// caption, and the ladder of café sizes.
import { translate } from '../../core/i18n';
import { make } from '../dom';
import { growthLadder, growthLine, growthPercent, type GrowthInfo } from './rules';

export function buildGrowthSection(
  doc: Document,
  size: number,
  next: GrowthInfo | null | undefined,
  sizes?: readonly number[],
): HTMLElement {
  const box = make(doc, 'section', 'sv-sgrow');
  box.appendChild(make(doc, 'p', 'sv-sgrow__line', growthLine(size, next)));
  if (next !== undefined) {
    const pct = growthPercent(next);
    const bar = make(doc, 'div', 'sv-sgrow__bar');
    bar.setAttribute('role', 'progressbar');
    bar.setAttribute('aria-valuemin', '0');
    bar.setAttribute('aria-valuemax', '100');
    bar.setAttribute('aria-valuenow', String(pct));
    bar.setAttribute(
      'aria-label',
      next === null ? translate('buildMenu.growth.fullAria') : translate('buildMenu.growth.toAria', { size: next.size }),
    );
    const fill = make(doc, 'span', 'sv-sgrow__fill');
    fill.style.width = `${pct}%`;
    bar.appendChild(fill);
    box.appendChild(bar);
    box.appendChild(
      make(
        doc,
        'p',
        'sv-sgrow__pct',
        next === null ? translate('buildMenu.growth.allUnlocked') : translate('buildMenu.growth.pct', { pct }),
      ),
    );
  }
  if (sizes && sizes.length) {
    const ladder = make(doc, 'ol', 'sv-sgrow__ladder');
    for (const step of growthLadder(sizes, size)) {
      const li = make(doc, 'li', 'sv-sgrow__step', translate('buildMenu.growth.step', { size: step.size }));
      if (step.done) li.classList.add('is-done');
      if (step.current) {
        li.classList.add('is-current');
        li.setAttribute('aria-current', 'step');
      }
      ladder.appendChild(li);
    }
    box.appendChild(ladder);
  }
  return box;
}
