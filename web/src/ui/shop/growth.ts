// The "More" tab's growth section: the growth line, a progress bar with its
// caption, and the ladder of café sizes. Built once; each update changes only
// the texts and values that differ, so the tab stays put while nothing moves.
import { translate } from '../../core/i18n';
import { make, setAttr, setHidden, setText } from '../dom';
import { growthLadder, growthLine, growthPercent, type GrowthInfo } from './rules';

export interface GrowthSection {
  el: HTMLElement;
  update(size: number, next: GrowthInfo | null | undefined): void;
}

export function createGrowthSection(doc: Document, sizes?: readonly number[]): GrowthSection {
  const box = make(doc, 'section', 'sv-sgrow');
  const line = make(doc, 'p', 'sv-sgrow__line');
  const bar = make(doc, 'div', 'sv-sgrow__bar');
  bar.setAttribute('role', 'progressbar');
  bar.setAttribute('aria-valuemin', '0');
  bar.setAttribute('aria-valuemax', '100');
  const fill = make(doc, 'span', 'sv-sgrow__fill');
  bar.appendChild(fill);
  const caption = make(doc, 'p', 'sv-sgrow__pct');
  const ladder = sizes && sizes.length ? make(doc, 'ol', 'sv-sgrow__ladder') : null;
  box.append(line, bar, caption);
  if (ladder) box.appendChild(ladder);
  let ladderFor = -1;

  const updateLadder = (size: number) => {
    if (!ladder || !sizes || size === ladderFor) return;
    ladderFor = size;
    ladder.replaceChildren(
      ...growthLadder(sizes, size).map((step) => {
        const li = make(doc, 'li', 'sv-sgrow__step', translate('buildMenu.growth.step', { size: step.size }));
        if (step.done) li.classList.add('is-done');
        if (step.current) {
          li.classList.add('is-current');
          li.setAttribute('aria-current', 'step');
        }
        return li;
      }),
    );
  };

  return {
    el: box,
    update(size, next) {
      setText(line, growthLine(size, next));
      setHidden(bar, next === undefined);
      setHidden(caption, next === undefined);
      if (next !== undefined) {
        const pct = growthPercent(next);
        setAttr(bar, 'aria-valuenow', String(pct));
        setAttr(
          bar,
          'aria-label',
          next === null ? translate('buildMenu.growth.fullAria') : translate('buildMenu.growth.toAria', { size: next.size }),
        );
        if (fill.style.width !== `${pct}%`) fill.style.width = `${pct}%`;
        setText(caption, next === null ? translate('buildMenu.growth.allUnlocked') : translate('buildMenu.growth.pct', { pct }));
      }
      updateLadder(size);
    },
  };
}
