// The peek bar and the HUD state it shows, at their smallest: beans, today's
// focus, and a feed button. The bar opens while the pointer is over the café
// and carries `data-hit-bridge`, so the pointer can travel from the café to
// it without the window turning click-through on the way.
import { formatDuration, translate } from '../../core/i18n';

export type EarningStatus = 'paused' | 'brewing' | 'idle' | null;

export interface HudState {
  beans: number;
  todaySeconds: number;
  canFeed: boolean;
  feedBlocked: { beans: number; cost: number; catsPresent: number };
  earnings: { hourBeans: number; cap: number; status: EarningStatus; tracking: boolean; multiplier: number };
  growthHint: string | null;
  errandLine: string | null;
  regularLine: string | null;
  intentionLine: string | null;
}

export interface PeekBar {
  readonly el: HTMLElement;
  readonly panel: HTMLElement;
  update(state: HudState): void;
  setOpen(on: boolean): void;
}

const setText = (el: HTMLElement, text: string) => {
  if (el.textContent !== text) el.textContent = text;
};

export function createPeekBar(options: { host: HTMLElement; onFeed: () => void }): PeekBar {
  const el = document.createElement('div');
  el.className = 'sv-peek';
  el.setAttribute('data-hit-bridge', '');
  const panel = document.createElement('div');
  panel.className = 'sv-peek__panel';
  const beans = document.createElement('span');
  beans.className = 'sv-peek__beans';
  const today = document.createElement('span');
  today.className = 'sv-peek__today';
  const status = document.createElement('span');
  status.className = 'sv-peek__status';
  const feed = document.createElement('button');
  feed.type = 'button';
  feed.className = 'sv-peek__feed';
  feed.textContent = translate('peekBar.feed');
  feed.title = translate('peekBar.feedTitle');
  feed.addEventListener('click', () => options.onFeed());
  panel.append(beans, today, status, feed);
  el.append(panel);
  options.host.append(el);

  let closeTimer: ReturnType<typeof setTimeout> | null = null;
  const setOpen = (on: boolean) => {
    if (closeTimer !== null) clearTimeout(closeTimer);
    closeTimer = null;
    el.classList.toggle('is-open', on);
  };
  options.host.addEventListener('pointerenter', () => setOpen(true));
  options.host.addEventListener('pointerleave', () => {
    closeTimer = setTimeout(() => setOpen(false), 600);
  });

  return {
    el,
    panel,
    setOpen,
    update(state) {
      setText(beans, state.beans > 0 ? translate('peekBar.beans', { n: state.beans }) : translate('peekBar.beansZero'));
      setText(today, translate('peekBar.today', { time: formatDuration(state.todaySeconds) }));
      const s = state.earnings;
      setText(
        status,
        !s.tracking || s.status === 'paused'
          ? translate('peekBar.paused')
          : s.status === 'brewing'
            ? translate('peekBar.brewing', { n: Math.round(120 * s.multiplier) })
            : translate('peekBar.idle'),
      );
      feed.disabled = !state.canFeed;
    },
  };
}
